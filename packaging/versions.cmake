# Every copy of the version, held to the project's (project(velmorick
# VERSION ...) in CMakeLists.txt): the newest entry of debian/changelog, the
# .TH line of doc/velmorick.1, and the RPM recipe's Version: and the newest
# entry of its %changelog. Every other file takes it from the build (the
# zip's README, the names of the packages and archives).
#   velmorick_version_problems(<source folder> <version> <out>)
# sets <out> to the copies that name another version or none, one item
# each; configuring stops on any (packaging/CMakeLists.txt), and
# tests/tools/version_copies_test.cmake doctors each copy in turn.
set(velmorick_version_files debian/changelog doc/velmorick.1 packaging/rpm/velmorick.spec
  packaging/rpm/velmorick.spec)
set(velmorick_version_patterns
  "^velmorick \\(([^)]+)\\) "
  "^\\.TH [^\n]* \"velmorick ([^\"]+)\""
  "\nVersion:[ \t]+([^ \t\n]+)\n"
  "\n%changelog\n\\*[^\n]* - ([^\n]+)-[^-\n]+\n")
set(velmorick_version_places "its newest entry" "its .TH line" "its Version:" "the newest entry of its %changelog")

function(velmorick_version_problems source version out)
  set(problems "")
  foreach(file pattern place IN ZIP_LISTS velmorick_version_files velmorick_version_patterns
          velmorick_version_places)
    file(READ ${source}/${file} text)
    if(NOT text MATCHES "${pattern}")
      list(APPEND problems "${file} names no version in ${place}")
    elseif(NOT CMAKE_MATCH_1 STREQUAL version)
      list(APPEND problems "${file} names version ${CMAKE_MATCH_1} in ${place}, the project is ${version}")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()
