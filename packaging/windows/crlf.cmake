# Gives each file of FOLDER and of FOLDER/LICENSES a copy named <file>.txt
# with CR LF line ends, which Notepad opens on a double click.
#   cmake -DFOLDER=<folder> -P packaging/windows/crlf.cmake
file(GLOB texts LIST_DIRECTORIES false ${FOLDER}/* ${FOLDER}/LICENSES/*)
foreach(text IN LISTS texts)
  if(NOT text MATCHES "\\.txt$")
    file(READ ${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${text}.txt "${content}")
  endif()
endforeach()
