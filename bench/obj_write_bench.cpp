// The host program's work after an evaluation, against a warm evaluation of the same floor in
// the same run: writing the OBJ file (formatting on every core and the file's pages filled by
// the system), formatting alone, and counting the boards for the summary line. The floor is
// the default Standard one at about 100k and 1M boards, built once per size through the
// plug-in module as `hostapp floor` builds it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>

#include "hostapp/board_count.h"
#include "hostapp/floor_command.h"
#include "hostapp/heap_setup.h"
#include "hostapp/obj_io.h"

namespace {

// Scale for about this many boards on the default base (thousands).
double ScaleFor(int kiloBoards) { return kiloBoards >= 1000 ? 1.69 : 5.35; }

// The floor of this size, built at its first use; one size at a time, as the 1M floor holds
// gigabytes.
hostapp::FloorBuild& Floor(int kiloBoards) {
    static std::unique_ptr<hostapp::FloorBuild> build;
    static int builtSize = 0;
    if (!build || builtSize != kiloBoards) {
        build.reset();
        build = std::make_unique<hostapp::FloorBuild>();
        builtSize = kiloBoards;
        hostapp::FloorOptions options;
        options.answerOk = true;
        options.assignments = {"Scale=" + std::to_string(ScaleFor(kiloBoards)),
                               "WarnMaxBoard=100000000"};
        std::string error;
        if (!hostapp::BuildFloor(options, *build, error)) {
            std::fprintf(stderr, "obj_write_bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
    return *build;
}

void SetCounters(benchmark::State& state, const Mesh& floor, double bytes) {
    state.counters["boards"] = hostapp::CountBoards(floor);
    state.counters["bytes"] = bytes;
    state.counters["bytes_per_s"] = benchmark::Counter(
        bytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A warm evaluation of the same floor, the yardstick of the write.
void BM_Evaluate(benchmark::State& state) {
    hostapp::FloorBuild& build = Floor(static_cast<int>(state.range(0)));
    for (auto _ : state) build.Reevaluate();
    state.counters["boards"] = hostapp::CountBoards(build.Floor());
}

// Writing the file as `hostapp floor --out` does, each time a new file in the system's
// temporary folder (removed afterwards, so that its pages are given back).
void BM_WriteObjFile(benchmark::State& state) {
    hostapp::FloorBuild& build = Floor(static_cast<int>(state.range(0)));
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("obj_write_bench." + std::to_string(::getpid()) + ".obj"))
                                 .string();
    double bytes = 0.0;
    for (auto _ : state) {
        std::string error;
        if (!hostapp::WriteObjFile(path, path, build.Floor(), build.UVChannel(), error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        bytes = static_cast<double>(std::filesystem::file_size(path));
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    SetCounters(state, build.Floor(), bytes);
}

// Counts what it is given and keeps nothing: the formatting alone.
class CountingBuffer : public std::streambuf {
  public:
    double bytes = 0.0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<double>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        bytes += 1.0;
        return c;
    }
};

void BM_FormatObj(benchmark::State& state) {
    hostapp::FloorBuild& build = Floor(static_cast<int>(state.range(0)));
    double bytes = 0.0;
    for (auto _ : state) {
        CountingBuffer counter;
        std::ostream out(&counter);
        hostapp::WriteObj(out, build.Floor(), build.UVChannel());
        bytes = counter.bytes;
    }
    SetCounters(state, build.Floor(), bytes);
}

void BM_CountBoards(benchmark::State& state) {
    hostapp::FloorBuild& build = Floor(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(hostapp::CountBoards(build.Floor()));
}

// Sizes in thousands of boards; each size's benchmarks run together, so the floor is built
// once per size.
BENCHMARK(BM_Evaluate)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteObjFile)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormatObj)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountBoards)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WriteObjFile)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FormatObj)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CountBoards)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // The host program's memory set-up, so that the evaluation is as warm as in the program.
    hostapp::SetUpHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
