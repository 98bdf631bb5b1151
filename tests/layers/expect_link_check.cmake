# SPDX-License-Identifier: MIT
# Configures a small project of the five layers with cmake/layers.cmake, each
# layer one library with its xpk:: alias and the links it may have, adds one
# CODE to one layer's CMakeLists.txt, and checks that the configure-time
# checks accept or refuse it.
#   cmake -DSOURCE=<top of the tree> -DWORK=<folder> -DCXX=<compiler>
#         -DGENERATOR=<generator> -DIN=<layer folder> "-DCODE=<CMake code>"
#         "-DEXPECT=accepted|<regex of the refusal>" -P expect_link_check.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK OR NOT SOURCE OR NOT IN)
    message(FATAL_ERROR "SOURCE, WORK and IN are needed")
endif()
file(REMOVE_RECURSE ${WORK})

# folder, library, alias and the links each layer has in the tree.
set(layers
    "platform/core|xpk_core|xpk::core|"
    "platform/files|xpk_files|xpk::files|PUBLIC xpk::core"
    "platform/screen|xpk_screen|xpk::screen|PUBLIC xpk::core PRIVATE xpk::files"
    "platform/terminal|xpk_curses|xpk::terminal|PUBLIC xpk::screen PRIVATE PkgConfig::NCURSESW"
    "engine|xpk_engine|xpk::engine|PUBLIC xpk::files xpk::core")
set(folders "")
foreach(layer IN LISTS layers)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 0 folder)
    list(GET parts 1 library)
    list(GET parts 2 alias)
    list(GET parts 3 links)
    set(text "add_library(${library} STATIC layer.cpp)\nadd_library(${alias} ALIAS ${library})\n")
    string(APPEND text "target_link_libraries(${library} PRIVATE xpk::warnings)\n")
    if(links)
        string(APPEND text "target_link_libraries(${library} ${links})\n")
    endif()
    if(folder STREQUAL IN)
        string(APPEND text "${CODE}\n")
    endif()
    file(WRITE ${WORK}/${folder}/CMakeLists.txt "${text}")
    file(WRITE ${WORK}/${folder}/layer.cpp "int ${library}_probe() { return 0; }\n")
    list(APPEND folders ${folder})
endforeach()
if(NOT IN IN_LIST folders)
    message(FATAL_ERROR "no layer folder ${IN}")
endif()

list(JOIN folders " " subdirectories)
file(WRITE ${WORK}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layer_fixture LANGUAGES CXX)
include(${SOURCE}/cmake/build_options.cmake)
include(${SOURCE}/cmake/layers.cmake)
add_library(PkgConfig::NCURSESW INTERFACE IMPORTED)
foreach(folder ${subdirectories})
    add_subdirectory(\${folder})
endforeach()
xpk_check_layers()
xpk_check_warnings()
")

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build -G ${GENERATOR}
            -DCMAKE_CXX_COMPILER=${CXX}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "accepted")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${CODE} in ${IN} was refused:\n${out}")
    endif()
else()
    if(rc EQUAL 0)
        message(FATAL_ERROR "${CODE} in ${IN} was accepted")
    endif()
    # CMake breaks long messages into lines.
    string(REGEX REPLACE "[ \n]+" " " flat "${out}")
    if(NOT flat MATCHES "${EXPECT}")
        message(FATAL_ERROR "refused, but not with \"${EXPECT}\":\n${out}")
    endif()
endif()
message(STATUS "${EXPECT} as it should be: ${CODE}")
file(REMOVE_RECURSE ${WORK})
