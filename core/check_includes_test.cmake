# Runs check_includes.cmake on small folders: each case writes one source
# into a fresh folder "low" that may reach only "app", and states whether the
# check must pass and which text its failure must name.
# Run with cmake -P and CHECKER (the script) and WORK (a scratch folder).
cmake_minimum_required(VERSION 3.25)
set(cases
  "allowed|low.cc|#include \"app/ids.h\"\n#include \"low/other.h\"\n#include <vector>|PASS|"
  "upward|low.h|#pragma once\n#include \"library/ratings.h\"|FAIL|low/low.h includes library/ratings.h"
  "indented|low.cc|  #  include \"assembly/startup.h\"|FAIL|low/low.cc includes assembly/startup.h"
  "tests only|low_test.cc|#include \"assembly/startup.h\"|PASS|"
  "test helper|low_test_support.h|#include \"testing/temp_dir_test_support.h\"|PASS|"
  "test helper in a source|low.cc|#include \"testing/temp_dir_test_support.h\"|FAIL|includes testing/"
  "another root|low.cc|#include \"tests/jpeg_test_support.h\"\n#include \"web/bridge.h\"|PASS|")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 title)
  list(GET fields 1 file)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  list(LENGTH fields count)
  set(message "")
  if(count GREATER 4)
    list(GET fields 4 message)
  endif()
  file(REMOVE_RECURSE ${WORK}/low)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${WORK}/low/${file} "${text}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${WORK}/low "-DREACH=low;app"
            "-DCORE_FOLDERS=app;catalog;low;library;assembly;testing" -P ${CHECKER}
    RESULT_VARIABLE code ERROR_VARIABLE output)
  if(expected STREQUAL "PASS" AND NOT code EQUAL 0)
    message(SEND_ERROR "${title}: the check failed:\n${output}")
  elseif(expected STREQUAL "FAIL" AND code EQUAL 0)
    message(SEND_ERROR "${title}: the check passed")
  elseif(message AND NOT output MATCHES "${message}")
    message(SEND_ERROR "${title}: the failure does not name \"${message}\":\n${output}")
  endif()
endforeach()
