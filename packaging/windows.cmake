# The Windows zip: velmorick.exe with the licence and a README beside it,
# as .txt files with CR LF line ends, which Notepad opens on a double click.
install(TARGETS velmorick RUNTIME DESTINATION .)

configure_file(${source}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

# velmorick-<version>-win64.zip, or -win32 for a 32-bit build; CPack would
# call either win32.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
