# Run by zeroin_check_includes (GameLayer.cmake) as cmake -P: fails when a file of the layer's folder, or
# of any folder under it, includes a folder outside the layer's reach or a third-party header other than
# the layer's declared system headers. LAYER, FOLDER, ROOT, REACH (comma-separated folders, each covering
# the folders under it, or exact headers such as platform/os/Regex.hpp) and SYSTEM_HEADERS
# (comma-separated headers as written between the angle brackets; one ending in "/" covers the headers
# under that folder).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" reach "${REACH}")
string(REPLACE "," ";" system_headers "${SYSTEM_HEADERS}")
file(GLOB_RECURSE files ${FOLDER}/*.cpp ${FOLDER}/*.hpp)
list(SORT files)

# Sets out_var to TRUE when the header is one of the words, or lies under one that is no header but a
# folder ("core", "boost/").
function(zeroin_covered header words out_var)
    foreach(word IN LISTS words)
        if(word STREQUAL header)
            set(${out_var} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT word MATCHES "\\.h(pp)?$")
            set(folder ${word})
            if(NOT folder MATCHES "/$")
                string(APPEND folder "/")
            endif()
            string(FIND "${header}" "${folder}" at)
            if(at EQUAL 0)
                set(${out_var} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${out_var} FALSE PARENT_SCOPE)
endfunction()

set(problems "")
foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown ${ROOT} ${file})
    foreach(line IN LISTS includes)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+/[^\"/]+)\"")
            set(header ${CMAKE_MATCH_1})
            zeroin_covered("${header}" "${reach}" reached)
            if(NOT reached)
                string(APPEND problems "\n  ${shown} includes \"${header}\"")
            endif()
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
            set(header ${CMAKE_MATCH_1})
            zeroin_covered("${header}" "${system_headers}" declared)
            if(NOT header MATCHES "^[a-z_]+$" AND NOT declared)
                string(APPEND problems "\n  ${shown} includes <${header}>, which is no standard header")
            endif()
        endif()
    endforeach()
endforeach()
if(problems)
    string(REPLACE ";" ", " allowed "${reach}")
    if(system_headers)
        string(REPLACE ";" ", " named "${system_headers}")
        string(APPEND allowed ", the system headers ${named}")
    endif()
    message(FATAL_ERROR "The ${LAYER} layer may include ${allowed}, and the standard library:${problems}\n"
                        "Declare the layer or the part of platform in ${LAYER}/CMakeLists.txt and "
                        "docs/architecture.md if it belongs in the layer graph, or move the code to a "
                        "layer that may see both sides.")
endif()
