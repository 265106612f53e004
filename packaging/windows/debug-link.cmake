# Run by a stripped install of the Windows program (packaging/windows.cmake),
# with BUILT (the program as linked), INSTALLED (the stripped copy),
# DEBUG_FILE, DEBUG_INFORMATION (whether the program was compiled with -g)
# and OBJCOPY set: a program compiled with debug information leaves it in
# DEBUG_FILE (objcopy --only-keep-debug), and the installed program gets a
# debug link to it, the file's name and CRC, which gdb follows to a file of
# that name beside the program. Otherwise there is no such file.
file(REMOVE ${DEBUG_FILE})
if(DEBUG_INFORMATION)
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${BUILT} ${DEBUG_FILE} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${DEBUG_FILE} ${INSTALLED} COMMAND_ERROR_IS_FATAL ANY)
endif()
