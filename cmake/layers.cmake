# SPDX-License-Identifier: MIT
# The layers of the program and the arrows allowed between them.
#
# Sources include one another from the top of the tree ("engine/...",
# "platform/files/..."), but no target sees the whole tree: each library offers
# its own folder through an include root of its own in the build tree, and a
# target sees a folder only when it links the library that offers it. An
# include across an arrow the design forbids then fails to compile, and
# xpk_check_layers() refuses at configure time a link that would open one.

set(XPK_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# xpk_offer_headers(<target> <folder>): <folder> (relative to the top of the
# tree) is seen as "<folder>/..." by <target> and by whatever links it.
function(xpk_offer_headers target folder)
    set(root ${XPK_INCLUDE_ROOTS}/${target})
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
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

# What each layer's own libraries may link from the project. A folder not
# named here (the program, tests, benchmarks) is not checked.
set(XPK_LAYER_platform/core "")
set(XPK_LAYER_platform/files xpk_core)
set(XPK_LAYER_platform/screen xpk_core xpk_files)
set(XPK_LAYER_platform/terminal xpk_core xpk_files xpk_screen)
set(XPK_LAYER_engine xpk_core xpk_files)
set(XPK_CURSES_LAYERS platform/core platform/files platform/screen engine)

function(xpk_check_layers)
    foreach(folder platform/core platform/files platform/screen platform/terminal engine)
        get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "LIBRARY$")
                continue()
            endif()
            get_target_property(links ${target} LINK_LIBRARIES)
            if(type STREQUAL "INTERFACE_LIBRARY" OR NOT links)
                get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            endif()
            if(NOT links)
                continue()
            endif()
            foreach(link IN LISTS links)
                string(TOLOWER "${link}" lower)
                if(lower MATCHES "curses" AND folder IN_LIST XPK_CURSES_LAYERS)
                    message(FATAL_ERROR "${target} (${folder}) links ${link}: this layer knows no curses")
                endif()
                if(NOT link MATCHES "^xpk_" OR NOT TARGET ${link})
                    continue()
                endif()
                get_target_property(link_dir ${link} SOURCE_DIR)
                if(link_dir STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
                    continue()
                endif()
                if(NOT link IN_LIST XPK_LAYER_${folder})
                    message(FATAL_ERROR "${target} (${folder}) links ${link}: "
                        "${folder} may link only: ${XPK_LAYER_${folder}}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()
