#include "failure/raise.h"

#include <atomic>
#include <cstdlib>

#include "failure/fault_handler.h"
#include "failure/runtime_state.h"

namespace velmorick {

// Defined here, once: the program has no weak copy of either.
constinit std::atomic<error_conversion> conversion_in_force{nullptr};
constinit std::atomic<last_chance_function> last_chance{nullptr};

namespace {

[[noreturn]] void end_with(const exception_occurrence& raised) {
  const last_chance_function handler = last_chance.load(std::memory_order_relaxed);
  // An error raised while a fault is handled, in the finalization of the
  // handler's frame among others, ends in that frame too.
  const run_frame frame = fault_being_handled() ? run_frame::fault_handler : run_frame::program;
  if (handler != nullptr) handler(conversion_scope::apply_active(raised), frame);
  std::abort();  // no handler was handed over, or it returned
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

void set_last_chance_handler(last_chance_function handler) {
  last_chance.store(handler, std::memory_order_relaxed);
}

// The fences keep the body's code inside the scope, where a fault in it
// finds the conversion in force.
conversion_scope::conversion_scope(error_conversion convert)
    : outer_(conversion_in_force.load(std::memory_order_relaxed)) {
  conversion_in_force.store(convert, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

conversion_scope::~conversion_scope() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  conversion_in_force.store(outer_, std::memory_order_relaxed);
}

exception_occurrence conversion_scope::apply_active(exception_occurrence occurrence) {
  const error_conversion convert = conversion_in_force.load(std::memory_order_relaxed);
  if (convert != nullptr) occurrence = convert(occurrence);
  // Each conversion happens once, as a catch clause would leave it behind:
  // an error raised later, in the finalization, meets only the scopes
  // opened after this one.
  conversion_in_force.store(nullptr, std::memory_order_relaxed);
  return occurrence;
}

}  // namespace velmorick
