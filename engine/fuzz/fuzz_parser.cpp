// The prototype parser on arbitrary text. The input's first byte says how
// many routines the binary holds (up to 7), each then given by a flag byte and
// a 13-byte name field; the rest is the prototype file.

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/fuzz/fuzz_support.hpp"
#include "engine/fuzz/literal_search.hpp"
#include "engine/prototype_parser.hpp"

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

    auto prototype = engine::fuzzing::FileHolding(data, size);
    const std::size_t expected = state.RoutineList.size();
    if (engine::ParsePrototypeFile(state, prototype.get()) == 1) {
        if (state.InterfaceList.size() != expected || !state.RoutineList.empty())
            std::abort();
    }
    // The search itself against the step-by-step form, on the same bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"F", "FUNC", "TICKS", "A"}) {
        const auto fast = engine::FindDeclaration(text.c_str(), text.size(), name);
        const auto plain = engine::literal::Search(text.c_str(), text.size(), name);
        if (fast.outcome != plain.outcome || fast.return_type != plain.return_type)
            std::abort();
    }
    return 0;
}
