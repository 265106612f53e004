#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace velmorick {

// Data that the fault handler reads while the code it interrupted may be
// writing it: an atomic that is only loaded and stored, never
// read-modified-written, and whose loads and stores take no lock.
#if defined(__arm__) && defined(__ARM_ARCH) && __ARM_ARCH < 6
// ARMv5 (armel) has no read-modify-write instruction, so the compiler calls
// no atomic always lock-free; a load or a store of a word is still one
// instruction with the kernel's barrier around it, which takes no lock.
template <typename T>
inline constexpr bool handler_shareable = sizeof(std::atomic<T>) <= sizeof(void*);
#else
template <typename T>
inline constexpr bool handler_shareable = std::atomic<T>::is_always_lock_free;
#endif

// The handler runs on the thread it interrupted, so what orders the
// thread's stores for it is the compiler's order alone: a signal fence,
// which costs no instruction, where a thread fence would cost a barrier on
// ARM, POWER and RISC-V.

// Stores a pointer to data that is complete: the handler that loads the
// pointer with observe sees the data too.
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

// A member of a record that the handler reads or writes, shared as above;
// copied, assigned and converted as a plain value, so that the record stays
// a plain record.
template <typename T>
class shared_value {
  static_assert(handler_shareable<T>);

 public:
  constexpr shared_value(T value = T{}) noexcept : value_(value) {}
  shared_value(const shared_value& other) noexcept : value_(other.load()) {}
  shared_value& operator=(const shared_value& other) noexcept { return *this = other.load(); }
  shared_value& operator=(T value) noexcept {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator T() const noexcept { return load(); }
  T load() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};

namespace detail {

// A 64-bit count in atomics that are plain loads and stores.
template <bool in_one_word>
class count_words;

template <>
class count_words<true> {
 public:
  constexpr explicit count_words(std::int64_t value) noexcept : value_(value) {}
  std::int64_t load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(std::int64_t value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> value_;
};

template <>
class count_words<false> {
 public:
  constexpr explicit count_words(std::int64_t value) noexcept
      : high_(high_word(value)), low_(low_word(value)) {}
  // The low word publishes the high one: whoever sees a new low word sees
  // its high word too.
  std::int64_t load() const noexcept {
    const std::uint32_t low = observe(low_);
    const std::uint64_t high = high_.load(std::memory_order_relaxed);
    return static_cast<std::int64_t>(high << 32 | low);
  }
  void store(std::int64_t value) noexcept {
    high_.store(high_word(value), std::memory_order_relaxed);
    publish(low_, low_word(value));
  }

 private:
  static constexpr std::uint32_t high_word(std::int64_t value) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32);
  }
  static constexpr std::uint32_t low_word(std::int64_t value) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
  }

  std::atomic<std::uint32_t> high_;
  std::atomic<std::uint32_t> low_;
};

}  // namespace detail

// A 64-bit counter shared as above, moved only by the code the handler
// interrupts (and by the handler, which never returns to it). Where a
// pointer has 32 bits, a 64-bit atomic is no plain load or store (a call,
// a locked loop, the x87 unit), so the counter is two words there, the
// high one stored first. The handler, which asks only whether a column is
// 1, may then see a count torn across a 2^32 boundary, but takes for 1 only
// a count that is 1 or on its way to 1.
class shared_count {
 public:
  constexpr shared_count(std::int64_t value = 0) noexcept : words_(value) {}
  shared_count(const shared_count& other) noexcept : words_(other.words_.load()) {}
  shared_count& operator=(const shared_count& other) noexcept { return *this = other.words_.load(); }
  shared_count& operator=(std::int64_t value) noexcept {
    words_.store(value);
    return *this;
  }
  operator std::int64_t() const noexcept { return words_.load(); }
  // Loaded, then stored: never a read-modify-write.
  shared_count& operator+=(std::int64_t n) noexcept { return *this = words_.load() + n; }
  shared_count& operator++() noexcept { return *this += 1; }

 private:
  static constexpr bool in_one_word = sizeof(void*) >= sizeof(std::int64_t);
  static_assert(handler_shareable<std::conditional_t<in_one_word, std::int64_t, std::uint32_t>>);
  detail::count_words<in_one_word> words_;
};

}  // namespace velmorick
