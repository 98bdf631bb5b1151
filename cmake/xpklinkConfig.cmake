# SPDX-License-Identifier: MIT
# xpklink's CMake package:
#
#   find_package(xpklink 1.0 REQUIRED)
#   xpklink_add_module(OUTPUT CALENDAR.QRN
#                      BINARY CALENDAR.BIN PROTOTYPES CALENDAR.CPY)
#   add_custom_target(calendar_interface ALL DEPENDS CALENDAR.QRN)
#
# gives
#   xpklink::xpklink      the program, an imported executable
#   xpklink_add_module()  a rule that writes an interface source module
#
# xpklink_add_module(OUTPUT <module> BINARY <binary> PROTOTYPES <prototypes>
#                    [LOAD_NAME <name>] [NO_SWAP])
#   adds the custom command that writes <module> from the XPK binary and its
#   prototype file, and writes it again whenever either of them or the
#   program itself changes (an upgraded xpklink). A relative OUTPUT is in
#   the current build folder, a relative BINARY or PROTOTYPES in the
#   current source folder, as add_custom_command has them. LOAD_NAME is
#   the name by which the Quorlin 3.0 program loads the binary, which the
#   module carries (at most 64 characters); it defaults to the binary's
#   file name, so that the module carries no path of the build. NO_SWAP
#   clears "Allow BIN Code To Swap". The absolute path of the module is
#   left in the variable named by OUTPUT_VARIABLE, where one is given.

if(CMAKE_VERSION VERSION_LESS 3.20)
    set(xpklink_FOUND FALSE)
    set(xpklink_NOT_FOUND_MESSAGE "xpklink's CMake package needs CMake 3.20 or newer")
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/xpklinkTargets.cmake)

function(xpklink_add_module)
    cmake_parse_arguments(PARSE_ARGV 0 arg "NO_SWAP" "OUTPUT;BINARY;PROTOTYPES;LOAD_NAME;OUTPUT_VARIABLE" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "xpklink_add_module: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    foreach(required IN ITEMS OUTPUT BINARY PROTOTYPES)
        if(NOT DEFINED arg_${required} OR arg_${required} STREQUAL "")
            message(FATAL_ERROR "xpklink_add_module: ${required} <file> is required")
        endif()
    endforeach()
    if("LOAD_NAME" IN_LIST arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "xpklink_add_module: LOAD_NAME needs a name")
    endif()

    cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE
        OUTPUT_VARIABLE output)
    cmake_path(ABSOLUTE_PATH arg_BINARY BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
        OUTPUT_VARIABLE binary)
    cmake_path(ABSOLUTE_PATH arg_PROTOTYPES BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
        OUTPUT_VARIABLE prototypes)
    if(DEFINED arg_LOAD_NAME)
        set(load_name "${arg_LOAD_NAME}")
    else()
        cmake_path(GET binary FILENAME load_name)
    endif()
    set(options "")
    if(arg_NO_SWAP)
        list(APPEND options --no-swap)
    endif()
    cmake_path(GET output PARENT_PATH output_dir)
    cmake_path(GET output FILENAME output_name)

    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND xpklink::xpklink ${options} --load-name ${load_name} -- ${binary} ${prototypes} ${output}
        DEPENDS ${binary} ${prototypes} $<TARGET_FILE:xpklink::xpklink>
        COMMENT "Writing the interface module ${output_name}"
        VERBATIM)
    if(DEFINED arg_OUTPUT_VARIABLE)
        set(${arg_OUTPUT_VARIABLE} ${output} PARENT_SCOPE)
    endif()
endfunction()
