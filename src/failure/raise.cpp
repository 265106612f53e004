#include "failure/raise.h"

#include "failure/last_chance_handler.h"

namespace velmorick {

namespace {

// Written by the fault handler, read on the failure path; one thread only.
volatile bool fault_context = false;
conversion_scope* innermost_scope = nullptr;

[[noreturn]] void deliver_in_fault_context(const exception_occurrence& occurrence) {
  last_chance_handler(conversion_scope::apply_active(occurrence));
}

std::string_view up_to_nul(const char* text) {
  std::size_t n = 0;
  while (n < max_message_length && text[n] != '\0') ++n;
  return {text, n};
}

}  // namespace

void raise_exception(exception_id id, std::string_view message) {
  const exception_occurrence occurrence = make_occurrence(id, message);
  if (fault_context) deliver_in_fault_context(occurrence);
  throw occurrence;
}

void raise_from_signal_handler(exception_id id, const char* message) {
  fault_context = true;
  deliver_in_fault_context(make_occurrence(id, up_to_nul(message)));
}

bool in_fault_context() { return fault_context; }

conversion_scope::conversion_scope(error_conversion convert) : convert_(convert), outer_(innermost_scope) {
  innermost_scope = this;
}

conversion_scope::~conversion_scope() { innermost_scope = outer_; }

exception_occurrence conversion_scope::apply_active(exception_occurrence occurrence) {
  for (const conversion_scope* scope = innermost_scope; scope != nullptr; scope = scope->outer_) {
    occurrence = scope->convert_(occurrence);
  }
  // Each conversion happens once, as a catch clause would leave it behind.
  innermost_scope = nullptr;
  return occurrence;
}

}  // namespace velmorick
