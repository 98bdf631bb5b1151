// SPDX-License-Identifier: MIT
// The prototype parser on arbitrary text. The input's first byte says how
// many routines the binary holds (up to 7), each then given by a flag byte and
// a 13-byte name field; the rest is the prototype file. On every input the
// one pass over the text must conclude for every name what the step-by-step
// search concludes; a difference aborts.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fuzz/fuzz_support.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/tests/reference_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t count = data[0] % 8;
    ++data;
    --size;
    engine::RoutineList routines;
    for (; count > 0 && size >= 14; --count, data += 14, size -= 14) {
        engine::BinaryRoutine routine;
        routine.is_function = data[0] != 0;
        const char* name = reinterpret_cast<const char*>(data + 1);
        routine.name.assign(name, ::strnlen(name, 12));
        routine.parameters.count = static_cast<std::int8_t>(data[0] % 65);
        routines.push_back(routine);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::reference::Search reference(text);

    // The parser takes what the reference concludes for each function, up
    // to the first that it cannot take, whose failure it gives back.
    const engine::Result<engine::InterfaceList> parsed =
        engine::ParsePrototypeFile(text, "FUZZ.CPY", routines);
    std::size_t taken = 0;
    for (; taken < routines.size(); ++taken) {
        engine::TypeCode expected = engine::TypeCode::None;
        if (routines[taken].is_function) {
            const engine::DeclarationResult found = reference.declarationOf(routines[taken].name);
            if (found.outcome != engine::DeclarationSearch::Found)
                break;
            expected = found.return_type;
        }
        if (parsed.ok() && parsed.value()[taken].return_type != expected)
            std::abort();
    }
    if (parsed.ok() != (taken == routines.size()))
        std::abort();
    if (parsed.ok() && parsed.value().size() != routines.size())
        std::abort();
    if (!parsed.ok() &&
        parsed.failure().text().view().find(routines[taken].name) == std::string_view::npos)
        std::abort();
    // ... and the line where the search stopped, 0 when it did not stop at a
    // declaration.
    if (!parsed.ok() && parsed.failure().line != reference.declarationOf(routines[taken].name).line)
        std::abort();

    // The one pass against the step-by-step search for the routines' names
    // and a few that the texts often hold, given first to last and last to
    // first.
    std::vector<std::string_view> names{"F", "FUNC", "TICKS", "A", ""};
    for (const engine::BinaryRoutine& routine : routines)
        names.emplace_back(routine.name);
    for (const bool reverse : {false, true}) {
        if (reverse)
            std::reverse(names.begin(), names.end());
        const std::vector<engine::DeclarationResult> found = engine::FindDeclarations(text, names);
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (!(found[k] == reference.declarationOf(names[k])))
                std::abort();
        }
    }
    return 0;
}
