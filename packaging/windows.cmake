# The Windows zip: velmorick.exe with the licence and a README beside it,
# as .txt files with CR LF line ends, which Notepad opens on a double click.
install(TARGETS velmorick RUNTIME DESTINATION .)

configure_file(${source}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

# `cmake --build <build> --target zip`: velmorick-<version>-win64.zip (or
# -win32 for a 32-bit build) in the build folder (windows/build-zip).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(zip_name ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(zip_name ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
endif()
find_program(VELMORICK_ZIP zip REQUIRED)
add_custom_target(zip
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/build-zip ${CMAKE_BINARY_DIR} ${zip_name} ${CMAKE_BINARY_DIR}
  VERBATIM)
add_dependencies(zip velmorick)
