// The prototype parser on arbitrary text. The input's first byte says how
// many routines the binary holds (up to 7), each then given by a flag byte and
// a 13-byte name field; the rest is the prototype file. On every input the
// one walk over the text must conclude for every name what the step-by-step
// search concludes; a difference aborts.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fuzz/fuzz_support.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/tests/reference_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzzing::SilentChannel user;
    engine::ConversionEngine engine(user);
    auto& state = engine.state();
    engine::ConversionEngine::State::StoreName(state.PrototypeFileName, "FUZZ.CPY");

    if (size == 0)
        return 0;
    std::size_t routines = data[0] % 8;
    ++data;
    --size;
    state.RoutineList.Initialise();
    for (; routines > 0 && size >= 14; --routines, data += 14, size -= 14) {
        engine::BinaryRoutine routine{};
        routine.descriptor.function_flag = data[0];
        std::memcpy(routine.descriptor.name, data + 1, sizeof routine.descriptor.name);
        routine.descriptor.name[sizeof routine.descriptor.name - 1] = '\0';
        routine.descriptor.parameter_count = static_cast<std::int8_t>(data[0] % 65);
        if (!state.RoutineList.Append(routine))
            return 0;
    }

    // The routines' names and flags, before the parser frees the list.
    std::vector<std::string> routine_names;
    std::vector<bool> is_function;
    for (const engine::BinaryRoutine& routine : state.RoutineList) {
        routine_names.emplace_back(routine.descriptor.name);
        is_function.push_back(routine.descriptor.function_flag != 0);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::reference::Search reference(text);

    // The parser takes what the reference concludes for each function, up
    // to the first that it cannot take.
    auto prototype = engine::fuzzing::FileHolding(data, size);
    const int parsed = engine::ParsePrototypeFile(state, prototype.get());
    std::size_t taken = 0;
    for (; taken < routine_names.size(); ++taken) {
        if (!is_function[taken]) {
            if (state.InterfaceList.size() > taken && state.InterfaceList[taken].return_type != 0)
                std::abort();
            continue;
        }
        const engine::DeclarationResult expected = reference.For(routine_names[taken]);
        if (expected.outcome != engine::DeclarationSearch::kFound)
            break;
        if (state.InterfaceList.size() <= taken ||
            state.InterfaceList[taken].return_type != expected.return_type)
            std::abort();
    }
    if ((parsed == 1) != (taken == routine_names.size()) || state.InterfaceList.size() != taken)
        std::abort();
    if (parsed == 1 && !state.RoutineList.empty())
        std::abort();

    // The walk against the step-by-step search for the routines' names and
    // a few that the texts often hold, asked first to last and last to first.
    std::vector<std::string_view> names{"F", "FUNC", "TICKS", "A", ""};
    names.insert(names.end(), routine_names.begin(), routine_names.end());
    for (const bool reverse : {false, true}) {
        engine::DeclarationTable table(text.c_str(), text.size(), names);
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string_view name = names[reverse ? names.size() - 1 - k : k];
            if (!(table.Find(name) == reference.For(name)))
                std::abort();
        }
    }
    return 0;
}
