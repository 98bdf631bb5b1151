// SPDX-License-Identifier: MIT
#pragma once
// The last phase: writes the interface source module from the interface
// records and the request's BinaryFileName, SourceFileName and AllowSwap.

#include <string>
#include <string_view>

#include "engine/conversion.hpp"
#include "engine/output_file.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// The base name of a DOS file name: no drive, no directory, no extension, at
// most 8 characters.
std::string_view BaseName(std::string_view file_name);

// The name of the i-th parameter (from 0, below 64): A to Z, then AA, AB, ...
std::string_view ParameterName(int index);

// Writes the whole module for the routines and the request's names, line
// feeds as "\n" (the output stores them as CR LF). It cannot fail; write
// errors are the output's to report.
void WriteInterfaceSource(const InterfaceList& interfaces, const StoredRequest& request,
                          TextOutput& output);

}  // namespace engine
