// SPDX-License-Identifier: MIT
#pragma once
// The second phase: one InterfaceRoutine per BinaryRoutine, the return type
// of every function looked up in the prototype file.

#include <cstdio>
#include <string_view>

#include "engine/declaration_walk.hpp"
#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// Loads the prototype file whole and gives back the routines' interface
// records, in order, or the Failure of the first function whose declaration
// it cannot take, which carries `prototype_file_name` (and the routine's
// name). Lack of memory throws std::bad_alloc.
Result<InterfaceList> ParsePrototypeFile(std::FILE* prototype, std::string_view prototype_file_name,
                                         const RoutineList& routines);

}  // namespace engine
