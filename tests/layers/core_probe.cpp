// SPDX-License-Identifier: MIT
// What platform/core may include.
#include "platform/core/cp437.hpp"

#ifdef XPK_PROBE_FORBIDDEN
#include XPK_PROBE_FORBIDDEN
#endif
