// SPDX-License-Identifier: MIT
#include "engine/prototype_parser.hpp"

#include <string>
#include <vector>

namespace engine {

// The walk looks at most at the zero byte that ends the text, so the text
// must hold one.
Result<InterfaceList> ParsePrototypeFile(std::string_view text,
                                         std::string_view prototype_file_name,
                                         const RoutineList& routines) {
    std::string terminated;
    std::size_t length = text.find('\0');
    if (length == std::string_view::npos) {
        terminated.assign(text);
        text = terminated;
        length = text.size();
    }

    // One walk over the text serves every function's search.
    std::vector<std::string_view> functions;
    for (const BinaryRoutine& routine : routines) {
        if (routine.is_function)
            functions.emplace_back(routine.name);
    }
    DeclarationTable declarations(text.data(), length, functions);

    InterfaceList interfaces;
    interfaces.reserve(routines.size());
    for (const BinaryRoutine& routine : routines) {
        InterfaceRoutine record{routine.name, routine.parameters, TypeCode::None};
        if (routine.is_function) {
            const DeclarationResult found = declarations.find(routine.name);
            const std::string file(found.outcome == DeclarationSearch::Found ? std::string_view()
                                                                             : prototype_file_name);
            switch (found.outcome) {
                case DeclarationSearch::Found:
                    record.return_type = found.return_type;
                    break;
                case DeclarationSearch::NotDeclared:
                    return Failure{Message::DoesNotDeclareFunction, file, routine.name};
                case DeclarationSearch::InvalidSyntax:
                    return Failure{.message = Message::InvalidSyntax,
                                   .first = routine.name,
                                   .second = file,
                                   .line = found.line};
                case DeclarationSearch::InvalidReturnType:
                    return Failure{.message = Message::InvalidReturnType,
                                   .first = routine.name,
                                   .second = file,
                                   .line = found.line};
            }
        }
        interfaces.push_back(std::move(record));
    }
    return interfaces;
}

}  // namespace engine
