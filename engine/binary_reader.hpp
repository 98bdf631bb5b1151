// SPDX-License-Identifier: MIT
#pragma once
// The first phase: checks the XPK binary's signature, echoes its routine table
// to the progress list and gives back its routines.

#include <cstdio>
#include <string_view>

#include "engine/conversion.hpp"
#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// Reads the binary from its start: the routines of its table, in order, or
// the Failure that stopped the reading, which carries `binary_file_name` (or
// the routine's name). Every routine and parameter is echoed through
// user.AddProgressLine as it is read, up to the failure. Lack of memory
// throws std::bad_alloc.
Result<RoutineList> ReadBinaryModule(std::FILE* binary, std::string_view binary_file_name,
                                     UserChannel& user);

}  // namespace engine
