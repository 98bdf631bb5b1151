# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package. For the Debian package it
# decides the maintainer as Debian's own tools (dch) do: the address from
# DEBEMAIL, else EMAIL, either also in the form "Name <address>"; the name
# from DEBFULLNAME, else that form, else NAME, else the user's full name in
# the password database. Without an address it takes the build's
# XPK_PACKAGE_MAINTAINER; without that either, no package is made. It then
# writes the changelog, signed off by the maintainer, for the debian
# component to install.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(name "$ENV{DEBFULLNAME}")
set(address "$ENV{DEBEMAIL}")
set(origin "DEBEMAIL")
if(address STREQUAL "")
    set(address "$ENV{EMAIL}")
    set(origin "EMAIL")
endif()
if(address MATCHES "^(.*[^ ]) *<([^<>]*)>$")
    if(name STREQUAL "")
        set(name "${CMAKE_MATCH_1}")
    endif()
    set(address "${CMAKE_MATCH_2}")
endif()
if(name STREQUAL "")
    set(name "$ENV{NAME}")
endif()
if(name STREQUAL "" AND NOT address STREQUAL "")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND getent passwd "${uid}" OUTPUT_VARIABLE entry
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    # name:password:uid:gid:full name,room,...:home:shell
    if(NOT failed AND entry MATCHES "^[^:]*:[^:]*:[^:]*:[^:]*:([^,:]*)")
        set(name "${CMAKE_MATCH_1}")
    endif()
endif()
string(STRIP "${name}" name)
string(STRIP "${address}" address)

if(NOT address STREQUAL "")
    if(name STREQUAL "")
        message(FATAL_ERROR "${origin} gives the package maintainer's address, but there is no "
            "name: set DEBFULLNAME too, or DEBEMAIL=\"Name <address>\".")
    endif()
    set(maintainer "${name} <${address}>")
elseif(NOT CPACK_XPK_PACKAGE_MAINTAINER STREQUAL "")
    set(maintainer "${CPACK_XPK_PACKAGE_MAINTAINER}")
    set(origin "XPK_PACKAGE_MAINTAINER")
else()
    message(FATAL_ERROR "The Debian package needs a maintainer for its Maintainer field and "
        "changelog: set DEBFULLNAME and DEBEMAIL in the environment (as for dch), or configure "
        "with -DXPK_PACKAGE_MAINTAINER=\"Name <address>\".")
endif()
if(NOT maintainer MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "The package maintainer from ${origin} is \"${maintainer}\": "
        "it must be \"Name <address>\".")
endif()
# Hosts that name no one: the reserved .invalid domain, the local machine.
if(maintainer MATCHES "@([^>]*[.])?(invalid|localhost|localdomain)>$")
    message(FATAL_ERROR "The package maintainer from ${origin} is \"${maintainer}\", "
        "an address that reaches no one: give a real one.")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")

# The sign-off lines of CHANGELOG name @XPK_PACKAGE_MAINTAINER@.
set(XPK_PACKAGE_MAINTAINER "${maintainer}")
configure_file("${CPACK_XPK_CHANGELOG}" "${CPACK_XPK_DEBIAN_DIR}/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${CPACK_XPK_DEBIAN_DIR}/changelog"
    OUTPUT_FILE "${CPACK_XPK_DEBIAN_DIR}/changelog.gz"
    COMMAND_ERROR_IS_FATAL ANY)
