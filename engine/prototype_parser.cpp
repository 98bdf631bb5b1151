// SPDX-License-Identifier: MIT
#include "engine/prototype_parser.hpp"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace engine {
namespace {

// Zero bytes behind the text: the walk may look a few characters past its end.
constexpr std::size_t kTextPadding = 64;

}  // namespace

Result<InterfaceList> ParsePrototypeFile(std::FILE* prototype, std::string_view prototype_file_name,
                                         const RoutineList& routines) {
    const Failure unreadable{Message::CouldNotReadPrototype, std::string(prototype_file_name)};
    if (std::fseek(prototype, 0, SEEK_END) != 0)
        return unreadable;
    const long end_position = std::ftell(prototype);
    if (end_position < 0 || std::fseek(prototype, 0, SEEK_SET) != 0)
        return unreadable;
    const auto length = static_cast<std::size_t>(end_position);

    if (length > static_cast<std::size_t>(-1) - kTextPadding)
        throw std::bad_alloc();
    const auto text = std::make_unique_for_overwrite<char[]>(length + kTextPadding);
    std::memset(text.get() + length, 0, kTextPadding);
    // An empty file is a text without declarations.
    if (length > 0 && std::fread(text.get(), length, 1, prototype) != 1)
        return unreadable;

    // One walk over the text serves every function's search.
    std::vector<std::string_view> functions;
    for (const BinaryRoutine& routine : routines) {
        if (routine.is_function)
            functions.emplace_back(routine.name);
    }
    DeclarationTable declarations(text.get(), length, functions);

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
                    return Failure{Message::InvalidSyntax, routine.name, file};
                case DeclarationSearch::InvalidReturnType:
                    return Failure{Message::InvalidReturnType, routine.name, file};
            }
        }
        interfaces.push_back(std::move(record));
    }
    return interfaces;
}

}  // namespace engine
