# SPDX-License-Identifier: MIT
# The Windows build: GoogleTest built from Debian's sources with the same
# compiler; wide-character Win32 calls, no <windows.h> min/max macros.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
if(BUILD_TESTING)
    set(XPK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
        "GoogleTest's sources, built here for Windows (Debian package googletest)")
    if(NOT EXISTS ${XPK_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest's sources are not in ${XPK_GOOGLETEST_SOURCE}: "
            "scripts/install-deps.sh windows installs them")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${XPK_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    # Not this project's code: its warnings are not ours to stop the build.
    set_property(TARGET gtest gtest_main APPEND PROPERTY COMPILE_OPTIONS -w)
    # wine makes its prefix on its first start, which is slow and must not run
    # in several processes at once (the build's test discovery): made here, once.
    if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT EXISTS ${XPK_WINE_PREFIX}/system.reg)
        message(STATUS "Preparing the wine prefix for the tests")
        execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
            RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
        if(NOT result EQUAL 0)
            message(WARNING "wineboot --init failed (${result}): the tests may not run")
        endif()
    endif()
    # Every test runs with the wine server that windows.wine.start keeps for the run.
    set(XPK_TEST_PROPERTIES FIXTURES_REQUIRED wine_server)
endif()
