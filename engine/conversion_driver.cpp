// The conversion driver: one generation from the request to the finished
// module, or to its first failure.

#include "engine/binary_reader.hpp"
#include "engine/conversion.hpp"
#include "engine/engine_state.hpp"
#include "engine/input_file.hpp"
#include "engine/output_file.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"
#include "platform/files/host_path.hpp"

namespace engine {

ConversionEngine::ConversionEngine(UserChannel& user)
    : user_(user), state_(std::make_unique<State>(user)) {}

ConversionEngine::~ConversionEngine() = default;

void ConversionEngine::GenerateInterfaceSource(const ConversionRequest& request) {
    State& state = *state_;
    state.AllowSwap = request.AllowSwap;
    State::StoreName(state.BinaryFileName, request.BinaryFileName);
    State::StoreName(state.PrototypeFileName, request.PrototypeFileName);
    State::StoreName(state.SourceFileName, request.SourceFileName);

    // Every file below is closed, and the temporary module removed, by its
    // owner on every way out, a thrown ProgramExit included.
    InputFile binary = OpenForReading(platform::HostPath(state.BinaryFileName));
    if (!binary) {
        state.ShowMessage(state.Format("Could Not Open %s For Reading", state.BinaryFileName));
        return;
    }
    InputFile prototype = OpenForReading(platform::HostPath(state.PrototypeFileName));
    if (!prototype) {
        binary.reset();
        state.ShowMessage(state.Format("Could Not Open %s For Reading", state.PrototypeFileName));
        return;
    }
    // Writing the module over one of its inputs would lose that file.
    const std::string target = platform::HostPath(state.SourceFileName);
    if (NamesOpenFile(target, binary.get()) || NamesOpenFile(target, prototype.get())) {
        binary.reset();
        prototype.reset();
        state.ShowMessage(state.Format("%s Is One Of The Input Files", state.SourceFileName));
        return;
    }
    OutputFile output;
    if (!output.Create(target)) {
        binary.reset();
        prototype.reset();
        state.ShowMessage(state.Format("Could Not Open %s For Writing", state.SourceFileName));
        return;
    }

    const int read = ReadBinaryModule(state, binary.get());
    binary.reset();
    if (!read)
        return;
    user_.CheckForInterrupt();

    const int parsed = ParsePrototypeFile(state, prototype.get());
    prototype.reset();
    if (!parsed)
        return;
    user_.CheckForInterrupt();

    WriteInterfaceSource(state, output);
    user_.CheckForInterrupt();  // the last chance to keep the old module
    if (!output.Commit()) {
        state.ShowMessage(state.Format("Could Not Write %s", state.SourceFileName));
    }
}

}  // namespace engine
