# The hardening flags, on for every build of the program unless
# VELMORICK_HARDEN is OFF: those Debian 12's dpkg-buildflags gives and more
# (immediate binding, stack-clash protection, control-flow protection). They follow the flags of CXXFLAGS,
# CPPFLAGS and LDFLAGS on each command line; a level of _FORTIFY_SOURCE
# that those name is left as it is.
#
# On Linux the programs are linked -static-pie where this compiler and its
# C library can link one (a link probe, so that each architecture answers
# for itself), else -static: position-independent code needs the C
# library's rcrt1.o, which not every architecture's C library ships.
#
# Sets VELMORICK_PROGRAM_LINK (the programs' static link option) and, for
# the benchmark's C floor, the cache entries VELMORICK_HARDENING_C_FLAGS and
# VELMORICK_HARDENING_LINK_FLAGS.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

option(VELMORICK_HARDEN "Build with the distributions' hardening flags" ON)

set(compile_flags "")
set(link_flags "")
set(VELMORICK_PROGRAM_LINK -static)

if(VELMORICK_HARDEN AND WIN32)
  # What MinGW-w64 has of the same: the stack protector (its runtime linked
  # in statically) and an image that is relocatable, with 64-bit ASLR and a
  # non-executable stack and heap.
  list(APPEND compile_flags -fstack-protector-strong -Wformat -Werror=format-security)
  list(APPEND link_flags -fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
elseif(VELMORICK_HARDEN)
  list(APPEND compile_flags -fstack-protector-strong -Wformat -Werror=format-security)
  # Fortified calls need the optimiser; a distribution's own level stands.
  if(NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    list(APPEND compile_flags $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  # These two exist on some processors only.
  check_cxx_compiler_flag(-fstack-clash-protection VELMORICK_HAVE_STACK_CLASH_PROTECTION)
  if(VELMORICK_HAVE_STACK_CLASH_PROTECTION)
    list(APPEND compile_flags -fstack-clash-protection)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    check_cxx_compiler_flag(-fcf-protection VELMORICK_HAVE_CF_PROTECTION)
    if(VELMORICK_HAVE_CF_PROTECTION)
      list(APPEND compile_flags -fcf-protection)
    endif()
  endif()
  # A non-executable stack said outright: MIPS objects do not say it of
  # themselves, so its links would otherwise make the stack executable.
  list(APPEND link_flags -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  # A link, not a compile only, whatever the toolchain file asks of probes.
  set(target_type "${CMAKE_TRY_COMPILE_TARGET_TYPE}")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE EXECUTABLE)
  check_cxx_source_compiles("int main() { return 0; }" VELMORICK_STATIC_PIE)
  set(CMAKE_TRY_COMPILE_TARGET_TYPE "${target_type}")
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(VELMORICK_STATIC_PIE)
    list(APPEND compile_flags -fPIE)
    set(VELMORICK_PROGRAM_LINK -static-pie)
  endif()
endif()

add_compile_options(${compile_flags})
add_link_options(${link_flags})

# The same flags for a C program, the configuration's Release.
string(REPLACE "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>" "-D_FORTIFY_SOURCE=2" c_flags "${compile_flags}")
set(VELMORICK_HARDENING_C_FLAGS "${c_flags}" CACHE INTERNAL "The hardening flags of a C compile")
set(VELMORICK_HARDENING_LINK_FLAGS "${link_flags};${VELMORICK_PROGRAM_LINK}" CACHE INTERNAL
  "The hardening flags of the program's link")
