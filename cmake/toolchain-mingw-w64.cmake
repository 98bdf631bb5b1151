# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread needs); the programs run here under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The runtimes and winpthreads linked in: no compiler DLL beside a program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Programs built here run under wine quietly, in the build's own prefix. wine
# maps names outside ASCII to the host's only in a UTF-8 locale such as C.UTF-8.
find_program(XPK_WINE wine REQUIRED)
set(XPK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(XPK_WINE_ENVIRONMENT LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    WINEPREFIX=${XPK_WINE_PREFIX})
set(CMAKE_CROSSCOMPILING_EMULATOR env ${XPK_WINE_ENVIRONMENT} ${XPK_WINE})
