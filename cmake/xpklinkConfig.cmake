# SPDX-License-Identifier: MIT
#[=======================================================================[.rst:
xpklink
-------

Finds xpklink, the program that writes Quorlin 3.0 interface source modules
for Quorlin 2.1 XPK binaries, and adds rules that run it:
``find_package(xpklink 1.0 REQUIRED)``. The package has no components: a
required one fails, an optional one is not found.

Result variables and imported target
^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^

``xpklink_FOUND``
  True when the program was found.
``xpklink_VERSION``
  The program's version in CMake's numbering: 1.0 for the program that
  shows 1.00, 1.1 for 1.01. Any 1.x program suits a project asking for 1.0.
``xpklink_EXECUTABLE``
  The program's full path.
``xpklink::xpklink``
  The program, an imported executable whose ``VERSION`` is ``xpklink_VERSION``.

.. command:: xpklink_add_module

  Adds the rule that writes one interface source module::

    xpklink_add_module(OUTPUT <module> BINARY <binary> PROTOTYPES <prototypes>
                       [LOAD_NAME <name>] [NO_SWAP] [OUTPUT_VARIABLE <var>])

  ``OUTPUT <module>``
    The module to write (required). A relative path is in the current build
    folder; the module's folder is made when missing.
  ``BINARY <binary>``
    The XPK binary (required). A relative path is in the current source
    folder, as for ``PROTOTYPES``.
  ``PROTOTYPES <prototypes>``
    The binary's prototype file (required).
  ``LOAD_NAME <name>``
    The name by which the Quorlin 3.0 program loads the binary, which the
    module carries (``--load-name``). Default: the binary's file name, so
    that the module carries no path of the build. At most 64 characters, no
    control character, and no blank or ``' " ( ) , !`` in its base name
    (the file name's first 8 characters before the extension).
  ``NO_SWAP``
    Clears "Allow BIN Code To Swap" (``--no-swap``). Default: set.
  ``OUTPUT_VARIABLE <var>``
    Receives the module's absolute path. Default: none is set.

  The module is written again whenever the binary, the prototype file or
  the program changes, and whenever the program's version differs from the
  one that wrote it, whatever the files' times say (an upgraded xpklink
  rewrites every module). Each build asks the program for its version.
  Arguments are checked when the function is called.
#]=======================================================================]
# cmake -DXPKLINK_PROGRAM=<program> -DXPKLINK_VERSION_STAMP=<file> -P <this file>
# writes what the program says of its version to the build's stamp file, and
# only when that differs: the modules that depend on it are written again then.
if(DEFINED XPKLINK_VERSION_STAMP)
    execute_process(COMMAND ${XPKLINK_PROGRAM} --version OUTPUT_VARIABLE version
        COMMAND_ERROR_IS_FATAL ANY)
    file(CONFIGURE OUTPUT ${XPKLINK_VERSION_STAMP} CONTENT "${version}" @ONLY)
    return()
endif()

set(xpklink_FOUND FALSE)
if(CMAKE_VERSION VERSION_LESS 3.20)
    set(xpklink_NOT_FOUND_MESSAGE "xpklink's CMake package needs CMake 3.20 or newer")
    return()
endif()
foreach(component IN LISTS xpklink_FIND_COMPONENTS)
    set(xpklink_${component}_FOUND FALSE)
    if(xpklink_FIND_REQUIRED_${component})
        set(xpklink_NOT_FOUND_MESSAGE "xpklink has no component ${component}: it has none")
        return()
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/xpklinkTargets.cmake)
get_target_property(xpklink_EXECUTABLE xpklink::xpklink LOCATION)
if(NOT EXISTS ${xpklink_EXECUTABLE})
    string(CONCAT xpklink_NOT_FOUND_MESSAGE "the program ${xpklink_EXECUTABLE} has not been "
        "built yet: build it first (cmake --build ${CMAKE_CURRENT_LIST_DIR} --target xpklink)")
    return()
endif()
set_target_properties(xpklink::xpklink PROPERTIES VERSION ${xpklink_VERSION})
set(xpklink_FOUND TRUE)

# Fails, naming <argument>, unless the program takes <name> for --load-name. In
# hexadecimal, a UTF-8 character is a byte not 80 to bf and those after it. The
# base name: without a drive, folders and extension, its first 8 characters.
function(xpklink_check_load_name name argument)
    string(REGEX REPLACE "^..?:" "" base "${name}")
    string(REGEX REPLACE "^.*[\\/]" "" base "${base}")
    string(REGEX REPLACE "^(.*)\\.([^.].*)?$" "\\1" base "${base}")
    foreach(part IN ITEMS name base)
        string(HEX "${${part}}" ${part}_hex)
        string(REGEX MATCHALL ".." ${part}_characters "${${part}_hex}")
        list(FILTER ${part}_characters EXCLUDE REGEX "^[89ab]")
    endforeach()
    list(LENGTH name_characters length)
    list(SUBLIST base_characters 0 8 base_characters)
    list(FILTER base_characters INCLUDE REGEX "^2[012789c]$")
    if(name_hex MATCHES "^(..)*([01].|7f|c2[89].)")
        set(refusal "holds a control character")
    elseif(length GREATER 64)
        set(refusal "is longer than 64 characters")
    elseif(base_characters)
        set(refusal "holds a blank or one of ' \" ( ) , ! in its base name")
    else()
        return()
    endif()
    message(FATAL_ERROR "xpklink_add_module: ${argument}: the load name \"${name}\" ${refusal}")
endfunction()

function(xpklink_add_module)
    set(keywords OUTPUT BINARY PROTOTYPES LOAD_NAME OUTPUT_VARIABLE)
    cmake_parse_arguments(PARSE_ARGV 0 arg "NO_SWAP" "${keywords}" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "xpklink_add_module: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    foreach(required IN ITEMS OUTPUT BINARY PROTOTYPES)
        if(NOT DEFINED arg_${required} OR arg_${required} STREQUAL "")
            message(FATAL_ERROR "xpklink_add_module: ${required} <file> is required")
        endif()
    endforeach()
    # Read as given: before CMake 3.31 an empty value leaves no trace in
    # cmake_parse_arguments' variables.
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        math(EXPR next "${i} + 1")
        if("${ARGV${i}}" IN_LIST keywords AND (next EQUAL ARGC OR "${ARGV${next}}" STREQUAL ""
                OR ARGV${i} IN_LIST arg_KEYWORDS_MISSING_VALUES))
            message(FATAL_ERROR "xpklink_add_module: ${ARGV${i}} is given no value")
        endif()
    endforeach()
    get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
    get_filename_component(binary "${arg_BINARY}" ABSOLUTE)
    get_filename_component(prototypes "${arg_PROTOTYPES}" ABSOLUTE)
    get_filename_component(output_dir "${output}" DIRECTORY)
    get_filename_component(output_name "${output}" NAME)
    if(DEFINED arg_LOAD_NAME)
        xpklink_check_load_name("${arg_LOAD_NAME}" LOAD_NAME)
        set(load_name "${arg_LOAD_NAME}")
    else()
        get_filename_component(load_name "${binary}" NAME)
        xpklink_check_load_name("${load_name}" "BINARY (its file name, without LOAD_NAME)")
    endif()
    # One version stamp for the build, checked at every build (see the top of this file).
    set(stamp ${CMAKE_BINARY_DIR}/CMakeFiles/xpklink-version.txt)
    if(NOT TARGET xpklink_version)
        add_custom_target(xpklink_version COMMAND ${CMAKE_COMMAND} -DXPKLINK_VERSION_STAMP=${stamp}
            -DXPKLINK_PROGRAM=$<TARGET_FILE:xpklink::xpklink> -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
            BYPRODUCTS ${stamp} COMMENT "Asking xpklink for its version" VERBATIM)
    endif()
    add_custom_command(OUTPUT ${output} COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND xpklink::xpklink $<$<BOOL:${arg_NO_SWAP}>:--no-swap> --load-name ${load_name}
            -- ${binary} ${prototypes} ${output}
        DEPENDS ${binary} ${prototypes} $<TARGET_FILE:xpklink::xpklink> ${stamp} xpklink_version
        COMMENT "Writing the interface module ${output_name}" VERBATIM COMMAND_EXPAND_LISTS)
    if(DEFINED arg_OUTPUT_VARIABLE)
        set(${arg_OUTPUT_VARIABLE} ${output} PARENT_SCOPE)
    endif()
endfunction()
