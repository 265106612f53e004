# The Debian architectures the program is cross-built for: for each, the
# GNU triplet of Debian's cross compiler (g++-<triplet>), the processor, its
# pointer size in bytes and the qemu-user emulator (qemu-<name>) that runs
# its static programs here.
set(velmorick_linux_arches
  "armel arm-linux-gnueabi arm 4 arm"
  "armhf arm-linux-gnueabihf arm 4 arm"
  "arm64 aarch64-linux-gnu aarch64 8 aarch64"
  "i386 i686-linux-gnu i686 4 i386"
  "mips64el mips64el-linux-gnuabi64 mips64 8 mips64el"
  "mipsel mipsel-linux-gnu mips 4 mipsel"
  "ppc64el powerpc64le-linux-gnu ppc64le 8 ppc64le"
  "s390x s390x-linux-gnu s390x 8 s390x"
  "riscv64 riscv64-linux-gnu riscv64 8 riscv64"
)

# Sets <prefix>_triplet, <prefix>_processor, <prefix>_pointer_size and
# <prefix>_qemu for the Debian architecture, or stops the configuration
# with the supported list.
function(velmorick_linux_arch arch prefix)
  set(names "")
  foreach(row IN LISTS velmorick_linux_arches)
    string(REPLACE " " ";" fields "${row}")
    list(GET fields 0 name)
    list(APPEND names ${name})
    if(name STREQUAL "${arch}")
      list(GET fields 1 triplet)
      list(GET fields 2 processor)
      list(GET fields 3 pointer_size)
      list(GET fields 4 qemu)
      set(${prefix}_triplet ${triplet} PARENT_SCOPE)
      set(${prefix}_processor ${processor} PARENT_SCOPE)
      set(${prefix}_pointer_size ${pointer_size} PARENT_SCOPE)
      set(${prefix}_qemu qemu-${qemu} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(JOIN names " " names)
  message(FATAL_ERROR "VELMORICK_ARCH is '${arch}'; the Debian architectures of a cross build are: ${names}")
endfunction()
