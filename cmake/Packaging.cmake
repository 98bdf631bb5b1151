# SPDX-License-Identifier: MIT
# A Debian package of the program, its manual page and its documentation:
#   cpack -G DEB        (from the build folder)
# gives xpklink_<version>_<arch>.deb. Its Depends are computed by
# dpkg-shlibdeps from the libraries the program links.

set(XPK_PACKAGE_MAINTAINER "The xpklink developers <xpklink@invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The xpklink developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${XPK_PACKAGE_MAINTAINER}")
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

include(CPack)
