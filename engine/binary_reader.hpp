// SPDX-License-Identifier: MIT
#pragma once
// The first phase: checks the XPK binary's signature, echoes its routine table
// to the progress list and gives back its routines.

#include <cstddef>
#include <string_view>

#include "engine/conversion_engine.hpp"
#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// The size of the binary's header, which says how long its table can be.
inline constexpr std::size_t kBinaryHeaderSize = 10;

// How many of the binary's first bytes its routine table can take at most,
// from the header's bytes (as many of them as the file holds): the header,
// and each routine's descriptor with the most parameters a routine may have.
// Nothing behind them is ever read.
std::size_t BinaryTableExtent(std::string_view header);

// Reads the binary's bytes from its start: the routines of its table, in
// order, or the Failure that stopped the reading, which carries
// `binary_file_name` (or the routine's name). Bytes that the table does not
// take are not looked at. Every routine and parameter is echoed through
// user.addProgressLine as it is read, up to the failure, unless the user
// wants no progress lines. Lack of memory throws std::bad_alloc.
Result<RoutineList> ReadBinaryModule(std::string_view binary, std::string_view binary_file_name,
                                     UserChannel& user);

}  // namespace engine
