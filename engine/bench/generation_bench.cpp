// A whole generation through GenerateInterfaceSource on real files, for a
// typical input and for the worst case the formats allow, beside the floor:
// reading the same input bytes and writing the same output bytes.
//
// Memory is measured by counting the bytes the engine holds through
// operator new during one generation; the progress lines the channel stores
// are the form's, not the engine's, and are not counted.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/conversion.hpp"

namespace {

// --- allocation counting ----------------------------------------------------

std::size_t g_live = 0;
std::size_t g_peak = 0;
bool g_counting = true;

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + 16);
    if (block == nullptr)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = g_counting ? size : 0;
    g_live += g_counting ? size : 0;
    if (g_live > g_peak)
        g_peak = g_live;
    return static_cast<char*>(block) + 16;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - 16;
    g_live -= *static_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

// --- inputs -------------------------------------------------------------------

class StoringChannel final : public engine::UserChannel {
  public:
    void AddProgressLine(const char* text, std::size_t length) override {
        g_counting = false;
        lines.emplace_back(text, length);
        g_counting = true;
    }
    void ShowHaltWindow(const char* text, std::size_t length) override {
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(length), text);
        std::abort();
    }
    std::vector<std::string> lines;
};

struct Input {
    std::string dir;
    std::string binary;  // names as typed: paths in dir
    std::string prototype;
    std::string source;
    std::size_t prototype_size = 0;
    std::size_t binary_size = 0;
};

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RoutineName(const char* stem, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", stem, i);
    return name;
}

// A binary of `count` routines of `parameters` parameters each, every
// `function_every`-th a function, and a prototype file of `prototype_size`
// bytes: filler text first, the functions' declarations at its end.
Input MakeInput(const char* label, int count, int parameters, int function_every,
                std::size_t prototype_size) {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/xpk-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr)
        std::abort();

    static const char* kWords[] = {"LONG", "REAL", "WORD", "STRING"};
    std::string binary = std::string("BIO") + std::string(6, '\0') + static_cast<char>(count);
    std::string declarations;
    for (int i = 0; i < count; ++i) {
        const std::string name =
            RoutineName(std::string(label) == "worst" ? "WORSTCASE" : "CLK", i);
        std::string field = name;
        field.resize(13, '\0');
        const bool function = i % function_every == 0;
        binary += field + std::string(2, '\0') + static_cast<char>(function ? 1 : 0) +
                  static_cast<char>(parameters);
        for (int p = 0; p < parameters; ++p)
            binary += static_cast<char>((i + p) % 5) + std::string(6, '\0');
        if (function)
            declarations += "    FUNC(" + name + ")," + kWords[i % 4] + "\r\n";
    }

    std::string text = "! Prototypes of the " + std::string(label) + " module\r\n";
    for (int n = 0; text.size() + declarations.size() < prototype_size; ++n) {
        text += n % 2 == 0 ? "    FUNC(OTHER" + std::to_string(n) + "),LONG\r\n"
                           : "    PROC(FILLER" + std::to_string(n) + ",SHORT,*STRING)\r\n";
    }
    text.resize(prototype_size - declarations.size(), ' ');
    text += declarations;

    Input input;
    input.dir = dir;
    input.binary = dir + "/" + label + ".bin";
    input.prototype = dir + "/" + label + ".cpy";
    input.source = dir + "/" + label + ".qrn";
    input.binary_size = binary.size();
    input.prototype_size = text.size();
    Put(input.binary, binary);
    Put(input.prototype, text);
    return input;
}

const Input& Typical() {
    static const Input input = MakeInput("typical", 10, 3, 2, 2048);
    return input;
}

const Input& Worst() {
    static const Input input = MakeInput("worst", 255, 64, 1, 65471);
    return input;
}

// --- benchmarks --------------------------------------------------------------

void Generation(benchmark::State& bench, const Input& input) {
    StoringChannel user;
    engine::ConversionEngine engine(user);
    const engine::ConversionRequest request{input.binary, input.prototype, input.source, 1};
    std::size_t beyond_text = 0;
    for (auto _ : bench) {
        user.lines.clear();
        const std::size_t live_before = g_live;
        g_peak = g_live;
        engine.GenerateInterfaceSource(request);
        const std::size_t peak = g_peak - live_before;
        const std::size_t text = input.prototype_size + 64;
        beyond_text = std::max(beyond_text, peak > text ? peak - text : 0);
    }
    bench.counters["module_bytes"] = static_cast<double>(std::filesystem::file_size(input.source));
    bench.counters["progress_lines"] = static_cast<double>(user.lines.size());
    bench.counters["peak_beyond_text_bytes"] = static_cast<double>(beyond_text);
    if (beyond_text >= (1u << 20))
        bench.SkipWithError("more than 1 MiB beyond the prototype text");
}

// Reads both inputs whole and writes the module's bytes to a file, with or
// without the sync and rename that the engine's output does.
void CopyFloor(benchmark::State& bench, const Input& input, bool durable) {
    StoringChannel user;
    engine::ConversionEngine engine(user);
    engine.GenerateInterfaceSource({input.binary, input.prototype, input.source, 1});
    const std::string module = Slurp(input.source);
    const std::string copy = input.dir + "/copy.qrn";
    const std::string temp = input.dir + "/.copy.tmp";
    std::vector<char> buffer(input.binary_size + input.prototype_size);
    for (auto _ : bench) {
        for (const std::string* path : {&input.binary, &input.prototype}) {
            std::FILE* in = std::fopen(path->c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
            std::fclose(in);
        }
        const int fd = ::open(durable ? temp.c_str() : copy.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(::write(fd, module.data(), module.size()));
        if (durable)
            ::fsync(fd);
        ::close(fd);
        if (durable)
            std::rename(temp.c_str(), copy.c_str());
    }
    bench.counters["module_bytes"] = static_cast<double>(module.size());
}

void BM_GenerationTypical(benchmark::State& s) {
    Generation(s, Typical());
}
void BM_GenerationWorstCase(benchmark::State& s) {
    Generation(s, Worst());
}
void BM_CopyFloorTypical(benchmark::State& s) {
    CopyFloor(s, Typical(), false);
}
void BM_CopyFloorWorstCase(benchmark::State& s) {
    CopyFloor(s, Worst(), false);
}
void BM_DurableCopyFloorTypical(benchmark::State& s) {
    CopyFloor(s, Typical(), true);
}
void BM_DurableCopyFloorWorstCase(benchmark::State& s) {
    CopyFloor(s, Worst(), true);
}

BENCHMARK(BM_GenerationTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerationWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloorTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFloorWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DurableCopyFloorTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DurableCopyFloorWorstCase)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Input* input : {&Typical(), &Worst()}) {
        std::error_code ignored;
        std::filesystem::remove_all(input->dir, ignored);
    }
    return 0;
}
