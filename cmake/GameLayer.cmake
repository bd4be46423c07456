# One static library per folder of the game's own code, with the layers and the parts of platform it may
# use declared once.
#
#   zeroin_layer(<folder> SOURCES <file>... [DEPENDS <layer>...] [PLATFORM <part>...]
#                [LINKS <library>...] [SYSTEM_HEADERS <header>...])
#
# makes zeroin_<folder>, linked PUBLIC to the libraries of the DEPENDS layers, of the PLATFORM parts
# (zeroin_platform_<part>) and to the LINKS libraries, and checks before every build of it that its files,
# in the folder and every folder under it, include only their own folder, the folders the DEPENDS layers
# reach, the folders platform/<part> of its own PLATFORM parts, the headers the LINKS libraries offer
# (zeroin_library_headers), and no third-party header but its own SYSTEM_HEADERS (only protocol, built
# without the engine, has any): an include against the layer graph fails the
# build, naming the file and the line. The parts are the layer's own word for what its files include: a
# layer does not reach a part through the layers below it, nor through the parts its parts are made of.
#
#   zeroin_platform_part(<part> SOURCES <file>... [DEPENDS <part>...] [LAYERS <folder>...]
#                        [SYSTEM_HEADERS <header>...])
#
# makes zeroin_platform_<part> from the folder platform/<part>, linked PUBLIC to the DEPENDS parts and to
# the LAYERS libraries (layers built without the engine, such as protocol), with the same check: its files
# include only platform/<part>, the folders of the parts it reaches, the LAYERS folders, the standard
# library, and the SYSTEM_HEADERS (the libraries this part wraps, which no other part may use).
#
#   zeroin_library_headers(<library> <header>...)
#
# declares the headers that a library made outside these two offers to the layers that link it.
#
#   zeroin_check_includes(<target> <name> REACH <folder or header>... [SYSTEM_HEADERS <header>...])
#
# the same check for a program's own folder that is no layer (the server). A SYSTEM_HEADERS word ending in
# "/" admits the headers under that folder (<boost/...>).
set(ZEROIN_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# Checks the includes of the folder's files, in every folder under it too, before every build of the
# target. Lists travel as comma-separated words: a semicolon would split the command's arguments.
function(zeroin_check_includes target name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "REACH;SYSTEM_HEADERS")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
    string(REPLACE ";" "," reach_words "${arg_REACH}")
    string(REPLACE ";" "," header_words "${arg_SYSTEM_HEADERS}")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}
                -DROOT=${CMAKE_SOURCE_DIR} -DREACH=${reach_words} -DSYSTEM_HEADERS=${header_words}
                -P ${ZEROIN_LAYER_CHECK}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files} ${ZEROIN_LAYER_CHECK}
        COMMENT "Checking the includes of ${name}"
        VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
    # What the check is run with, for the tests that run it on the tree (tests/layers).
    set_property(GLOBAL APPEND PROPERTY ZEROIN_CHECKED_FOLDERS ${name})
    set_property(GLOBAL PROPERTY ZEROIN_CHECKED_FOLDER_${name} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL PROPERTY ZEROIN_CHECKED_REACH_${name} ${arg_REACH})
    set_property(GLOBAL PROPERTY ZEROIN_CHECKED_HEADERS_${name} ${arg_SYSTEM_HEADERS})
endfunction()

function(zeroin_library_headers library)
    set_property(GLOBAL PROPERTY ZEROIN_LIBRARY_HEADERS_${library} ${ARGN})
endfunction()

function(zeroin_platform_part part)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LAYERS;SYSTEM_HEADERS")
    set(target zeroin_platform_${part})
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    set(reach platform/${part})
    set(libraries "")
    foreach(dependency IN LISTS arg_DEPENDS)
        get_property(known GLOBAL PROPERTY ZEROIN_LAYER_REACH_platform/${dependency} SET)
        if(NOT known)
            message(FATAL_ERROR "platform/${part}: the part ${dependency} it depends on is not defined yet")
        endif()
        get_property(dependency_reach GLOBAL PROPERTY ZEROIN_LAYER_REACH_platform/${dependency})
        list(APPEND reach ${dependency_reach})
        list(APPEND libraries zeroin_platform_${dependency})
    endforeach()
    foreach(layer IN LISTS arg_LAYERS)
        list(APPEND reach ${layer})
        list(APPEND libraries zeroin_${layer})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set_property(GLOBAL PROPERTY ZEROIN_LAYER_REACH_platform/${part} ${reach})
    set_property(GLOBAL PROPERTY ZEROIN_LAYER_HEADERS_platform/${part} ${arg_SYSTEM_HEADERS})
    target_link_libraries(${target} PUBLIC ${libraries})
    zeroin_check_includes(${target} platform/${part} REACH ${reach} SYSTEM_HEADERS ${arg_SYSTEM_HEADERS})
endfunction()

function(zeroin_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;PLATFORM;LINKS;SYSTEM_HEADERS")
    set(target zeroin_${folder})
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})

    # What the layers above reach through this one: the game's folders, never its parts of platform.
    set(reach ${folder})
    set(libraries "")
    foreach(layer IN LISTS arg_DEPENDS)
        get_property(known GLOBAL PROPERTY ZEROIN_LAYER_REACH_${layer} SET)
        if(NOT known)
            message(FATAL_ERROR "layer ${folder}: the layer ${layer} it depends on is not defined yet")
        endif()
        get_property(layer_reach GLOBAL PROPERTY ZEROIN_LAYER_REACH_${layer})
        list(APPEND reach ${layer_reach})
        list(APPEND libraries zeroin_${layer})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set_property(GLOBAL PROPERTY ZEROIN_LAYER_REACH_${folder} ${reach})
    # In the order defined, which DEPENDS keeps below-first, for the test that no layer links upwards.
    set_property(GLOBAL APPEND PROPERTY ZEROIN_LAYERS ${folder})

    set(checked_reach ${reach})
    foreach(part IN LISTS arg_PLATFORM)
        get_property(known GLOBAL PROPERTY ZEROIN_LAYER_REACH_platform/${part} SET)
        if(NOT known)
            message(FATAL_ERROR "layer ${folder}: platform has no part ${part} (or it is not defined yet)")
        endif()
        list(APPEND checked_reach platform/${part})
        list(APPEND libraries zeroin_platform_${part})
    endforeach()
    foreach(library IN LISTS arg_LINKS)
        get_property(offered GLOBAL PROPERTY ZEROIN_LIBRARY_HEADERS_${library})
        list(APPEND checked_reach ${offered})
    endforeach()
    target_link_libraries(${target} PUBLIC ${libraries} ${arg_LINKS})

    zeroin_check_includes(${target} ${folder} REACH ${checked_reach} SYSTEM_HEADERS ${arg_SYSTEM_HEADERS})
endfunction()
