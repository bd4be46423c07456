# One static library per folder of the game's own code, with the layers it may use declared once.
#
#   zeroin_layer(<folder> SOURCES <file>... [DEPENDS <layer>...] [CONTRACTS <header>...]
#                [WITHOUT_PLATFORM LINKS <library>...])
#
# makes zeroin_<folder>, linked PUBLIC to the libraries of the DEPENDS layers and to platform (or, with
# WITHOUT_PLATFORM, to the LINKS libraries only, for code that programs without the engine share), and
# checks before every build of it that its files include only their own folder, the folders the DEPENDS
# layers reach, the exact CONTRACTS headers of other layers, and no third-party header: an include
# against the layer graph fails the build, naming the file and the line.
set(ZEROIN_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)
set_property(GLOBAL PROPERTY ZEROIN_LAYER_REACH_platform platform)

function(zeroin_layer folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WITHOUT_PLATFORM" "" "SOURCES;DEPENDS;CONTRACTS;LINKS")
    set(target zeroin_${folder})
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})

    if(arg_WITHOUT_PLATFORM)
        set(reach ${folder})
        set(libraries ${arg_LINKS})
    else()
        set(reach ${folder} platform)
        set(libraries zeroin_platform ${arg_LINKS})
    endif()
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
    target_link_libraries(${target} PUBLIC ${libraries})

    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
    # Lists travel as comma-separated words: a semicolon would split the command's arguments.
    string(REPLACE ";" "," reach_words "${reach}")
    string(REPLACE ";" "," contract_words "${arg_CONTRACTS}")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DLAYER=${folder} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR}
                -DROOT=${CMAKE_SOURCE_DIR} -DREACH=${reach_words} -DCONTRACTS=${contract_words}
                -P ${ZEROIN_LAYER_CHECK}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files} ${ZEROIN_LAYER_CHECK}
        COMMENT "Checking the includes of the ${folder} layer"
        VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
endfunction()
