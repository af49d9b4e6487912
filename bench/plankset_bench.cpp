// Boards per second of the floor modifier. Each benchmark takes the wanted board count as its
// argument and lays the default boards (1000 x 70) over a square base just large enough for
// about that many; the counters report the boards actually made ("board_count") and the rate
// ("boards", per second).
//
// The machine is shared, so the evaluations are also measured against the memory: before the
// benchmarks run, a large memcpy on one core gives the bandwidth of this run, and the
// bandwidth floor of an evaluation is the rate at which that bandwidth could merely write its
// result (the finished mesh's bytes per board: vertices, faces, map vertices and map faces).
// "floor_fraction" is the evaluation's rate over that floor; "result_bytes_per_board" is the
// size it is based on.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/scene/object.h"
#include "host/win32/message_box.h"
#include "hostapp/heap_setup.h"
#include "plankset/board_set.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace {

using plankset::PlanksetMod;

// The side of a square that holds about `boards` boards of length x width when margin extra
// boards fall on each row and extra rows on the square: (side / length + margin) *
// (side / width + margin) = boards, solved for side.
float SquareSideFor(double boards, double length, double width, double margin) {
    const double a = 1.0 / (length * width);
    const double b = margin / length + margin / width;
    const double c = margin * margin - boards;
    return static_cast<float>((-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a));
}

// A modifier with the default parameters that never stops to ask about the board count.
PlanksetMod* NewModifier() {
    auto* mod = static_cast<PlanksetMod*>(plankset::GetPlanksetModDesc()->Create(FALSE));
    mod->pblock->SetValue(plankset::WarnMaxBoard, 0, INT_MAX, 0);
    return mod;
}

float SideFor(PlanksetMod& mod, benchmark::State& state, double margin) {
    return SquareSideFor(static_cast<double>(state.range(0)),
                         static_cast<double>(mod.pblock->GetFloat(plankset::Length, 0, 0)),
                         static_cast<double>(mod.pblock->GetFloat(plankset::Width, 0, 0)), margin);
}

void ReportBoards(benchmark::State& state, std::size_t boards) {
    const auto n = static_cast<double>(boards);
    state.counters["board_count"] = benchmark::Counter(n);
    state.counters["boards"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StandardGenerator(benchmark::State& state) {
    PlanksetMod* mod = NewModifier();
    // The generator lays whole boards beyond the pattern box on every side: about two more
    // boards along each row and two more rows.
    const float half = SideFor(*mod, state, 2.0) * 0.5f;
    const Box3 patternBox(Point3(-half, -half, 0.0f), Point3(half, half, 0.0f));
    std::size_t boards = 0;
    for (auto _ : state) {
        Mesh boardMesh;
        plankset::BoardSet set;
        mod->BuildStandardPattern(patternBox, boardMesh, set.centres, set.rotations,
                                  set.tiltDirections, set.tiltAmounts, set.tiltMins,
                                  set.tiltExtents, set.uOffsets, set.vOffsets);
        boards = set.centres.size();
        benchmark::DoNotOptimize(boardMesh.verts.data());
        benchmark::ClobberMemory();
    }
    ReportBoards(state, boards);
    mod->DeleteThis();
}

// The node of the base object: at the origin, unturned.
class BenchNode : public INode {
  public:
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return 1; }
};

// A flat square facing +Z, centred on the origin, as two triangles.
Mesh SquareBase(float side) {
    const float h = side * 0.5f;
    Mesh mesh;
    mesh.setNumVerts(4);
    mesh.setVert(0, Point3(-h, -h, 0.0f));
    mesh.setVert(1, Point3(h, -h, 0.0f));
    mesh.setVert(2, Point3(h, h, 0.0f));
    mesh.setVert(3, Point3(-h, h, 0.0f));
    mesh.setNumFaces(2);
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.faces[0].setEdgeVisFlags(1, 1, 0);
    mesh.faces[1].setVerts(0, 2, 3);
    mesh.faces[1].setEdgeVisFlags(0, 1, 1);
    return mesh;
}

// The number of boards of a floor: its pieces of faces joined by shared vertices. (Material
// ids repeat beyond 65536 boards, so they cannot count a large floor.)
std::size_t CountPieces(const Mesh& mesh) {
    std::vector<DWORD> parent(mesh.verts.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<DWORD>(i);
    auto root = [&](DWORD v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Face& f : mesh.faces) {
        parent[root(f.v[1])] = root(f.v[0]);
        parent[root(f.v[2])] = root(f.v[0]);
    }
    std::vector<bool> used(parent.size(), false);
    std::size_t pieces = 0;
    for (const Face& f : mesh.faces) {
        const DWORD r = root(f.v[0]);
        if (!used[r]) {
            used[r] = true;
            ++pieces;
        }
    }
    return pieces;
}

// Heap bytes held by the process, and the most held since the last reset: every operator new
// and delete of the process passes through the replacements below.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void ResetPeak() { peakBytes = liveBytes.load(); }

// Bytes per second that one core copies with memcpy, measured at the start of the run.
double memcpyBandwidth = 0.0;

// The best of a few copies of a buffer far larger than the caches, both buffers touched first
// so that page faults stay out of the figure.
double MeasureMemcpyBandwidth() {
    constexpr std::size_t kBytes = std::size_t{256} << 20;
    std::vector<char> from(kBytes, 1), to(kBytes, 0);
    double best = 0.0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kBytes);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(to.data());
        const double seconds = std::chrono::duration<double>(stop - start).count();
        if (seconds > 0.0) best = std::max(best, static_cast<double>(kBytes) / seconds);
    }
    return best;
}

// The bytes of a finished mesh: what an evaluation must at least write.
std::size_t ResultBytes(const Mesh& mesh) {
    std::size_t bytes = mesh.verts.size() * sizeof(Point3) + mesh.faces.size() * sizeof(Face);
    for (int c = 0; c < mesh.getNumMaps(); ++c) {
        if (!mesh.mapSupport(c)) continue;
        bytes += mesh.Map(c).tv.size() * sizeof(UVVert) + mesh.Map(c).tf.size() * sizeof(TVFace);
    }
    return bytes;
}

void BM_MemcpyProbe(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(memcpyBandwidth);
    }
    state.counters["bytes_per_second"] = benchmark::Counter(memcpyBandwidth);
}

// The process's minor page faults so far: first touches of fresh memory.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Evaluates the modifier on base as the host's pipeline does, and reports boards per second and
// the peak heap bytes per board of one evaluation.
void RunEvaluation(benchmark::State& state, PlanksetMod* mod, const Mesh& base) {
    BenchNode node;
    Matrix3 contextTM;
    Box3 contextBox = base.getBoundingBox();
    ModContext mc;
    mc.tm = &contextTM;
    mc.box = &contextBox;
    TriObject object;
    ObjectState os(&object);
    ClearMessageBoxLog();
    // Two evaluations before timing, so that the process holds the memory an evaluation needs:
    // the host is a long-running process, and on this machine a first touch of fresh memory
    // costs more than the evaluation itself. One is not enough: from the second evaluation on,
    // the previous result stays held as the modifier's cache while the next one is built, so
    // the heap only reaches its steady size then.
    for (int warm = 0; warm < 2; ++warm) {
        object.mesh = base;
        mod->ModifyObject(0, mc, &os, &node);
    }
    std::size_t peak = 0;
    double seconds = 0.0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        // Every evaluation starts from the base, as the host's pipeline hands it over.
        object.mesh = base;
        const std::size_t before = liveBytes.load();
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        mod->ModifyObject(0, mc, &os, &node);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, peakBytes.load() - before);
        benchmark::DoNotOptimize(object.mesh.verts.data());
        benchmark::ClobberMemory();
    }
    // Fresh memory touched while timing: 0 when the warm-up left the heap at its steady size.
    state.counters["page_faults"] = benchmark::Counter(
        static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
    if (!MessageBoxLog().empty()) state.SkipWithError("the evaluation stopped at a message box");
    const std::size_t boards = CountPieces(object.mesh);
    ReportBoards(state, boards);
    const double perBoard = 1.0 / static_cast<double>(boards ? boards : 1);
    state.counters["bytes_per_board"] = benchmark::Counter(static_cast<double>(peak) * perBoard);
    const double resultBytes = static_cast<double>(ResultBytes(object.mesh)) * perBoard;
    state.counters["result_bytes_per_board"] = benchmark::Counter(resultBytes);
    const double rate = seconds > 0.0 ? static_cast<double>(boards) *
                                            static_cast<double>(state.iterations()) / seconds
                                      : 0.0;
    const double floorRate = resultBytes > 0.0 ? memcpyBandwidth / resultBytes : 0.0;
    state.counters["floor_fraction"] = benchmark::Counter(floorRate > 0.0 ? rate / floorRate : 0.0);
    mod->DeleteThis();
}

void BM_WholeEvaluation(benchmark::State& state) {
    PlanksetMod* mod = NewModifier();
    // The floor ends at the base's outline: about one partial board more on each row and one
    // partial row more.
    RunEvaluation(state, mod, SquareBase(SideFor(*mod, state, 1.0)));
}

// An L-shaped room with a square pillar hole, made of many small triangles as a modelled room
// is, with the boards turned by 30 degrees: the outline crosses boards at every angle.
Mesh LShapeWithHole(float side) {
    constexpr int kCells = 24;  // cells per side of the full square
    const float cell = side / static_cast<float>(kCells);
    Mesh mesh;
    auto vertexAt = [&](int i, int j) { return static_cast<DWORD>(j * (kCells + 1) + i); };
    mesh.setNumVerts((kCells + 1) * (kCells + 1));
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            mesh.setVert(static_cast<int>(vertexAt(i, j)),
                         Point3(static_cast<float>(i) * cell, static_cast<float>(j) * cell, 0.0f));
        }
    }
    std::vector<Face> faces;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const bool notch = i >= kCells / 2 && j >= kCells / 2;  // the missing quarter
            const bool pillar = i >= 4 && i < 7 && j >= 4 && j < 7;
            if (notch || pillar) continue;
            Face a{}, b{};
            a.setVerts(vertexAt(i, j), vertexAt(i + 1, j), vertexAt(i + 1, j + 1));
            b.setVerts(vertexAt(i, j), vertexAt(i + 1, j + 1), vertexAt(i, j + 1));
            faces.push_back(a);
            faces.push_back(b);
        }
    }
    mesh.setNumFaces(static_cast<int>(faces.size()));
    mesh.faces = faces;
    return mesh;
}

void BM_LShapedEvaluation(benchmark::State& state) {
    PlanksetMod* mod = NewModifier();
    mod->pblock->SetValue(plankset::Direction, 0, 0.5235988f, 0);
    // The L covers three quarters of its square less the pillar (9 of 576 cells).
    const double area = 0.75 - 9.0 / 576.0;
    const float side = SquareSideFor(static_cast<double>(state.range(0)) / area, 1000.0, 70.0, 1.0);
    RunEvaluation(state, mod, LShapeWithHole(side));
}

// The other patterns at about 10k boards each: Length is chosen so that the pattern's own
// board area puts about that many on a 20000 square.
void BM_PatternEvaluation(benchmark::State& state) {
    PlanksetMod* mod = NewModifier();
    const int pattern = static_cast<int>(state.range(0));
    mod->pblock->SetValue(plankset::FloorPattern, 0, pattern, 0);
    constexpr float kSide = 20000.0f;
    constexpr float kBoards = 10000.0f;
    const float boardArea = kSide * kSide / kBoards;
    float length = 1000.0f;
    switch (pattern) {
        case plankset::Herringbone:
        case plankset::Chevron:
            length = boardArea / 70.0f;  // boards of the default width
            break;
        case plankset::BasketWeave:
            length = std::sqrt(boardArea * 3.0f);  // three boards to a square cell
            break;
        case plankset::Hexagon:
            length = std::sqrt(boardArea / 2.598076f);  // a hexagon of circumradius r
            break;
        default:
            break;
    }
    mod->pblock->SetValue(plankset::Length, 0, length, 0);
    state.SetLabel(std::to_string(pattern));
    RunEvaluation(state, mod, SquareBase(kSide));
}

}  // namespace

BENCHMARK(BM_MemcpyProbe)->Iterations(1);
BENCHMARK(BM_StandardGenerator)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeEvaluation)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LShapedEvaluation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternEvaluation)
    ->Arg(plankset::Herringbone)
    ->Arg(plankset::Chevron)
    ->Arg(plankset::BasketWeave)
    ->Arg(plankset::Hexagon)
    ->Unit(benchmark::kMillisecond);

void* CountedAlloc(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const std::size_t now = liveBytes += malloc_usable_size(p);
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void CountedFree(void* p) {
    if (!p) return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

int main(int argc, char** argv) {
    // The host program's memory set-up: freed memory stays in the process and the heap has huge
    // pages where the system offers them. Otherwise the C library hands the large board arrays
    // back to the kernel after every iteration, and the benchmark measures page faults rather
    // than the modifier.
    hostapp::SetUpHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    memcpyBandwidth = MeasureMemcpyBandwidth();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
