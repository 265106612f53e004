#pragma once

// The flags register of x86, read and written through the compiler's own
// builtins: it knows that they push and pop, so no red zone is overwritten.
// While the alignment-check flag is set, a misaligned access faults; the
// failure path clears it, so that it may copy bytes without caring for
// alignment. Linux on x86-64 and i386 and Windows on x86-64 share this.

// Only x86 has the flags register: elsewhere this header declares nothing.
#if defined(__x86_64__) || defined(__i386__)

namespace velmorick {

#if defined(__x86_64__)
using x86_flags = unsigned long long;
inline x86_flags read_x86_flags() { return __builtin_ia32_readeflags_u64(); }
inline void write_x86_flags(x86_flags flags) { __builtin_ia32_writeeflags_u64(flags); }
#else
using x86_flags = unsigned;
inline x86_flags read_x86_flags() { return __builtin_ia32_readeflags_u32(); }
inline void write_x86_flags(x86_flags flags) { __builtin_ia32_writeeflags_u32(flags); }
#endif

constexpr x86_flags x86_alignment_check = x86_flags{1} << 18;

inline void clear_x86_alignment_check() { write_x86_flags(read_x86_flags() & ~x86_alignment_check); }

}  // namespace velmorick

#endif
