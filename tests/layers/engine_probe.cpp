// SPDX-License-Identifier: MIT
// What the engine may include.
#include "engine/conversion.hpp"
#include "platform/core/cp437.hpp"
#include "platform/files/host_path.hpp"

#ifdef XPK_PROBE_FORBIDDEN
#include XPK_PROBE_FORBIDDEN
#endif
