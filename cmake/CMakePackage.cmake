# SPDX-License-Identifier: MIT
# The CMake package: find_package(xpklink) gives the imported program
# xpklink::xpklink and xpklink_add_module() (cmake/xpklinkConfig.cmake).
# Installed under lib/cmake/xpklink of the prefix, where find_package looks;
# the build tree holds one too, for -Dxpklink_DIR=<this build folder>.
include(CMakePackageConfigHelpers)
set(XPK_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
# Any 1.x program writes the modules of a project written for 1.0. A
# program suits a build of any architecture. The package's version is in
# CMake's numbering (1.0 for 1.00, 1.1 for 1.01), as find_package compares.
math(EXPR XPK_CMAKE_MINOR ${PROJECT_VERSION_MINOR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/xpklinkConfigVersion.cmake
    VERSION ${PROJECT_VERSION_MAJOR}.${XPK_CMAKE_MINOR} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
configure_file(${CMAKE_CURRENT_LIST_DIR}/xpklinkConfig.cmake
    ${PROJECT_BINARY_DIR}/xpklinkConfig.cmake COPYONLY)
export(EXPORT xpklink NAMESPACE xpklink:: FILE ${PROJECT_BINARY_DIR}/xpklinkTargets.cmake)
install(EXPORT xpklink NAMESPACE xpklink:: FILE xpklinkTargets.cmake
    DESTINATION ${XPK_CMAKE_PACKAGE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/xpklinkConfig.cmake ${PROJECT_BINARY_DIR}/xpklinkConfigVersion.cmake
    DESTINATION ${XPK_CMAKE_PACKAGE_DIR})
