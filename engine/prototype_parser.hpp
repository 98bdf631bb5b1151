// SPDX-License-Identifier: MIT
#pragma once
// The second phase: one InterfaceRoutine per BinaryRoutine, the return type
// of every function looked up in the prototype file.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace engine {

// How the search for a function's declaration ended.
enum class DeclarationSearch {
    Found,              // return type set
    NotDeclared,        // "%s Does Not Declare Function %s"
    InvalidSyntax,      // nothing follows the name: "Function %s Has Invalid Syntax In %s"
    InvalidReturnType,  // "Function %s Has Invalid Return Type In %s"
};

struct DeclarationResult {
    DeclarationSearch outcome = DeclarationSearch::NotDeclared;
    TypeCode return_type = TypeCode::None;
    // Where a search that stopped at a declaration it cannot take stopped:
    // the line (from 1) of the declaration's name. 0 when the search found
    // its type or found no declaration. LF, CR LF and a lone CR each end a
    // line, as a text editor counts them.
    std::size_t line = 0;

    friend bool operator==(const DeclarationResult&, const DeclarationResult&) = default;
};

// What the search for the declaration of each name concludes, result i for
// names[i]: each name's first FUNC declaration, its name compared without
// regard to ASCII case. The text ends at its first zero byte or its end.
// One pass over the text serves every name.
std::vector<DeclarationResult> FindDeclarations(std::string_view text,
                                                std::span<const std::string_view> names);

// Gives back the routines' interface records, in order, each function's
// return type taken from the prototype file's text, or the Failure of the
// first function whose declaration it cannot take, which carries
// `prototype_file_name` (and the routine's name). An empty text declares
// nothing. Lack of memory throws std::bad_alloc.
Result<InterfaceList> ParsePrototypeFile(std::string_view text,
                                         std::string_view prototype_file_name,
                                         const RoutineList& routines);

}  // namespace engine
