#pragma once
// The second phase: builds one InterfaceRoutine per BinaryRoutine, looking up
// the return type of every function in the prototype file.

#include <cstddef>
#include <cstdio>

#include "engine/declaration_walk.hpp"
#include "engine/engine_state.hpp"

namespace engine {

// Loads the prototype file whole and fills InterfaceList from RoutineList,
// which is freed on success. Returns 1 on success, 0 after the failure has
// been shown. Lack of memory shows "Insufficient Memory" and then ends the
// program (throws platform::ProgramExit{0}).
int ParsePrototypeFile(ConversionEngine::State& state, std::FILE* prototype);

}  // namespace engine
