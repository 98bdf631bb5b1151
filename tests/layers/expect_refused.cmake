# SPDX-License-Identifier: MIT
# Compiles PROBE with the include path of a layer's library, twice: as it
# stands (what the layer may use must compile), then with FORBIDDEN included
# (the compile must fail on that very header).
#   cmake -DCXX=... -DINCLUDES=a|b|... -DPROBE=file -DFORBIDDEN=header -P expect_refused.cmake
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS dirs)
    list(APPEND flags -I${dir})
endforeach()

execute_process(COMMAND ${CXX} ${flags} ${PROBE}
    RESULT_VARIABLE allowed_rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT allowed_rc EQUAL 0)
    message(FATAL_ERROR "the layer's own includes do not compile:\n${out}")
endif()

execute_process(COMMAND ${CXX} ${flags} "-DXPK_PROBE_FORBIDDEN=${FORBIDDEN}" ${PROBE}
    RESULT_VARIABLE forbidden_rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(forbidden_rc EQUAL 0)
    message(FATAL_ERROR "${FORBIDDEN} compiles in this layer")
endif()
string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${FORBIDDEN}")
# The header itself must be what is missing (GCC: "x.hpp: No such file",
# Clang: "'x.hpp' file not found"), or a curses or system file header that
# stops the compile; a header found whose own includes are missing does not
# count.
string(FIND "${out}" "${header}: No such file" gcc_at)
string(FIND "${out}" "'${header}' file not found" clang_at)
if(gcc_at EQUAL -1 AND clang_at EQUAL -1 AND NOT out MATCHES "knows no curses|only through it")
    message(FATAL_ERROR "the compile failed, but not on ${FORBIDDEN}:\n${out}")
endif()
message(STATUS "refused as it should be: ${FORBIDDEN}")
