// SPDX-License-Identifier: MIT
// The binary reader on arbitrary bytes, then the parser and the generator on
// what it read.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/binary_reader.hpp"
#include "engine/fuzz/fuzz_support.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzzing::SilentChannel user;
    const std::string_view binary(reinterpret_cast<const char*>(data), size);
    const engine::Result<engine::RoutineList> read =
        engine::ReadBinaryModule(binary, "FUZZ.BIN", user);
    if (!read.ok()) {
        const engine::MessageText text = read.failure().text();
        user.showHaltWindow(text.data(), text.size());
        return 0;
    }

    // Every function declared as LONG, so that the generator sees most of
    // them (a name that begins with no letter cannot be declared).
    std::string text;
    for (const engine::BinaryRoutine& routine : read.value()) {
        text += "FUNC(";
        text += routine.name;
        text += "),LONG\r\n";
    }
    const engine::Result<engine::InterfaceList> parsed =
        engine::ParsePrototypeFile(text, "FUZZ.CPY", read.value());
    if (!parsed.ok())
        return 0;
    engine::ConversionRequest request{"FUZZ.BIN", "FUZZ.CPY", "FUZZ.QRN", 1, "FUZZ.BIN"};
    const std::string module = engine::GenerateModule(parsed.value(), request);
    if (module.empty() || module.back() != '\n')
        std::abort();
    return 0;
}
