# SPDX-License-Identifier: MIT
# The layers of the program and the arrows allowed between them.
#
# Sources include one another from the top of the tree ("engine/...",
# "platform/files/..."), but no target sees the whole tree: each library offers
# the headers of its own folder through an include root of its own in the
# build tree, and a target sees them only when it links the library that
# offers them. An include across an arrow not listed below then fails to
# compile, and xpk_check_layers() refuses at configure time a link that would
# open one.

set(XPK_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# xpk_offer_headers(<target> <folder>): the headers of <folder> (relative to
# the top of the tree) and of its subfolders are seen as "<folder>/..." by
# <target> and by whatever links it; those under a tests/, bench/, fuzz/ or
# demo/ folder are not: a test offers its own folder to itself. A target may
# offer several folders. EXCEPT names subfolders (relative to <folder>) that
# another target offers. The root holds one link per header, made afresh at
# each configure, and a header added or removed configures again.
function(xpk_offer_headers target folder)
    cmake_parse_arguments(PARSE_ARGV 2 offer "" "" "EXCEPT")
    set(root ${XPK_INCLUDE_ROOTS}/${target})
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    # Emptied at the first folder a target offers in this configure.
    get_property(made GLOBAL PROPERTY XPK_ROOT_MADE_${target})
    if(NOT made)
        file(REMOVE_RECURSE ${root})
        file(MAKE_DIRECTORY ${root})
        set_property(GLOBAL PROPERTY XPK_ROOT_MADE_${target} TRUE)
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.hpp ${source}/*.h)
    foreach(header IN LISTS headers)
        if(header MATCHES "(^|/)(tests|bench|fuzz|demo)/")
            continue()
        endif()
        set(excepted FALSE)
        foreach(sub IN LISTS offer_EXCEPT)
            string(FIND "${header}" "${sub}/" at)
            if(at EQUAL 0)
                set(excepted TRUE)
            endif()
        endforeach()
        if(excepted)
            continue()
        endif()
        get_filename_component(parent ${root}/${folder}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# Headers of curses that stop the compile where they are included: the layers
# below the terminal know no curses even though the system headers are there.
set(XPK_NO_CURSES ${CMAKE_BINARY_DIR}/include_roots/no_curses)
foreach(header curses.h ncurses.h term.h ncursesw/curses.h ncursesw/ncurses.h ncursesw/term.h)
    file(CONFIGURE OUTPUT ${XPK_NO_CURSES}/${header} CONTENT
        "#error \"curses is used only by platform/terminal: this layer knows no curses\"\n")
endforeach()

# xpk_forbid_curses(<target>...): <curses.h> and its kin fail in <target>.
function(xpk_forbid_curses)
    foreach(target IN LISTS ARGN)
        target_include_directories(${target} BEFORE PRIVATE ${XPK_NO_CURSES})
    endforeach()
endfunction()

# The system's file calls, refused where a layer's own files include them:
# such a layer opens, reads and writes files only through platform/files.
# The standard library's own headers include <unistd.h> deep down; only an
# include from the layer's sources, or from a header they include, is
# refused.
set(XPK_NO_SYSTEM_FILES ${CMAKE_BINARY_DIR}/include_roots/no_system_files)
foreach(header fcntl.h unistd.h)
    file(CONFIGURE OUTPUT ${XPK_NO_SYSTEM_FILES}/${header} CONTENT
        "#if __INCLUDE_LEVEL__ <= 2
#error \"<${header}> is for platform/files: this layer works on files only through it\"
#endif
#include_next <${header}>
")
endforeach()

# xpk_forbid_system_files(<target>...): <fcntl.h> and <unistd.h> fail where
# the sources of <target> include them.
function(xpk_forbid_system_files)
    foreach(target IN LISTS ARGN)
        target_include_directories(${target} BEFORE PRIVATE ${XPK_NO_SYSTEM_FILES})
    endforeach()
endfunction()

# What each layer's own libraries may link from the project, by the names of
# the libraries (xpk::core is xpk_core). A folder not named here (the
# program, tests, benchmarks) is not checked. xpk_warnings, the build
# options of every target (cmake/build_options.cmake), is no layer.
set(XPK_LAYER_platform/core "")
set(XPK_LAYER_platform/files xpk_core)
set(XPK_LAYER_platform/screen xpk_core xpk_files)
set(XPK_LAYER_platform/terminal xpk_core xpk_files xpk_screen)
set(XPK_LAYER_engine xpk_core xpk_files)
set(XPK_CURSES_LAYERS platform/core platform/files platform/screen engine)
set(XPK_EVERY_LAYER xpk_warnings)

function(xpk_check_layers)
    foreach(folder platform/core platform/files platform/screen platform/terminal engine)
        get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "LIBRARY$")
                continue()
            endif()
            # What it links itself and what it hands on: an INTERFACE link
            # is in the second list only, a PRIVATE one of a static library
            # there as $<LINK_ONLY:...>.
            set(links "")
            foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
                get_target_property(found ${target} ${property})
                if(found)
                    list(APPEND links ${found})
                endif()
            endforeach()
            list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
            list(REMOVE_DUPLICATES links)
            foreach(link IN LISTS links)
                set(library ${link})
                if(TARGET ${link})
                    get_target_property(aliased ${link} ALIASED_TARGET)
                    if(aliased)
                        set(library ${aliased})
                    endif()
                endif()
                string(TOLOWER "${link} ${library}" lower)
                if(lower MATCHES "curses" AND folder IN_LIST XPK_CURSES_LAYERS)
                    message(FATAL_ERROR "${target} (${folder}) links ${link}: this layer knows no curses")
                endif()
                if(NOT TARGET ${library} OR library IN_LIST XPK_EVERY_LAYER)
                    continue()
                endif()
                get_target_property(imported ${library} IMPORTED)
                if(imported)
                    continue()
                endif()
                get_target_property(link_dir ${library} SOURCE_DIR)
                if(link_dir STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
                    continue()
                endif()
                if(NOT library IN_LIST XPK_LAYER_${folder})
                    message(FATAL_ERROR "${target} (${folder}) links ${link}: "
                        "${folder} may link only: ${XPK_LAYER_${folder}}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()
