// SPDX-License-Identifier: MIT
#pragma once
// The last phase: the interface source module's text, from the interface
// records and the request's carried name, source_file_name and allow_swap.

#include <string>
#include <string_view>

#include "engine/conversion_engine.hpp"
#include "engine/module_names.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// The name of the i-th parameter (from 0, below 64): A to Z, then AA, AB, ...
std::string_view ParameterName(int index);

// A routine's prototype as the module's global map declares it, without
// the indent and the ",C": "SETALARM(SHORT,*STRING)", "DAYNUM(*STRING),LONG".
std::string GlobalMapEntry(const InterfaceRoutine& routine);

// The whole module's bytes, CR LF line ends included. It fails only for
// lack of memory (std::bad_alloc).
std::string GenerateModule(const InterfaceList& interfaces, const ConversionRequest& request);

}  // namespace engine
