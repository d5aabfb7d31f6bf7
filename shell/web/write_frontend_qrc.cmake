# Writes a Qt resource collection listing every file of the built front end
# under the ":/frontend" prefix. Run with -DDIST_DIR=... -DQRC_FILE=...
file(GLOB_RECURSE files RELATIVE ${DIST_DIR} ${DIST_DIR}/*)
if(NOT files)
  message(FATAL_ERROR "The front end build left no files in ${DIST_DIR}")
endif()
list(SORT files)
set(content "<RCC>\n  <qresource prefix=\"/frontend\">\n")
foreach(file IN LISTS files)
  string(APPEND content "    <file alias=\"${file}\">${DIST_DIR}/${file}</file>\n")
endforeach()
string(APPEND content "  </qresource>\n</RCC>\n")
file(WRITE ${QRC_FILE} "${content}")
