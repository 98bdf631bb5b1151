// SPDX-License-Identifier: MIT
// What platform/screen may include.
#include "platform/core/cp437.hpp"
#include "platform/screen/terminal.hpp"

#ifdef XPK_PROBE_FORBIDDEN
#include XPK_PROBE_FORBIDDEN
#endif
