// SPDX-License-Identifier: MIT
#pragma once
// The last phase: the interface source module's text, from the interface
// records and the request's load_name, source_file_name and allow_swap.

#include <string>
#include <string_view>

#include "engine/conversion.hpp"
#include "engine/module_names.hpp"
#include "engine/routine_tables.hpp"
#include "engine/text_output.hpp"

namespace engine {

// The name of the i-th parameter (from 0, below 64): A to Z, then AA, AB, ...
std::string_view ParameterName(int index);

// The whole module's bytes, CR LF line ends included, in one string of
// exactly their size. It fails only for lack of memory (std::bad_alloc).
std::string GenerateModule(const InterfaceList& interfaces, const StoredRequest& request);

// The same module for an output that stores each line feed as CR LF: its
// lines are written with "\n" ends. Write errors are the output's to report.
void WriteInterfaceSource(const InterfaceList& interfaces, const StoredRequest& request,
                          TextOutput& output);

// The whole module's bytes, CR LF line ends included.
std::string GenerateModule(const InterfaceList& interfaces, const StoredRequest& request);

}  // namespace engine
