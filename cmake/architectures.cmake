# The table of Linux architectures (architectures.tsv beside this file), read
# once: the Debian architectures of a cross build and the processor that picks
# a build's machine files.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures.tsv velmorick_arch_lines REGEX "^[^#]")
list(POP_FRONT velmorick_arch_lines velmorick_arch_header)
string(REPLACE "\t" ";" velmorick_arch_header "${velmorick_arch_header}")

# Sets <prefix>_<field> for every field of the row in `line`.
macro(velmorick_arch_fields line prefix)
  string(REPLACE "\t" ";" _fields "${line}")
  foreach(_name IN LISTS velmorick_arch_header)
    list(POP_FRONT _fields ${prefix}_${_name})
  endforeach()
endmacro()

# Sets <prefix>_triplet, <prefix>_processor (what the cross build reports),
# <prefix>_pointer_size and <prefix>_qemu (qemu-<name>) for a Debian
# architecture cross-built here, or stops the configuration with the list.
function(velmorick_linux_arch arch prefix)
  set(names "")
  foreach(line IN LISTS velmorick_arch_lines)
    velmorick_arch_fields("${line}" row)
    if(row_qemu STREQUAL "-")
      continue()
    endif()
    list(APPEND names ${row_arch})
    if(row_arch STREQUAL "${arch}")
      string(REPLACE "|" ";" processors "${row_processors}")
      list(GET processors 0 processor)
      set(${prefix}_triplet ${row_triplet} PARENT_SCOPE)
      set(${prefix}_processor ${processor} PARENT_SCOPE)
      set(${prefix}_pointer_size ${row_pointer} PARENT_SCOPE)
      set(${prefix}_qemu qemu-${row_qemu} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(JOIN names " " names)
  message(FATAL_ERROR "VELMORICK_ARCH is '${arch}'; the Debian architectures of a cross build are: ${names}")
endfunction()

# Sets out_var to the machine of the processor with that pointer size (the
# first row that names both), and the optional audit_var to the seccomp
# architecture of its system calls, or stops the configuration with the
# supported list. A 32-bit build on a 64-bit x86 processor (-m32) is told
# apart by its pointer size.
function(velmorick_machine processor pointer_size out_var)
  set(supported "")
  foreach(line IN LISTS velmorick_arch_lines)
    velmorick_arch_fields("${line}" row)
    if("${processor}" MATCHES "^(${row_processors})$" AND "${pointer_size}" STREQUAL "${row_pointer}")
      set(${out_var} ${row_machine} PARENT_SCOPE)
      if(ARGC GREATER 3)
        set(${ARGV3} ${row_audit} PARENT_SCOPE)
      endif()
      return()
    endif()
    string(REPLACE "|" ", " names "${row_processors}")
    string(APPEND supported "\n  ${names} with ${row_pointer}-byte pointers (${row_machine})")
  endforeach()
  message(FATAL_ERROR "no fault handler for the processor ${processor} with ${pointer_size}-byte pointers; "
    "the supported processors are:${supported}")
endfunction()
