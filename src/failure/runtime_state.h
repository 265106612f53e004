#pragma once

#include <atomic>
#include <type_traits>

#include "failure/exception_data.h"

namespace velmorick {

// What a word shared with the fault handler takes, and the failure layer's
// own two words; the console's are in console/fault_path_state.h. The fault
// handler runs the failure path on the thread it interrupted, so each word
// is only loaded and stored, never read-modified-written, and its loads and
// stores take no lock.
#if defined(__arm__) && defined(__ARM_ARCH) && __ARM_ARCH < 6
// ARMv5 (armel) has no read-modify-write instruction, so the compiler calls
// no atomic always lock-free; a load or a store of a word is still one
// instruction, which takes no lock. The size is all the compiler can check
// here: the package check holds the program to it, finding no call of a
// library atomic in its code.
template <typename T>
inline constexpr bool handler_shareable = sizeof(std::atomic<T>) <= sizeof(void*);
#else
template <typename T>
inline constexpr bool handler_shareable = std::atomic<T>::is_always_lock_free;
#endif

// The handler runs on the thread it interrupted, so what orders the
// thread's stores for it is the compiler's order alone: a signal fence,
// which costs no instruction.

// Stores a word after the data it stands for: the handler that loads it
// with observe sees that data too.
template <typename T>
void publish(std::atomic<T>& shared, std::type_identity_t<T> value) {
  std::atomic_signal_fence(std::memory_order_release);
  shared.store(value, std::memory_order_relaxed);
}

template <typename T>
T observe(const std::atomic<T>& shared) {
  const T value = shared.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  return value;
}

// What an error raised inside an operation becomes, as a catch clause on
// the way out would make it; null where no operation converts. Stored as a
// scope opens and closes; loaded and cleared by the handler's raise.
using error_conversion = exception_occurrence (*)(const exception_occurrence&);
extern constinit std::atomic<error_conversion> conversion_in_force;

// Where the failure path runs: in the program's own frame, or in the fault
// handler's, on top of code it interrupted, where only async-signal-safe
// calls are allowed and the console's plain data may be half changed.
enum class run_frame { program, fault_handler };

// Where every raised error ends: what the entry routine hands the failure
// path at start-up, and the handler loads. Told the frame it runs in.
using last_chance_function = void (*)(const exception_occurrence&, run_frame);
extern constinit std::atomic<last_chance_function> last_chance;

static_assert(handler_shareable<error_conversion> && handler_shareable<last_chance_function>);

}  // namespace velmorick
