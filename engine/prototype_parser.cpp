#include "engine/prototype_parser.hpp"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/core/program_exit.hpp"

namespace engine {
namespace {

constexpr std::size_t kTextPadding = 64;

}  // namespace

int ParsePrototypeFile(ConversionEngine::State& state, std::FILE* prototype) {
    auto fail = [&state](std::size_t length) {
        state.ShowMessage(length);
        return 0;
    };
    auto out_of_memory = [&state] {
        state.ShowMessage(state.Format("Insufficient Memory"));
        throw platform::ProgramExit{0};
    };

    if (std::fseek(prototype, 0, SEEK_END) != 0) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }
    const long end_position = std::ftell(prototype);
    if (end_position < 0 || std::fseek(prototype, 0, SEEK_SET) != 0) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }
    const auto length = static_cast<std::size_t>(end_position);

    std::unique_ptr<char[]> text;
    try {
        if (length > static_cast<std::size_t>(-1) - kTextPadding)
            throw std::bad_alloc();
        text.reset(new char[length + kTextPadding]());
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    // An empty file is a text without declarations.
    if (length > 0 && std::fread(text.get(), length, 1, prototype) != 1) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }

    // One walk over the text serves every function's search.
    std::vector<std::string_view> functions;
    for (const BinaryRoutine& routine : state.RoutineList) {
        if (routine.descriptor.function_flag != 0)
            functions.emplace_back(routine.descriptor.name);
    }
    DeclarationTable declarations(text.get(), length, functions);

    state.InterfaceList.Initialise();
    InterfaceRoutine record;
    for (const BinaryRoutine& routine : state.RoutineList) {
        const RoutineDescriptor& descriptor = routine.descriptor;
        std::memset(record.name, 0, sizeof record.name);
        std::strncpy(record.name, descriptor.name, sizeof record.name - 1);
        record.parameter_count = descriptor.parameter_count;
        for (int i = 0; i < descriptor.parameter_count; ++i) {
            record.parameter_types[i] = routine.parameters[i].type;
        }
        record.return_type = kTypeNone;
        if (descriptor.function_flag != 0) {
            const DeclarationResult found = declarations.Find(record.name);
            switch (found.outcome) {
                case DeclarationSearch::kFound:
                    record.return_type = found.return_type;
                    break;
                case DeclarationSearch::kNotDeclared:
                    return fail(state.Format("%s Does Not Declare Function %s",
                                             state.PrototypeFileName, record.name));
                case DeclarationSearch::kInvalidSyntax:
                    return fail(state.Format("Function %s Has Invalid Syntax In %s", record.name,
                                             state.PrototypeFileName));
                case DeclarationSearch::kInvalidReturnType:
                    return fail(state.Format("Function %s Has Invalid Return Type In %s",
                                             record.name, state.PrototypeFileName));
            }
        }
        if (!state.InterfaceList.Append(record))
            out_of_memory();
    }
    state.RoutineList.FreeAll();
    return 1;
}

}  // namespace engine
