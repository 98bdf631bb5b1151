// SPDX-License-Identifier: MIT
// Whole generations through generateInterfaceSource on real files, side by
// side with the floors they are measured against, in one run:
//
//   typical     10 routines of 3 parameters, every second a function, a
//               prototype file of 2 KiB
//   worst       255 functions of 64 parameters, declared at the end of a
//               prototype file of 65,471 bytes
//   big         the worst binary against a prototype file of 10 MB that
//               declares its 255 functions at its end
//   thousand    1,000 functions of 64 parameters, several binaries' worth:
//               four binaries of 250 that share one prototype file of four
//               times the worst case's size, declaring all of them at its end.
//               Against the worst case it has four times the functions and
//               four times the text: a linear cost grows four times, one of
//               functions times text sixteen times
//
//   plain floor    read both inputs whole, write the module's bytes
//   durable floor  the same, written as the engine writes it: a new file,
//                  fsync, rename over the target, fsync of the directory
//
//   module      the worst case's module alone, built by GenerateModule from
//               the routine records the engine makes of the worst case
//
// After the benchmarks the ratios are printed. With --once=CASE the program
// runs one generation of the case after a warm-up one, with a channel that
// wants no progress lines (as the command line without -v), for callgrind
// (--once=module: the module alone):
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='*MeasuredGeneration*' engine_bench --once=worst
//
// The generations count their progress lines, so that they time the engine
// alone; the worst case runs once more wanting no lines, as the command line
// without -v, and once with every line stored, as the form stores them.
//
// Memory is measured by counting the bytes the engine holds through
// operator new during one generation; the progress lines the channel stores
// are the form's, not the engine's, and are not counted.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "engine/source_generator.hpp"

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
    void addProgressLine(const char* text, std::size_t length) override {
        g_counting = false;
        lines.emplace_back(text, length);
        g_counting = true;
    }
    void showHaltWindow(const char* text, std::size_t length) override {
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(length), text);
        std::abort();
    }
    void clear() { lines.clear(); }
    std::size_t count() const { return lines.size(); }
    std::deque<std::string> lines;  // the form's list of records
};

// Counts the lines and their characters: the engine's cost alone.
class CountingChannel final : public engine::UserChannel {
  public:
    void addProgressLine(const char*, std::size_t length) override {
        ++lines;
        characters += length;
    }
    void showHaltWindow(const char* text, std::size_t length) override {
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(length), text);
        std::abort();
    }
    void clear() { lines = characters = 0; }
    std::size_t count() const { return lines; }
    std::size_t lines = 0;
    std::size_t characters = 0;
};

// Wants no progress lines, as the command line without -v: the engine then
// does not format them.
class QuietChannel final : public engine::UserChannel {
  public:
    void addProgressLine(const char*, std::size_t) override { ++lines; }
    bool wantsProgressLines() const override { return false; }
    void showHaltWindow(const char* text, std::size_t length) override {
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(length), text);
        std::abort();
    }
    void clear() { lines = 0; }
    std::size_t count() const { return lines; }
    std::size_t lines = 0;
};

// One generation's names, as typed: paths in the case's directory.
struct Generation {
    std::string binary;
    std::string prototype;
    std::string source;
};

struct Case {
    std::string dir;
    std::vector<Generation> generations;
    std::size_t input_bytes = 0;  // of all generations together
    std::size_t prototype_size = 0;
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

std::vector<std::string> g_dirs;  // removed at the end

std::string MakeDir() {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/xpk-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr)
        std::abort();
    g_dirs.push_back(dir);
    return dir;
}

// A binary of `count` routines of `parameters` parameters each, the first
// named `stem` + `first`, every `function_every`-th a function; appends the
// functions' declarations.
std::string MakeBinary(const char* stem, int first, int count, int parameters, int function_every,
                       std::string& declarations) {
    static const char* k_words[] = {"LONG", "REAL", "WORD", "STRING"};
    std::string binary = std::string("BIO") + std::string(6, '\0') + static_cast<char>(count);
    for (int i = 0; i < count; ++i) {
        const std::string name = RoutineName(stem, first + i);
        std::string field = name;
        field.resize(13, '\0');
        const bool function = i % function_every == 0;
        binary += field + std::string(2, '\0') + static_cast<char>(function ? 1 : 0) +
                  static_cast<char>(parameters);
        for (int p = 0; p < parameters; ++p)
            binary += static_cast<char>((i + p) % 5) + std::string(6, '\0');
        if (function)
            declarations += "    FUNC(" + name + ")," + k_words[i % 4] + "\r\n";
    }
    return binary;
}

// A prototype text of `size` bytes: filler of other declarations first, the
// given declarations at its end.
std::string MakePrototype(const char* label, const std::string& declarations, std::size_t size) {
    std::string text = "! Prototypes of the " + std::string(label) + " module\r\n";
    text.reserve(size);
    for (int n = 0; text.size() + declarations.size() < size; ++n) {
        text += n % 2 == 0 ? "    FUNC(OTHER" + std::to_string(n) + "),LONG\r\n"
                           : "    PROC(FILLER" + std::to_string(n) + ",SHORT,*STRING)\r\n";
    }
    text.resize(size - declarations.size(), ' ');
    return text + declarations;
}

// `binaries` binaries of `count` routines each sharing one prototype file.
Case MakeCase(const char* label, const char* stem, int binaries, int count, int parameters,
              int function_every, std::size_t prototype_size) {
    Case input;
    input.dir = MakeDir();
    std::string declarations;
    std::vector<std::string> contents;
    for (int b = 0; b < binaries; ++b)
        contents.push_back(
            MakeBinary(stem, b * count, count, parameters, function_every, declarations));
    const std::string text = MakePrototype(label, declarations, prototype_size);
    const std::string prototype = input.dir + "/" + label + ".cpy";
    Put(prototype, text);
    input.prototype_size = text.size();
    for (int b = 0; b < binaries; ++b) {
        const std::string name = input.dir + "/" + label + std::to_string(b);
        Put(name + ".bin", contents[b]);
        input.generations.push_back({name + ".bin", prototype, name + ".qrn"});
        input.input_bytes += contents[b].size() + text.size();
    }
    return input;
}

const Case& Typical() {
    static const Case kInput = MakeCase("typical", "CLK", 1, 10, 3, 2, 2048);
    return kInput;
}
const Case& Worst() {
    static const Case kInput = MakeCase("worst", "WORSTCASE", 1, 255, 64, 1, 65471);
    return kInput;
}
const Case& Big() {
    static const Case kInput = MakeCase("big", "WORSTCASE", 1, 255, 64, 1, 10'000'000);
    return kInput;
}
const Case& Thousand() {
    static const Case kInput = MakeCase("thousand", "F", 4, 250, 64, 1, 4 * 65471);
    return kInput;
}

// --- benchmarks --------------------------------------------------------------

void Run(engine::ConversionEngine& engine, const Case& input) {
    for (const Generation& g : input.generations)
        engine.generateInterfaceSource({g.binary, g.prototype, g.source, 1});
}

// The worst case as the generator receives it: the records that the reader
// and the parser make of its binary and prototype file, and its request.
struct ModuleInput {
    engine::InterfaceList interfaces;
    engine::ConversionRequest request;
};

const ModuleInput& WorstModule() {
    static const ModuleInput kInput = [] {
        // MakeBinary's parameter types and return words.
        constexpr engine::TypeCode kResults[] = {engine::TypeCode::Long, engine::TypeCode::Real,
                                                 engine::TypeCode::Short, engine::TypeCode::String};
        const Case& worst = Worst();
        const Generation& g = worst.generations.front();
        ModuleInput input;
        input.request = {g.binary, g.prototype, g.source, 1};
        for (int i = 0; i < 255; ++i) {
            engine::InterfaceRoutine routine;
            routine.name = RoutineName("WORSTCASE", i);
            routine.parameters.count = 64;
            for (int p = 0; p < 64; ++p)
                routine.parameters.types[p] = engine::ParameterTypeCode((i + p) % 5);
            routine.return_type = kResults[i % 4];
            input.interfaces.push_back(routine);
        }
        // The same module as the whole generation writes.
        CountingChannel user;
        engine::ConversionEngine engine(user);
        Run(engine, worst);
        if (engine::GenerateModule(input.interfaces, input.request) != Slurp(g.source)) {
            std::fprintf(stderr, "the module case differs from the worst case's module\n");
            std::abort();
        }
        return input;
    }();
    return kInput;
}

// A generation with the progress lines counted (the engine's cost alone) or
// also stored, as a form that keeps them would.
template <typename Channel>
void BenchGeneration(benchmark::State& bench, const Case& input) {
    Channel user;
    engine::ConversionEngine engine(user);
    std::size_t beyond_text = 0;
    for (auto _ : bench) {
        user.clear();
        const std::size_t live_before = g_live;
        g_peak = g_live;
        Run(engine, input);
        const std::size_t peak = g_peak - live_before;
        const std::size_t text = input.prototype_size + 64;
        beyond_text = std::max(beyond_text, peak > text ? peak - text : 0);
    }
    std::size_t module_bytes = 0;
    for (const Generation& g : input.generations)
        module_bytes += std::filesystem::file_size(g.source);
    bench.counters["module_bytes"] = static_cast<double>(module_bytes);
    bench.counters["progress_lines"] = static_cast<double>(user.count());
    bench.counters["peak_beyond_text_bytes"] = static_cast<double>(beyond_text);
    if (beyond_text >= (1u << 20))
        bench.SkipWithError("more than 1 MiB beyond the prototype text");
}

// The module alone, and the bytes allocated while it is built: the module's
// one string.
void BenchGenerateModuleWorstCase(benchmark::State& bench) {
    const ModuleInput& input = WorstModule();
    std::size_t module_bytes = 0;
    std::size_t allocated = 0;
    for (auto _ : bench) {
        const std::size_t live_before = g_live;
        g_peak = g_live;
        const std::string module = engine::GenerateModule(input.interfaces, input.request);
        benchmark::DoNotOptimize(module.data());
        module_bytes = module.size();
        allocated = g_peak - live_before;
    }
    bench.counters["module_bytes"] = static_cast<double>(module_bytes);
    bench.counters["allocated_bytes"] = static_cast<double>(allocated);
}

void WriteAll(int fd, const std::string& bytes) {
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
}

// Reads the inputs whole and writes the modules' bytes, plainly or as the
// engine does: new file, fsync, rename, fsync of the directory.
void BenchFloor(benchmark::State& bench, const Case& input, bool durable) {
    StoringChannel user;
    engine::ConversionEngine engine(user);
    Run(engine, input);
    std::vector<std::string> modules;
    for (const Generation& g : input.generations)
        modules.push_back(Slurp(g.source));
    const std::string copy = input.dir + "/copy.qrn";
    const std::string temp = input.dir + "/.copy.tmp";
    std::vector<char> buffer(input.input_bytes);
    for (auto _ : bench) {
        for (std::size_t i = 0; i < modules.size(); ++i) {
            const Generation& g = input.generations[i];
            for (const std::string* path : {&g.binary, &g.prototype}) {
                std::FILE* in = std::fopen(path->c_str(), "rb");
                benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
                std::fclose(in);
            }
            const int fd = ::open(durable ? temp.c_str() : copy.c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            WriteAll(fd, modules[i]);
            if (durable)
                ::fsync(fd);
            ::close(fd);
            if (durable) {
                std::rename(temp.c_str(), copy.c_str());
                const int dir = ::open(input.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
}

void BenchGenerationTypical(benchmark::State& s) {
    BenchGeneration<CountingChannel>(s, Typical());
}
void BenchPlainFloorTypical(benchmark::State& s) {
    BenchFloor(s, Typical(), false);
}
void BenchDurableFloorTypical(benchmark::State& s) {
    BenchFloor(s, Typical(), true);
}
void BenchGenerationWorstCase(benchmark::State& s) {
    BenchGeneration<CountingChannel>(s, Worst());
}
void BenchGenerationWorstCaseQuiet(benchmark::State& s) {
    BenchGeneration<QuietChannel>(s, Worst());
}
void BenchGenerationWorstCaseStoringLines(benchmark::State& s) {
    BenchGeneration<StoringChannel>(s, Worst());
}
void BenchPlainFloorWorstCase(benchmark::State& s) {
    BenchFloor(s, Worst(), false);
}
void BenchDurableFloorWorstCase(benchmark::State& s) {
    BenchFloor(s, Worst(), true);
}
void BenchGenerationBig10MB(benchmark::State& s) {
    BenchGeneration<CountingChannel>(s, Big());
}
void BenchPlainFloorBig10MB(benchmark::State& s) {
    BenchFloor(s, Big(), false);
}
void BenchDurableFloorBig10MB(benchmark::State& s) {
    BenchFloor(s, Big(), true);
}
void BenchGenerationThousandFunctions(benchmark::State& s) {
    BenchGeneration<CountingChannel>(s, Thousand());
}

BENCHMARK(BenchGenerationTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchPlainFloorTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchDurableFloorTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchGenerationWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchGenerationWorstCaseQuiet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchGenerationWorstCaseStoringLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchPlainFloorWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchDurableFloorWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchGenerationBig10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BenchPlainFloorBig10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BenchDurableFloorBig10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BenchGenerationThousandFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(BenchGenerateModuleWorstCase)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratios: the median when
// the run is repeated (--benchmark_repetitions), else the one figure.
class RatioReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double value =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.str()] = value;
            else if (run.run_type == Run::RT_Iteration)
                seconds[run.run_name.str()] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double get(const std::string& name) const {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto one = seconds.find(name);
        return one != seconds.end() ? one->second : 0;
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> medians;
};

void PrintRatio(const RatioReporter& r, const char* what, const char* a, const char* b) {
    const double x = r.get(a);
    const double y = r.get(b);
    if (x <= 0 || y <= 0)
        return;
    std::printf("  %-40s %8.2f\n", what, x / y);
}

__attribute__((noinline)) void MeasuredGeneration(engine::ConversionEngine& engine,
                                                  const Case& input) {
    Run(engine, input);
}

__attribute__((noinline)) std::size_t MeasuredGeneration(const ModuleInput& input) {
    return engine::GenerateModule(input.interfaces, input.request).size();
}

int RunOnce(const std::string& name) {
    if (name == "module") {
        const ModuleInput& input = WorstModule();
        engine::GenerateModule(input.interfaces, input.request);  // warm-up
        std::printf("%zu bytes\n", MeasuredGeneration(input));
        return 0;
    }
    const std::map<std::string, const Case& (*)()> cases{
        {"typical", Typical}, {"worst", Worst}, {"big", Big}, {"thousand", Thousand}};
    const auto found = cases.find(name);
    if (found == cases.end()) {
        std::fprintf(stderr, "no case %s\n", name.c_str());
        return 2;
    }
    const Case& input = found->second();
    QuietChannel user;
    engine::ConversionEngine engine(user);
    Run(engine, input);  // warm-up
    user.clear();
    MeasuredGeneration(engine, input);
    std::printf("%zu progress lines wanted\n", user.lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    if (argc == 2 && std::strncmp(argv[1], "--once=", 7) == 0) {
        status = RunOnce(argv[1] + 7);
    } else {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        std::printf("\nRatios (real time per iteration):\n");
        PrintRatio(reporter, "worst / plain floor", "BenchGenerationWorstCase",
                   "BenchPlainFloorWorstCase");
        PrintRatio(reporter, "worst / durable floor", "BenchGenerationWorstCase",
                   "BenchDurableFloorWorstCase");
        PrintRatio(reporter, "worst, lines stored / plain floor",
                   "BenchGenerationWorstCaseStoringLines", "BenchPlainFloorWorstCase");
        PrintRatio(reporter, "worst, lines stored / durable floor",
                   "BenchGenerationWorstCaseStoringLines", "BenchDurableFloorWorstCase");
        PrintRatio(reporter, "typical / plain floor", "BenchGenerationTypical",
                   "BenchPlainFloorTypical");
        PrintRatio(reporter, "typical / durable floor", "BenchGenerationTypical",
                   "BenchDurableFloorTypical");
        PrintRatio(reporter, "10 MB / plain floor", "BenchGenerationBig10MB",
                   "BenchPlainFloorBig10MB");
        PrintRatio(reporter, "module alone / worst", "BenchGenerateModuleWorstCase",
                   "BenchGenerationWorstCase");
        PrintRatio(reporter, "1,000 functions / worst (linear: ~4)",
                   "BenchGenerationThousandFunctions", "BenchGenerationWorstCase");
    }
    for (const std::string& dir : g_dirs) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return status;
}
