# SPDX-License-Identifier: MIT
# What a Windows user gets: xpklink.exe with its version information and
# manifest, and the ZIP
#   cpack -G ZIP        (from the build folder)
# xpklink-<version>-win64.zip: the program, which needs no DLL beside it, the
# README for Windows, the licence and the manual as Windows text files, the
# examples and the CMake package. Included by cmake/Packaging.cmake, which has set the
# package's vendor and XPK_COPYRIGHT.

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

# The texts: CR LF line ends; the manual rendered in Windows' terms.
set(text_dir ${PROJECT_BINARY_DIR}/windows_text)
configure_file(${windows_dir}/README.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY)
find_program(XPK_MANDOC mandoc REQUIRED)
add_custom_command(OUTPUT ${text_dir}/xpklink.txt ${text_dir}/README.txt ${text_dir}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${text_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/ui/xpklink.1 -DOUT=${text_dir}/xpklink.1
            -P ${PROJECT_SOURCE_DIR}/cmake/ManualForWindows.cmake
    COMMAND ${XPK_MANDOC} -T utf8 -O width=78 ${text_dir}/xpklink.1 > ${text_dir}/xpklink.man
    COMMAND ${CMAKE_COMMAND} -DIN=${text_dir}/xpklink.man -DOUT=${text_dir}/xpklink.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/TextForWindows.cmake
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/windows/README.txt
            -DOUT=${text_dir}/README.txt -P ${PROJECT_SOURCE_DIR}/cmake/TextForWindows.cmake
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${text_dir}/LICENSE.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/TextForWindows.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/ui/xpklink.1 ${PROJECT_BINARY_DIR}/windows/README.txt
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/ManualForWindows.cmake
            ${PROJECT_SOURCE_DIR}/cmake/TextForWindows.cmake
    COMMENT "The README, the licence and the manual page as Windows text")
add_custom_target(xpklink_windows_text ALL
    DEPENDS ${text_dir}/xpklink.txt ${text_dir}/README.txt ${text_dir}/LICENSE.txt)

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
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_ARCHIVE_WINDOWS_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
