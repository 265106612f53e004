# Run by a stripped install of the Windows program (packaging/windows.cmake),
# with BUILT (the program as linked), INSTALLED (the stripped copy),
# DEBUG_FILE, OBJCOPY and OBJDUMP set: a program built with debug
# information leaves it in DEBUG_FILE (objcopy --only-keep-debug), and the
# installed program gets a debug link to it, the file's name and CRC, which
# gdb follows to a file of that name beside the program. Without debug
# information there is no such file.
file(REMOVE ${DEBUG_FILE})
execute_process(COMMAND ${OBJDUMP} -h ${BUILT} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES " \\.debug_info ")
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${BUILT} ${DEBUG_FILE} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${DEBUG_FILE} ${INSTALLED} COMMAND_ERROR_IS_FATAL ANY)
endif()
