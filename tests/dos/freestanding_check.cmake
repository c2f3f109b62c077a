# Compiles every source of the portable core freestanding for real mode, links
# the objects together without any library, and fails on any symbol left
# undefined that the machine seam does not declare. Run by ctest:
#   cmake -DINPUTS=<file setting CXX, FLAGS, INCLUDES, SOURCES, SEAM_HEADER> -DWORK=<dir> -P ...
cmake_minimum_required(VERSION 3.20)
include(${INPUTS})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(objects)
foreach(source IN LISTS SOURCES)
  cmake_path(GET source STEM stem)
  cmake_path(GET source PARENT_PATH dir)
  cmake_path(GET dir FILENAME folder)
  set(object ${WORK}/${folder}_${stem}.o)
  execute_process(
    COMMAND ${CXX} ${FLAGS} -std=c++20 ${INCLUDES} -c ${source} -o ${object}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source} does not compile freestanding for real mode:\n${out}")
  endif()
  list(APPEND objects ${object})
endforeach()

# A partial link: the objects resolve each other, and nothing else is added.
execute_process(
  COMMAND ${CXX} -m16 -nostdlib -r -o ${WORK}/core.o ${objects}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the core objects do not link together:\n${out}")
endif()

# Allowed: the functions the seam declares, and the four block functions that
# GCC emits calls to for structure copies and clears even in freestanding code;
# the DOS backend provides them (memfuncs.cpp).
file(STRINGS ${SEAM_HEADER} seam_lines REGEX "^[^/ ].*[A-Za-z0-9_]+\\(")
set(allowed memcpy memset memmove memcmp)
foreach(line IN LISTS seam_lines)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)\\(" match "${line}")
  list(APPEND allowed ${CMAKE_MATCH_1})
endforeach()

execute_process(
  COMMAND ${NM} -u -C ${WORK}/core.o
  RESULT_VARIABLE rc OUTPUT_VARIABLE undefined ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed: ${err}")
endif()
string(REPLACE "\n" ";" undefined "${undefined}")
set(stray)
foreach(entry IN LISTS undefined)
  string(STRIP "${entry}" entry)
  if(entry STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "^U +" "" symbol "${entry}")
  string(REGEX REPLACE "\\(.*$" "" name "${symbol}")
  if(NOT name IN_LIST allowed)
    list(APPEND stray "${symbol}")
  endif()
endforeach()
if(stray)
  list(JOIN stray "\n  " stray)
  message(FATAL_ERROR "the core needs symbols that the machine seam does not offer:\n  ${stray}")
endif()

# Start-up runs no constructors, so there must be none to run.
execute_process(COMMAND ${OBJDUMP} -h ${WORK}/core.o OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.(init_array|ctors)")
  message(FATAL_ERROR "the core has static constructors")
endif()
list(LENGTH SOURCES count)
message(STATUS "${count} core sources compile freestanding and need only the seam")
