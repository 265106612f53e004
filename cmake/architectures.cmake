# The table of Linux architectures (architectures.tsv beside this file), asked
# through its one reader, tools/architectures: the Debian architectures of a
# cross build and the processor that picks a build's machine files.

# Sets out_var to the lines tools/architectures gives for the arguments, as
# a list; its refusal stops the configuration with its message.
function(velmorick_ask_architectures out_var)
  execute_process(COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/architectures ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    string(REGEX REPLACE "^tools/architectures: " "" err "${err}")
    if(err STREQUAL "")
      set(err "tools/architectures ${ARGN}: ${status}")
    endif()
    message(FATAL_ERROR "${err}")
  endif()
  string(REPLACE "\n" ";" out "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Sets <prefix>_triplet, <prefix>_processor (what the cross build reports),
# <prefix>_pointer_size and <prefix>_qemu (qemu-<name>) for a Debian
# architecture cross-built here, or stops the configuration with the list.
function(velmorick_linux_arch arch prefix)
  velmorick_ask_architectures(names names cross)
  string(REPLACE " " ";" cross "${names}")
  list(FIND cross "${arch}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "VELMORICK_ARCH is '${arch}'; the Debian architectures of a cross build are: ${names}")
  endif()
  velmorick_ask_architectures(fields get ${arch} triplet processors pointer qemu)
  list(GET fields 0 triplet)
  list(GET fields 1 processors)
  list(GET fields 2 pointer)
  list(GET fields 3 qemu)
  string(REGEX REPLACE "\\|.*" "" processor "${processors}")
  set(${prefix}_triplet ${triplet} PARENT_SCOPE)
  set(${prefix}_processor ${processor} PARENT_SCOPE)
  set(${prefix}_pointer_size ${pointer} PARENT_SCOPE)
  set(${prefix}_qemu qemu-${qemu} PARENT_SCOPE)
endfunction()

# Sets out_var to the machine of the processor with that pointer size (the
# first row that names both), the optional audit_var to the seccomp
# architecture of its system calls and the optional arch_var to the row's
# Debian architecture, or stops the configuration with the supported list.
# A 32-bit build on a 64-bit x86 processor (-m32) is told apart by its
# pointer size.
function(velmorick_machine processor pointer_size out_var)
  velmorick_ask_architectures(fields find "${processor}" "${pointer_size}" arch machine audit)
  list(GET fields 0 arch)
  list(GET fields 1 machine)
  list(GET fields 2 audit)
  set(${out_var} ${machine} PARENT_SCOPE)
  if(ARGC GREATER 3)
    set(${ARGV3} ${audit} PARENT_SCOPE)
  endif()
  if(ARGC GREATER 4)
    set(${ARGV4} ${arch} PARENT_SCOPE)
  endif()
endfunction()

# Sets out_var to a machine's program files, relative to src_dir: the hooks
# most machines share (platform/linux/machine_defaults.cpp), the machine's
# own platform/linux/machine_<machine>.cpp and machine_<part>.cpp for each
# of the row's machine_parts ("-" for none). The configuration stops when
# one is missing, or when a file other than the machine's own defines
# this_machine, the one place its hooks are named: the link would fail
# later, on a symbol defined twice.
function(velmorick_machine_sources src_dir machine parts out_var)
  set(own platform/linux/machine_${machine}.cpp)
  if(NOT EXISTS ${src_dir}/${own})
    message(FATAL_ERROR "the machine ${machine} (cmake/architectures.tsv) has no file src/${own}, "
      "which names its hooks")
  endif()
  set(others platform/linux/machine_defaults.cpp)
  string(REPLACE "|" ";" parts "${parts}")
  list(REMOVE_ITEM parts "-")
  foreach(part IN LISTS parts)
    set(file platform/linux/machine_${part}.cpp)
    if(NOT EXISTS ${src_dir}/${file})
      message(FATAL_ERROR "the machine ${machine} has the part ${part} in cmake/architectures.tsv, "
        "and src/${file} is missing")
    endif()
    list(APPEND others ${file})
  endforeach()
  foreach(file IN LISTS others)
    file(STRINGS ${src_dir}/${file} defines REGEX "machine_hooks[ \t]+this_machine[ \t]*[{(=]")
    if(defines)
      message(FATAL_ERROR "src/${file} defines this_machine, and so does src/${own}: "
        "the hooks of the machine ${machine} are named once, in src/${own}")
    endif()
  endforeach()
  set(files ${own} ${others})
  # An edit of one of them runs the check again.
  list(TRANSFORM files PREPEND ${src_dir}/ OUTPUT_VARIABLE paths)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${paths})
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
