#pragma once

#include <atomic>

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

}  // namespace velmorick
