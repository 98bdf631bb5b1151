// SPDX-License-Identifier: MIT
// What the program's library may include.
#include "engine/conversion.hpp"
#include "platform/screen/screen.hpp"
#include "ui/program.hpp"

#ifdef XPK_PROBE_FORBIDDEN
#include XPK_PROBE_FORBIDDEN
#endif
