# SPDX-License-Identifier: MIT
# A Debian package of the program, its manual page and its documentation:
#   cpack -G DEB        (from the build folder)
# gives xpklink_<version>_<arch>.deb. Its Depends are computed by
# dpkg-shlibdeps from the libraries the program links.

# The maintainer is decided when the package is made, as Debian's own tools
# do it: DEBFULLNAME and DEBEMAIL from the environment, else this setting;
# without either the package is not made (cmake/debian/package.cmake).
set(XPK_PACKAGE_MAINTAINER "" CACHE STRING
    "\"Name <address>\": the Debian package's Maintainer and changelog sign-off where DEBFULLNAME and DEBEMAIL are not set")

# What every install gets, into any prefix: the program and the manual page
# (ui/), the README with the picture it shows and the licence, and the CMake
# package.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/form-after-generation.svg DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The Debian package carries the licence once, as its copyright file.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
include(${CMAKE_CURRENT_LIST_DIR}/CMakePackage.cmake)

# What only the Debian package holds (the component debian, which a plain
# install leaves out): the licence in the machine-readable copyright format,
# made from LICENSE; the changes, signed off by the maintainer and
# compressed; lintian's overrides.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(XPK_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" text)
# Each line indented by one blank; an empty line is written " .".
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n" "\n " text "${text}")
set(XPK_LICENSE_TEXT " ${text}")
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
# changelog.gz is written by cpack, which knows the maintainer.
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# The override is for a misspelling that lintian reads in the machine code
# of some builds only (see the file): it goes in where the stripped program
# shows that word, so that no build ships an unused one.
install(CODE "
    file(STRINGS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:xpklink>\"
        misspelt REGEX \"(^|[^A-Za-z])mor([^A-Za-z]|$)\")
    if(misspelt)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
            TYPE FILE RENAME ${PROJECT_NAME}
            FILES [[${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides]])
    endif()" COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package of the default component (the program, the manual page, the
# README, the CMake package) and the debian one, in that order: the latter
# looks at the program installed before it.
if(NOT WIN32)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/package.cmake)
set(CPACK_XPK_PACKAGE_MAINTAINER "${XPK_PACKAGE_MAINTAINER}")
set(CPACK_XPK_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG)
set(CPACK_XPK_DEBIAN_DIR ${debian_dir})
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The xpklink developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it as the first line.
set(CPACK_PACKAGE_DESCRIPTION
    "For developers who move applications from version 2.1 to version 3.0 of the
Quorlin 4GL: xpklink reads the routine table of an XPK binary, looks up the
return type of each function in the 2.1 prototype file and writes the 3.0
interface source module that reaches the binary through the glue library
XPKLINK. It runs on one 80x25 colour form in the terminal, or without a
screen from scripts and build systems: xpklink BINARY PROTOTYPES MODULE.")


# On Windows a ZIP instead, for the user to unpack anywhere:
# cmake/WindowsPackage.cmake.
if(WIN32)
    include(cmake/WindowsPackage.cmake)
endif()

include(CPack)
