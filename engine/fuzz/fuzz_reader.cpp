// The binary reader on arbitrary bytes, then the generator on what it read.

#include <cstdint>

#include "engine/binary_reader.hpp"
#include "engine/fuzz/fuzz_support.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"

namespace {

class NullOutput final : public engine::TextOutput {
  public:
    void Write(const char* text, std::size_t length) override {
        for (std::size_t i = 0; i < length; ++i)
            last_ = text[i];
    }
    char last_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzzing::SilentChannel user;
    engine::ConversionEngine engine(user);
    auto& state = engine.state();
    engine::ConversionEngine::State::StoreName(state.BinaryFileName, "FUZZ.BIN");
    engine::ConversionEngine::State::StoreName(state.SourceFileName, "FUZZ.QRN");

    auto binary = engine::fuzzing::FileHolding(data, size);
    if (engine::ReadBinaryModule(state, binary.get()) != 1)
        return 0;

    // Every function declared as LONG, so that the generator sees them all.
    std::string text;
    for (const engine::BinaryRoutine& routine : state.RoutineList) {
        text += "FUNC(";
        text += routine.descriptor.name;
        text += "),LONG\r\n";
    }
    auto prototype = engine::fuzzing::FileHolding(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (engine::ParsePrototypeFile(state, prototype.get()) != 1)
        return 0;
    NullOutput out;
    engine::WriteInterfaceSource(state, out);
    return 0;
}
