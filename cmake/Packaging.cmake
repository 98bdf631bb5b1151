# SPDX-License-Identifier: MIT
# What an install holds, and its package (cpack in the build folder): -G DEB,
# xpklink_<version>_<arch>.deb, or in the Windows build -G ZIP. cpack reads this
# file again and runs only the part below: the maintainer, the signed changelog.
if(DEFINED CPACK_XPK_CHANGELOG)
    cmake_policy(VERSION 3.25)
    if(NOT CPACK_GENERATOR STREQUAL "DEB")
        return()
    endif()
    # The maintainer is DEBFULLNAME and DEBEMAIL where either is set, as for
    # dch, else XPK_PACKAGE_MAINTAINER. Blanks around a value go. A value that
    # could break a line, a field or the "Name <address>" form is refused.
    string(REGEX REPLACE "^ +| +$" "" name "$ENV{DEBFULLNAME}")
    string(REGEX REPLACE "^ +| +$" "" address "$ENV{DEBEMAIL}")
    set(from DEBFULLNAME DEBEMAIL)
    if("${name}${address}" STREQUAL "")
        set(from XPK_PACKAGE_MAINTAINER XPK_PACKAGE_MAINTAINER)
        if(CPACK_XPK_PACKAGE_MAINTAINER STREQUAL "")
            message(FATAL_ERROR "The Debian package needs a maintainer for its Maintainer field and "
                "changelog: set DEBFULLNAME and DEBEMAIL in the environment (as for dch), or "
                "configure with -DXPK_PACKAGE_MAINTAINER=\"Name <address>\".")
        elseif(NOT CPACK_XPK_PACKAGE_MAINTAINER MATCHES "^(.*[^ ]) +<([^<>]*)>$")
            message(FATAL_ERROR "XPK_PACKAGE_MAINTAINER must be \"Name <address>\".")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(address "${CMAKE_MATCH_2}")
    endif()
    set(c "[89ab][0-9a-f]")
    foreach(kind IN ITEMS name address)
        list(POP_FRONT from variable)
        set(value "${${kind}}")
        string(HEX "${value}" hex)
        string(REGEX REPLACE "\"[^\"]*\"" "" unquoted "${value}")
        if(value STREQUAL "")
            set(problem "is empty")
        elseif(NOT hex MATCHES "^([0-7][0-9a-f]|(c[2-9a-f]|d[0-9a-f])${c}|e0[ab][0-9a-f]${c}|e[1-9a-cef]${c}${c}|ed[89][0-9a-f]${c}|f0(9[0-9a-f]|[ab][0-9a-f])${c}${c}|f[1-3]${c}${c}${c}|f48[0-9a-f]${c}${c})*$")
            set(problem "holds bytes that are not UTF-8")
        elseif(hex MATCHES "^(..)*([01].|7f|c2[89].)")
            set(problem "holds a line break or another control character")
        elseif(unquoted MATCHES ",")
            set(problem "\"${value}\" holds a comma outside double quotes")
        elseif(kind STREQUAL "name" AND value MATCHES "[<>]")
            set(problem "\"${value}\" holds < or >, which only enclose the address")
        elseif(kind STREQUAL "address" AND NOT value MATCHES "^[^@ <>]+@[^@ <>]+$")
            set(problem "\"${value}\" must be a bare address with exactly one @, as jane@example.org")
        elseif(value MATCHES "@([^@]*[.])?(invalid|localhost|localdomain)$")
            set(problem "\"${value}\" is an address that reaches no one: give a real one")
        else()
            continue()
        endif()
        message(FATAL_ERROR "The package maintainer's ${kind} from ${variable} ${problem}; "
            "no package is made.")
    endforeach()
    # The Maintainer field, and the sign-off lines of CHANGELOG (@XPK_PACKAGE_MAINTAINER@).
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${name} <${address}>")
    set(XPK_PACKAGE_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
    configure_file("${CPACK_XPK_CHANGELOG}" "${CPACK_XPK_BUILD}/debian/changelog" @ONLY)
    execute_process(COMMAND gzip -9nf "${CPACK_XPK_BUILD}/debian/changelog" COMMAND_ERROR_IS_FATAL ANY)
    # lintian's override goes in where the program shows its word (stripping keeps it).
    file(STRINGS "${CPACK_XPK_BUILD}/xpklink" misspelt REGEX "(^|[^A-Za-z])mor([^A-Za-z]|$)")
    if(misspelt)
        list(APPEND CPACK_COMPONENTS_ALL lintian)
    endif()
    return()
endif()

set(XPK_PACKAGE_MAINTAINER "" CACHE STRING "\"Name <address>\", unless DEBFULLNAME or DEBEMAIL")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_XPK_PACKAGE_MAINTAINER "${XPK_PACKAGE_MAINTAINER}")
set(CPACK_XPK_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG)
set(CPACK_XPK_BUILD ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGE_VENDOR "The xpklink developers")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/description)

# The CMake package (cmake/xpklinkConfig.cmake), in the build tree too for
# -Dxpklink_DIR. Any 1.x suits a project written for 1.0, whatever its
# architecture; the version is in CMake's numbering (1.0 for 1.00).
include(CMakePackageConfigHelpers)
math(EXPR XPK_MINOR ${PROJECT_VERSION_MINOR})
write_basic_package_version_file(xpklinkConfigVersion.cmake
    VERSION ${PROJECT_VERSION_MAJOR}.${XPK_MINOR} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
configure_file(cmake/xpklinkConfig.cmake xpklinkConfig.cmake COPYONLY)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
if(WIN32)
    # The program at the top, the package in cmake/, where find_package looks.
    set(CMAKE_INSTALL_BINDIR .)
    set(package_dir cmake)
endif()
install(TARGETS xpklink EXPORT xpklink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
export(EXPORT xpklink NAMESPACE xpklink:: FILE xpklinkTargets.cmake)
install(EXPORT xpklink NAMESPACE xpklink:: FILE xpklinkTargets.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/xpklinkConfig.cmake
    ${PROJECT_BINARY_DIR}/xpklinkConfigVersion.cmake DESTINATION ${package_dir})

if(WIN32)
    # xpklink.exe's version information, as Explorer shows it, and manifest,
    # compiled on their own: windres takes none of the compiler's warning flags.
    enable_language(RC)
    set(out ${PROJECT_BINARY_DIR}/windows)
    set(XPK_FILE_DESCRIPTION "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility")
    file(STRINGS LICENSE XPK_COPYRIGHT REGEX "^Copyright \\(c\\) ")
    string(REPLACE "Copyright (c) " "" XPK_COPYRIGHT "${XPK_COPYRIGHT}")
    set(XPK_MANIFEST ${out}/xpklink.manifest)
    configure_file(packaging/windows/xpklink.manifest ${XPK_MANIFEST} @ONLY)
    configure_file(packaging/windows/xpklink.rc.in ${out}/xpklink.rc @ONLY)
    add_library(xpklink_resources OBJECT ${out}/xpklink.rc)
    set_source_files_properties(${out}/xpklink.rc PROPERTIES OBJECT_DEPENDS ${XPK_MANIFEST})
    # Not C++: the tools that read compile_commands.json have nothing to do there.
    set_target_properties(xpklink_resources PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
    target_link_libraries(xpklink PRIVATE xpklink_resources)
    # The texts, plain ASCII in CR LF lines, with one block of usage and options.
    file(READ packaging/windows/usage.txt XPK_WINDOWS_USAGE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/windows/usage.txt)
    # configure_file gives CR LF to its template's lines, not to those of a value.
    string(REPLACE "\n" "\r\n" XPK_WINDOWS_USAGE "${XPK_WINDOWS_USAGE}")
    configure_file(packaging/windows/README.txt.in ${out}/README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(packaging/windows/xpklink.txt.in ${out}/xpklink.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(LICENSE ${out}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${out}/README.txt ${out}/LICENSE.txt ${out}/xpklink.txt DESTINATION .)
    install(FILES examples/CALENDAR.BIN examples/CALENDAR.CPY DESTINATION examples)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
    # The manual page compressed, as man expects it; the README with its picture;
    # the licence. A stripped install (cpack strips) drops the compilers' notes too.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/xpklink\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
    set(manual ${PROJECT_BINARY_DIR}/ui/xpklink.1)
    add_custom_command(OUTPUT ${manual}.gz COMMAND gzip -9nkf ${manual} DEPENDS ${manual})
    add_custom_target(xpklink_manual_page ALL DEPENDS ${manual}.gz)
    install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES docs/form-after-generation.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
    # Only in the Debian package: the licence as its copyright file, the signed
    # changelog, and lintian's override for a word it reads in some builds' code.
    install(FILES cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES cmake/debian/lintian-overrides RENAME xpklink COMPONENT lintian EXCLUDE_FROM_ALL
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()
include(CPack)
