#pragma once
// The second phase: builds one InterfaceRoutine per BinaryRoutine, looking up
// the return type of every function in the prototype file.

#include <cstddef>
#include <cstdio>

#include "engine/engine_state.hpp"

namespace engine {

// How the search for a function's declaration ended.
enum class DeclarationSearch {
    kFound,              // return type set
    kNotDeclared,        // "%s Does Not Declare Function %s"
    kInvalidSyntax,      // nothing follows the name: "Function %s Has Invalid Syntax In %s"
    kInvalidReturnType,  // "Function %s Has Invalid Return Type In %s"
};

struct DeclarationResult {
    DeclarationSearch outcome = DeclarationSearch::kNotDeclared;
    TypeCode return_type = kTypeNone;
};

// Searches the prototype text from its start for the first FUNC declaration
// of the named routine. The text ends at `length` or at its first zero byte;
// text[length] must be a zero byte.
DeclarationResult FindDeclaration(const char* text, std::size_t length, const char* name);

// Loads the prototype file whole and fills InterfaceList from RoutineList,
// which is freed on success. Returns 1 on success, 0 after the failure has
// been shown. Lack of memory shows "Insufficient Memory" and then ends the
// program (throws platform::ProgramExit{0}).
int ParsePrototypeFile(ConversionEngine::State& state, std::FILE* prototype);

}  // namespace engine
