# SPDX-License-Identifier: MIT
# What every target of the project compiles and links with, carried by one
# interface target that each target links privately:
#   target_link_libraries(<target> PRIVATE xpk::warnings)
# the warnings (errors with XPK_WERROR), the sanitizers of XPK_SANITIZE, and
# the hardening that Debian builds its packages with. Nothing is added to
# the whole directory tree, so the options reach no code but the project's.

add_library(xpk_warnings INTERFACE)
add_library(xpk::warnings ALIAS xpk_warnings)

target_compile_options(xpk_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(XPK_WERROR)
    target_compile_options(xpk_warnings INTERFACE -Werror)
endif()

if(XPK_SANITIZE)
    target_compile_options(xpk_warnings INTERFACE
        -fsanitize=${XPK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(xpk_warnings INTERFACE -fsanitize=${XPK_SANITIZE})
endif()

# Hardening: position-independent executables, the stack protector,
# relocations made read-only and bound at start, and in optimised builds the
# checked forms of the string and memory functions (they need the
# optimiser). A _FORTIFY_SOURCE level given in the flags (CPPFLAGS from the
# environment, see the top CMakeLists.txt) is left as given.
# On Windows the linker's own defaults harden the program (a relocatable
# image, no execution of data); the rest belongs to ELF and glibc.
if(WIN32)
    target_link_options(xpk_warnings INTERFACE LINKER:--dynamicbase LINKER:--nxcompat
        LINKER:--high-entropy-va)
else()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    target_compile_options(xpk_warnings INTERFACE -fstack-protector-strong)
    target_link_options(xpk_warnings INTERFACE LINKER:-z,relro LINKER:-z,now)
    if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        target_compile_options(xpk_warnings INTERFACE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
endif()
