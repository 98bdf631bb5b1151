// SPDX-License-Identifier: MIT
#pragma once
// The second phase: one InterfaceRoutine per BinaryRoutine, the return type
// of every function looked up in the prototype file.

#include <string_view>

#include "engine/declaration_walk.hpp"
#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// Gives back the routines' interface records, in order, each function's
// return type taken from the prototype file's text, or the Failure of the
// first function whose declaration it cannot take, which carries
// `prototype_file_name` (and the routine's name). The text ends at its first
// zero byte or its end; an empty text declares nothing. A text that holds
// a zero byte is walked where it stands, one without is copied first. Lack
// of memory throws std::bad_alloc.
Result<InterfaceList> ParsePrototypeFile(std::string_view text,
                                         std::string_view prototype_file_name,
                                         const RoutineList& routines);

}  // namespace engine
