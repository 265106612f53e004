# The Windows zip: velmorick.exe with the licence and a README beside it,
# as .txt files with CR LF line ends, which Notepad opens on a double click.
install(TARGETS velmorick RUNTIME DESTINATION .)
# A stripped install keeps the debug information of a program compiled
# with it (-g, as the release builds it) in the build folder, as
# velmorick.exe.debug, which windows/build-zip puts in the debug zip
# (windows/debug-link.cmake). MinGW-w64's runtime brings debug information
# of its own into any program: what counts is the program's flags.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
if(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} " MATCHES " -g(gdb)?[1-3]? ")
  set(debug_information ON)
else()
  set(debug_information OFF)
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(BUILT \"$<TARGET_FILE:velmorick>\")
    set(INSTALLED \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:velmorick>\")
    set(DEBUG_FILE \"${CMAKE_BINARY_DIR}/$<TARGET_FILE_NAME:velmorick>.debug\")
    set(DEBUG_INFORMATION ${debug_information})
    set(OBJCOPY \"${CMAKE_OBJCOPY}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/windows/debug-link.cmake\")
  endif()")

configure_file(${source}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

# The notices of the libraries linked in (packaging/linked-licences), as
# THIRD-PARTY.txt and LICENSES/*.txt, with CR LF line ends too.
set(linked ${CMAKE_CURRENT_BINARY_DIR}/linked)
# Clang names its target apart from the compiler.
set(linking_compiler ${CMAKE_CXX_COMPILER})
if(CMAKE_CXX_COMPILER_TARGET)
  string(APPEND linking_compiler " --target=${CMAKE_CXX_COMPILER_TARGET}")
endif()
add_custom_command(OUTPUT ${linked}/THIRD-PARTY.txt
  COMMAND ${source}/packaging/linked-licences ${linking_compiler} ${PROJECT_VERSION} ${linked}
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${linked} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/crlf.cmake
  DEPENDS ${source}/packaging/linked-licences ${CMAKE_CURRENT_SOURCE_DIR}/windows/crlf.cmake
  VERBATIM)
add_custom_target(linked_licences ALL DEPENDS ${linked}/THIRD-PARTY.txt)
install(FILES ${linked}/THIRD-PARTY.txt DESTINATION .)
install(DIRECTORY ${linked}/LICENSES DESTINATION . FILES_MATCHING PATTERN "*.txt")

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
add_dependencies(zip velmorick linked_licences)
