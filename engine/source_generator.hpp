#pragma once
// The last phase: writes the interface source module from InterfaceList,
// BinaryFileName, SourceFileName and AllowSwap.

#include <string>
#include <string_view>

#include "engine/engine_state.hpp"
#include "engine/output_file.hpp"

namespace engine {

// The base name of a DOS file name: no drive, no directory, no extension, at
// most 8 characters.
std::string_view BaseName(std::string_view file_name);

// The name of the i-th parameter (from 0): A to Z, then AA, AB, ...
std::string ParameterName(int index);

// Writes the whole module, line feeds as "\n" (the output stores them as
// CR LF). Always returns 1; write errors are the output's to report.
int WriteInterfaceSource(const ConversionEngine::State& state, TextOutput& output);

}  // namespace engine
