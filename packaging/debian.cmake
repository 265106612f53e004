# The Linux installation and its Debian package. The manual page and the
# changelog are compressed with gzip -9n, which writes no file name and no
# time into the header: their bytes depend on their text alone.
find_program(VELMORICK_GZIP gzip REQUIRED)

# Compresses a source file into the build folder as <name>.gz.
function(velmorick_gzip source name)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${VELMORICK_GZIP} -9nf ${plain}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER ${name}.gz target)
  add_custom_target(${target} ALL DEPENDS ${plain}.gz)
endfunction()
velmorick_gzip(${manual_page} velmorick.1)
velmorick_gzip(${changelog} changelog)

install(TARGETS velmorick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# strip keeps the compilers' .comment section; a stripped install drops it
# as well, as Debian's own packaging tools do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:velmorick>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velmorick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file in Debian's machine-readable format, made from LICENSE:
# its copyright line and, indented, the text that follows it.
file(READ ${source}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(velmorick_copyright ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n" "\n " text " ${text}")
string(REPLACE "\n \n" "\n .\n" velmorick_licence_text "${text}")
configure_file(debian/copyright.in copyright @ONLY)

# Debian's documents and the lintian override go into the package only, not
# into a `cmake --install` prefix.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES debian/lintian-overrides RENAME velmorick
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

set(VELMORICK_MAINTAINER "velmorick maintainers <maintainers@velmorick.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
# The long description, in lines of the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A console program that asks for seven integers, keeps them in a singly\n"
  "linked list that is in ascending order at every moment, prints the whole\n"
  "list after each value in 11-character fields and ends with a closing\n"
  "line. It reads decimal, based (2 to 16) and exponent forms, and reports\n"
  "any error on standard error with exit status 1.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program is linked statically: it depends on no other package. The
# architecture is the one dpkg names for the build, but a cross build's
# package is of the program's architecture (cmake/linux-cross.cmake), not
# this machine's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
if(CMAKE_CROSSCOMPILING AND VELMORICK_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELMORICK_ARCH})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
