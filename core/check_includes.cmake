# Checks that the sources of one core folder include only the core folders
# it may reach. Run with cmake -P and:
#   FOLDER        the folder to check
#   REACH         the core folders its sources may include (itself among them)
#   CORE_FOLDERS  every core folder; includes of other roots are not checked
#   STAMP         (optional) touched when every include is allowed
# Tests (*_test.cc) and their helpers (*_test_support.*) may include any
# folder and are skipped. Fails listing every include that reaches too far.
cmake_minimum_required(VERSION 3.25)
get_filename_component(name ${FOLDER} NAME)
file(GLOB sources ${FOLDER}/*.h ${FOLDER}/*.cc)
set(faults "")
foreach(source IN LISTS sources)
  get_filename_component(file ${source} NAME)
  if(file MATCHES "_test\\.cc$|_test_support\\.")
    continue()
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/([^\"]*)\".*$" "\\1;\\2" parts "${line}")
    list(GET parts 0 target)
    list(GET parts 1 header)
    if(target IN_LIST CORE_FOLDERS AND NOT target IN_LIST REACH)
      string(APPEND faults "\n  ${name}/${file} includes ${target}/${header}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(REMOVE_ITEM REACH ${name})
  list(JOIN REACH " " below)
  message(FATAL_ERROR "core/${name} includes folders it does not use (it may use: ${below}):${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
