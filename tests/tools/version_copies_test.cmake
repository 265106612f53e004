# The check that holds every copy of the version to the project's
# (packaging/versions.cmake):
#   cmake -DWORK=<folder> -P tests/tools/version_copies_test.cmake
# The tree's copies agree with CMakeLists.txt. Then, in copies of the files
# under WORK, each copy in turn is given another version, and then lost:
# the check must name that file, and only it.
cmake_minimum_required(VERSION 3.25)
set(root ${CMAKE_CURRENT_LIST_DIR}/../..)
if(NOT IS_DIRECTORY "${WORK}")
  message(FATAL_ERROR "WORK must name a folder for the doctored copies")
endif()
include(${root}/packaging/versions.cmake)

file(READ ${root}/CMakeLists.txt cmake)
if(NOT cmake MATCHES "project\\(velmorick VERSION ([0-9.]+)")
  message(FATAL_ERROR "CMakeLists.txt names no project version")
endif()
set(version ${CMAKE_MATCH_1})

velmorick_version_problems(${root} ${version} found)
if(found)
  message(SEND_ERROR "the tree's copies disagree with CMakeLists.txt's ${version}: ${found}")
endif()

# Each case: its name, the file, the text of its copy, and what the case
# makes of it (OTHER stands for another version, and the version for the
# project's).
set(cases
  "changelog_entry|debian/changelog|velmorick (VERSION) unstable|velmorick (OTHER) unstable"
  "changelog_entry_lost|debian/changelog|velmorick (VERSION) unstable|velmorick unstable"
  "manual_page|doc/velmorick.1|\"velmorick VERSION\"|\"velmorick OTHER\""
  "manual_page_lost|doc/velmorick.1|\"velmorick VERSION\"|\"velmorick\""
  "spec_version|packaging/rpm/velmorick.spec|\nVersion:        VERSION\n|\nVersion:        OTHER\n"
  "spec_version_lost|packaging/rpm/velmorick.spec|\nVersion:        VERSION\n|\n"
  "spec_changelog|packaging/rpm/velmorick.spec|> - VERSION-1\n|> - OTHER-1\n"
  "spec_changelog_lost|packaging/rpm/velmorick.spec|> - VERSION-1\n|>\n")
set(other 99.0.0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 doctored)
  list(GET fields 2 from)
  list(GET fields 3 to)
  string(REPLACE VERSION ${version} from "${from}")
  string(REPLACE OTHER ${other} to "${to}")
  set(copy ${WORK}/version_copies/${name})
  file(REMOVE_RECURSE ${copy})
  foreach(file IN LISTS velmorick_version_files)
    configure_file(${root}/${file} ${copy}/${file} COPYONLY)
  endforeach()
  file(READ ${copy}/${doctored} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: ${doctored} no longer holds \"${from}\"")
    continue()
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${copy}/${doctored} "${text}")
  velmorick_version_problems(${copy} ${version} found)
  list(LENGTH found count)
  if(NOT count EQUAL 1 OR NOT found MATCHES "^${doctored} ")
    message(SEND_ERROR "${name}: the check found '${found}', expected one problem of ${doctored}")
  endif()
endforeach()
