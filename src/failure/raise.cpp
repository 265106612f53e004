#include "failure/raise.h"

#include <atomic>

#include "failure/handler_shared.h"

namespace velmorick {

namespace {

// One thread only, but the fault handler reads the scopes too: the pointer
// is published after the scope it points to is complete, so that the
// handler sees the scope the interrupted code had entered, and its links,
// whatever the compiler inlines or reorders.
std::atomic<const conversion_scope*> innermost_scope{nullptr};
static_assert(handler_shareable<const conversion_scope*>);

[[noreturn]] void end_with(const exception_occurrence& raised) {
  last_chance_handler(conversion_scope::apply_active(raised));
}

std::string_view up_to_nul(const char* text) {
  std::size_t n = 0;
  while (n < max_message_length && text[n] != '\0') ++n;
  return {text, n};
}

}  // namespace

void raise_exception(exception_id id, std::string_view message) { end_with(make_occurrence(id, message)); }

void raise_from_signal_handler(exception_id id, const char* message) {
  end_with(make_occurrence(id, up_to_nul(message)));
}

conversion_scope::conversion_scope(error_conversion convert)
    : convert_(convert), outer_(innermost_scope.load(std::memory_order_relaxed)) {
  publish(innermost_scope, this);
}

conversion_scope::~conversion_scope() { publish(innermost_scope, outer_); }

exception_occurrence conversion_scope::apply_active(exception_occurrence occurrence) {
  for (const conversion_scope* scope = observe(innermost_scope); scope != nullptr; scope = scope->outer_) {
    occurrence = scope->convert_(occurrence);
  }
  // Each conversion happens once, as a catch clause would leave it behind:
  // an error raised later, in the finalization, meets only the scopes
  // opened after this one.
  innermost_scope.store(nullptr, std::memory_order_relaxed);
  return occurrence;
}

}  // namespace velmorick
