# SPDX-License-Identifier: MIT
# xpklink.exe's resources: the version information that Explorer shows and
# the manifest. windres takes none of the compiler's warning flags, so they
# are compiled on their own.
enable_language(RC)
set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(text_dir ${PROJECT_BINARY_DIR}/windows_text)
math(EXPR minor "${PROJECT_VERSION_MINOR} + 0")
set(XPK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${minor},0,0")
set(XPK_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${minor}.0.0")
set(XPK_FILE_DESCRIPTION "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility")
file(STRINGS LICENSE XPK_COPYRIGHT REGEX "^Copyright \\(c\\) ")
string(REPLACE "Copyright (c) " "" XPK_COPYRIGHT "${XPK_COPYRIGHT}")
set(XPK_MANIFEST ${PROJECT_BINARY_DIR}/windows/xpklink.manifest)
configure_file(${windows_dir}/xpklink.manifest ${XPK_MANIFEST} @ONLY)
configure_file(${windows_dir}/xpklink.rc.in windows/xpklink.rc @ONLY)
add_library(xpklink_resources OBJECT ${PROJECT_BINARY_DIR}/windows/xpklink.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/xpklink.rc PROPERTIES
    OBJECT_DEPENDS ${XPK_MANIFEST})
# Not C++: the tools that read compile_commands.json have nothing to do there.
set_target_properties(xpklink_resources PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
target_link_libraries(xpklink PRIVATE xpklink_resources)

# The texts for Windows' own tools, plain ASCII with CR LF line ends. The
# usage and the options are one block, the same in the README and the manual.
file(READ ${windows_dir}/usage.txt XPK_WINDOWS_USAGE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_dir}/usage.txt)
# configure_file gives CR LF to its template's lines, not to those of a value.
string(REPLACE "\n" "\r\n" XPK_WINDOWS_USAGE "${XPK_WINDOWS_USAGE}")
foreach(text README.txt xpklink.txt)
    configure_file(${windows_dir}/${text}.in ${text_dir}/${text} @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(LICENSE ${text_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${text_dir}/README.txt ${text_dir}/LICENSE.txt ${text_dir}/xpklink.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/CALENDAR.BIN ${PROJECT_SOURCE_DIR}/examples/CALENDAR.CPY
    DESTINATION examples)
