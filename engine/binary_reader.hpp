#pragma once
// The first phase: checks the XPK binary's signature, echoes its routine table
// to the progress list and fills RoutineList.

#include <cstdio>

#include "engine/engine_state.hpp"

namespace engine {

// Reads the binary from its start. Returns 1 when the whole routine table was
// read and stored, 0 after the failure has been shown in the halt window.
int ReadBinaryModule(ConversionEngine::State& state, std::FILE* binary);

}  // namespace engine
