# Run as cmake -P by the tests of the layer check on the tree: copies the real folder FOLDER (checked as
# LAYER with REACH and SYSTEM_HEADERS) to WORK, checks that the copy passes, then adds a copy of its first
# source file one folder further down with the include UPWARD added, and checks that the check refuses
# exactly that file and that include.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(COPY ${FOLDER}/ DESTINATION ${WORK}/copy)
set(check ${CMAKE_COMMAND} -DLAYER=${LAYER} -DFOLDER=${WORK}/copy -DROOT=${WORK} -DREACH=${REACH}
          -DSYSTEM_HEADERS=${SYSTEM_HEADERS} -P ${CHECK})
execute_process(COMMAND ${check} RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The unchanged copy of ${FOLDER} fails the check:\n${output}")
endif()

file(GLOB_RECURSE sources ${FOLDER}/*.cpp ${FOLDER}/*.hpp)
list(SORT sources)
list(GET sources 0 source)
get_filename_component(name ${source} NAME)
file(READ ${source} text)
file(WRITE ${WORK}/copy/below/${name} "${text}#include \"${UPWARD}\"\n")
execute_process(COMMAND ${check} RESULT_VARIABLE result ERROR_VARIABLE output)
set(expected "copy/below/${name} includes \"${UPWARD}\"")
string(FIND "${output}" "${expected}" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "The check let through ${name} with \"${UPWARD}\" one folder down "
                        "(expected \"${expected}\"):\n${output}")
endif()
string(REGEX MATCHALL "\n  [^\n]* includes " refused "${output}")
list(LENGTH refused count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "The check refused more than the added include:\n${output}")
endif()
