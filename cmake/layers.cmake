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
