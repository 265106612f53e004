# The processors the Linux back end knows: for each, the processor names
# CMake may report, the pointer sizes in bytes and the machine whose files
# differ by processor (src/platform/linux/machine_<machine>.cpp and
# tests/support/commit_fault_<machine>.cpp). A 32-bit build on a 64-bit
# x86 processor (-m32) is told apart by its pointer size.
set(velmorick_machines
  "x86_64|amd64|AMD64 8 x86_64"
  "x86_64|amd64|AMD64|i386|i486|i586|i686|x86 4 i386"
  "aarch64|arm64 8 aarch64"
  "arm|armv5tel|armv6l|armv7l|armv7-a|armv8l 4 arm"
  "mips|mipsel|mips64|mips64el 4|8 mips"
  "ppc64le 8 ppc64le"
  "s390x 8 s390x"
  "riscv64 8 riscv64"
)

# Sets out_var to the machine of the processor with that pointer size, or
# stops the configuration with the supported list.
function(velmorick_machine processor pointer_size out_var)
  set(supported "")
  foreach(row IN LISTS velmorick_machines)
    string(REPLACE " " ";" fields "${row}")
    list(GET fields 0 processors)
    list(GET fields 1 sizes)
    list(GET fields 2 machine)
    string(REPLACE "|" ", " names "${processors}")
    string(REPLACE "|" " or " bytes "${sizes}")
    string(APPEND supported "\n  ${names} with ${bytes}-byte pointers (${machine})")
    if("${processor}" MATCHES "^(${processors})$" AND "${pointer_size}" MATCHES "^(${sizes})$")
      set(${out_var} ${machine} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no fault handler for the processor ${processor} with ${pointer_size}-byte pointers; "
    "the supported processors are:${supported}")
endfunction()
