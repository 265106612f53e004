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
# debian/copyright, which the Debian source package carries, is the same file.
file(READ ${CMAKE_CURRENT_BINARY_DIR}/copyright made)
file(READ ${source}/debian/copyright shipped)
if(NOT made STREQUAL shipped)
  message(FATAL_ERROR "debian/copyright differs from ${CMAKE_CURRENT_BINARY_DIR}/copyright, made from LICENSE")
endif()

# The notices of the libraries linked in (packaging/linked-licences), from
# the copyright files of the Debian packages that the compiler takes them
# from: linked/THIRD-PARTY and linked/LICENSES/ for the archive and the
# RPM, and the package's copyright file, the one above followed by them.
# A machine without dpkg has no such files and makes none.
find_program(VELMORICK_DPKG_QUERY dpkg-query)
set(linked ${CMAKE_CURRENT_BINARY_DIR}/linked)
if(VELMORICK_DPKG_QUERY)
  add_custom_command(OUTPUT ${linked}/copyright
    COMMAND ${source}/packaging/linked-licences ${CMAKE_CXX_COMPILER} ${PROJECT_VERSION} ${linked}
      ${CMAKE_CURRENT_BINARY_DIR}/copyright
    DEPENDS ${source}/packaging/linked-licences ${CMAKE_CURRENT_BINARY_DIR}/copyright
    VERBATIM)
  add_custom_target(linked_licences ALL DEPENDS ${linked}/copyright)
  set(package_copyright ${linked}/copyright)
else()
  set(package_copyright ${CMAKE_CURRENT_BINARY_DIR}/copyright)
endif()

# Debian's documents and the lintian override go into the package only, not
# into a `cmake --install` prefix.
install(FILES ${package_copyright} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# The override names the tag that lintian gives the program as it is linked.
if(VELMORICK_PROGRAM_LINK STREQUAL "-static-pie")
  set(overrides debian/lintian-overrides.static-pie)
else()
  set(overrides debian/lintian-overrides.static)
endif()
install(FILES ${overrides} RENAME velmorick
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)

set(VELMORICK_MAINTAINER "velmorick maintainers <maintainers@velmorick.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
# The package's architecture is the program's: dpkg's name for this machine,
# or the cross build's target.
if(DEFINED VELMORICK_DEB_ARCHITECTURE)
  set(architecture ${VELMORICK_DEB_ARCHITECTURE})
elseif(CMAKE_CROSSCOMPILING AND VELMORICK_ARCH)
  set(architecture ${VELMORICK_ARCH})
elseif(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: set VELMORICK_DEB_ARCHITECTURE")
else()
  # A machine without dpkg (an RPM distribution's builder) names none: its
  # build installs the same files and has no use for the Debian package.
  find_program(VELMORICK_DPKG dpkg)
  if(VELMORICK_DPKG)
    execute_process(COMMAND ${VELMORICK_DPKG} --print-architecture OUTPUT_VARIABLE architecture
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  else()
    set(architecture unknown)
  endif()
endif()
set(VELMORICK_DEB_ARCHITECTURE ${architecture} CACHE STRING "The Architecture field of the Debian package")

# The control file of build-deb; dpkg-deb builds the package. Its
# description is debian/control's (CMakeLists.txt). The program is linked statically: it
# depends on no other package.
configure_file(debian/control.in control @ONLY)

# `cmake --build <build> --target deb`: velmorick_<version>_<arch>.deb in the build folder.
add_custom_target(deb
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/debian/build-deb ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}
  VERBATIM)
add_dependencies(deb velmorick velmorick_1_gz changelog_gz)
if(TARGET linked_licences)
  add_dependencies(deb linked_licences)
endif()
