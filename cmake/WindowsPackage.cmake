# SPDX-License-Identifier: MIT
# What a Windows user gets: xpklink.exe with its version information and
# manifest, and the ZIP
#   cpack -G ZIP        (from the build folder)
# xpklink-<version>-win64.zip, one folder xpklink-<version>-win64: the
# program, which needs no DLL beside it, the README and the manual written
# for Windows, the licence, the examples and the CMake package. Included by
# cmake/Packaging.cmake, which has set the package's vendor and
# XPK_COPYRIGHT.

# The version information that Explorer shows, and the manifest, as the
# program's resources. They are compiled on their own, without the
# compiler's warning flags, which windres does not take.
enable_language(RC)
set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
math(EXPR minor "${PROJECT_VERSION_MINOR} + 0")
set(XPK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${minor},0,0")
set(XPK_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${minor}.0.0")
set(XPK_FILE_DESCRIPTION "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility")
set(XPK_MANIFEST ${PROJECT_BINARY_DIR}/windows/xpklink.manifest)
configure_file(${windows_dir}/xpklink.manifest ${XPK_MANIFEST} @ONLY)
configure_file(${windows_dir}/xpklink.rc.in ${PROJECT_BINARY_DIR}/windows/xpklink.rc @ONLY)
add_library(xpklink_resources OBJECT ${PROJECT_BINARY_DIR}/windows/xpklink.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/xpklink.rc PROPERTIES
    OBJECT_DEPENDS ${XPK_MANIFEST})
# Not C++: the tools that read compile_commands.json have nothing to do there.
set_target_properties(xpklink_resources PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
target_link_libraries(xpklink PRIVATE xpklink_resources)

# The texts for Windows' own tools: plain ASCII with CR LF line ends. The
# usage and the options are one block, the same in the README and the
# manual.
set(text_dir ${PROJECT_BINARY_DIR}/windows_text)
file(READ ${windows_dir}/usage.txt XPK_WINDOWS_USAGE)
# configure_file gives CR LF to its template's lines, not to those of a value.
string(REPLACE "\n" "\r\n" XPK_WINDOWS_USAGE "${XPK_WINDOWS_USAGE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_dir}/usage.txt)
foreach(text README.txt xpklink.txt)
    configure_file(${windows_dir}/${text}.in ${text_dir}/${text} @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${text_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS xpklink EXPORT xpklink_windows RUNTIME DESTINATION . COMPONENT windows)
# The CMake package beside the program, where find_package looks on Windows
# for a prefix in CMAKE_PREFIX_PATH (<prefix>/cmake): xpklink::xpklink is the
# xpklink.exe of the unpacked folder.
install(EXPORT xpklink_windows NAMESPACE xpklink:: FILE xpklinkTargets.cmake
    DESTINATION cmake COMPONENT windows)
install(FILES ${PROJECT_BINARY_DIR}/xpklinkConfig.cmake ${PROJECT_BINARY_DIR}/xpklinkConfigVersion.cmake
    DESTINATION cmake COMPONENT windows)
install(FILES ${text_dir}/README.txt ${text_dir}/LICENSE.txt ${text_dir}/xpklink.txt
    DESTINATION . COMPONENT windows)
install(FILES ${PROJECT_SOURCE_DIR}/examples/CALENDAR.BIN ${PROJECT_SOURCE_DIR}/examples/CALENDAR.CPY
    DESTINATION examples COMPONENT windows)
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
