// SPDX-License-Identifier: MIT
// The binary reader on arbitrary bytes, then the parser and the generator on
// what it read.

#include <cstdint>
#include <cstdlib>

#include "engine/binary_reader.hpp"
#include "engine/fuzz/fuzz_support.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"

namespace {

class NullOutput final : public engine::TextOutput {
  public:
    void write(const char* text, std::size_t length) override {
        for (std::size_t i = 0; i < length; ++i)
            last = text[i];
    }
    char last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzzing::SilentChannel user;
    auto binary = engine::fuzzing::FileHolding(data, size);
    const engine::Result<engine::RoutineList> read =
        engine::ReadBinaryModule(binary.get(), "FUZZ.BIN", user);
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
    auto prototype = engine::fuzzing::FileHolding(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const engine::Result<engine::InterfaceList> parsed =
        engine::ParsePrototypeFile(prototype.get(), "FUZZ.CPY", read.value());
    if (!parsed.ok())
        return 0;
    engine::StoredRequest request{"FUZZ.BIN", "FUZZ.CPY", "FUZZ.QRN", 1, "FUZZ.BIN"};
    NullOutput out;
    engine::WriteInterfaceSource(parsed.value(), request, out);
    return 0;
}
