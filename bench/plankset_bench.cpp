// Boards per second of the floor modifier. Each benchmark takes the wanted board count as its
// argument and lays the default boards (1000 x 70) over a square base just large enough for
// about that many; the counters report the boards actually made ("board_count") and the rate
// ("boards", per second).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <climits>
#include <cmath>
#include <vector>

#include "host/scene/object.h"
#include "host/win32/message_box.h"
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

void BM_WholeEvaluation(benchmark::State& state) {
    PlanksetMod* mod = NewModifier();
    // The floor ends at the base's outline: about one partial board more on each row and one
    // partial row more.
    const Mesh base = SquareBase(SideFor(*mod, state, 1.0));
    BenchNode node;
    Matrix3 contextTM;
    Box3 contextBox = base.getBoundingBox();
    ModContext mc;
    mc.tm = &contextTM;
    mc.box = &contextBox;
    TriObject object;
    ObjectState os(&object);
    ClearMessageBoxLog();
    for (auto _ : state) {
        // Every evaluation starts from the base, as the host's pipeline hands it over.
        object.mesh = base;
        mod->ModifyObject(0, mc, &os, &node);
        benchmark::DoNotOptimize(object.mesh.verts.data());
        benchmark::ClobberMemory();
    }
    if (!MessageBoxLog().empty()) state.SkipWithError("the evaluation stopped at a message box");
    ReportBoards(state, CountPieces(object.mesh));
    mod->DeleteThis();
}

}  // namespace

BENCHMARK(BM_StandardGenerator)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeEvaluation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process, as the host's own allocator does: otherwise the C
    // library hands the large board arrays back to the kernel after every iteration, and the
    // benchmark measures page faults rather than the modifier.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
