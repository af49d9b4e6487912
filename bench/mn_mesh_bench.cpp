// Speed of the flat boolean that cuts a floor's boards to its base (MNMesh::MakeBoolean with
// type 2), on one core. About 100k boards of 1000 x 70 are laid in running-bond rows over: a
// square base whose low edges run exactly along board edges, an L-shaped base with a square hole
// made of cells (boards turned by 30 degrees), and a disk fanned into 20k triangles; and a few
// small boards on a thin strip of a base. Each iteration does what finishing does: poly meshes
// from both triangle meshes, both prepared, the boolean, and the result back as triangles. The
// counters give the boards laid ("board_count"), the rate ("boards", per second) and the
// triangles that come out.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/mesh/mesh.h"
#include "host/mesh/mn_mesh.h"

namespace {

constexpr float kLength = 1000.0f;
constexpr float kWidth = 70.0f;
constexpr float kGap = 2.0f;

struct Scene {
    Mesh boards;
    Mesh base;
    int boardCount = 0;
};

void AddTriangle(std::vector<Point3>& verts, std::vector<Face>& faces, Point3 a, Point3 b,
                 Point3 c) {
    const auto first = static_cast<DWORD>(verts.size());
    verts.insert(verts.end(), {a, b, c});
    Face f{};
    f.setVerts(first, first + 1, first + 2);
    faces.push_back(f);
}

void Finish(Mesh& m, const std::vector<Point3>& verts, const std::vector<Face>& faces) {
    m.setNumVerts(static_cast<int>(verts.size()));
    for (std::size_t i = 0; i < verts.size(); ++i) m.verts[i] = verts[i];
    m.setNumFaces(static_cast<int>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) m.faces[i] = faces[i];
}

// Running-bond rows of boards, turned by angle about the square's centre, over the square
// [0, side]^2 and a board beyond it; row 0 starts at the square's low corner when angle is 0.
void LayBoards(Scene& s, float side, float angle) {
    std::vector<Point3> verts;
    std::vector<Face> faces;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float mid = side / 2.0f;
    auto place = [&](float x, float y) {
        if (angle == 0.0f) return Point3(x, y, 0.0f);
        const float dx = x - mid, dy = y - mid;
        return Point3(mid + dx * c - dy * sn, mid + dx * sn + dy * c, 0.0f);
    };
    // Turned, the rows must reach the square's corners.
    const float reach = (angle == 0.0f ? 0.0f : side * 0.21f) + kLength;
    const int rows = static_cast<int>(std::ceil(reach / (kWidth + kGap)));
    const int columns = static_cast<int>(std::ceil(reach / (kLength + kGap)));
    for (int row = -rows; static_cast<float>(row) * (kWidth + kGap) < side + reach; ++row) {
        const float y = static_cast<float>(row) * (kWidth + kGap);
        const float shift = (row % 2 == 0) ? 0.0f : -kLength / 2.0f;
        for (int column = -columns;; ++column) {
            const float x = static_cast<float>(column) * (kLength + kGap) + shift;
            if (x >= side + reach) break;
            const auto first = static_cast<DWORD>(verts.size());
            verts.insert(verts.end(), {place(x, y), place(x + kLength, y),
                                       place(x + kLength, y + kWidth), place(x, y + kWidth)});
            const auto mat = static_cast<MtlID>(s.boardCount++);
            for (const DWORD k : {1u, 2u}) {
                Face f{};
                f.setVerts(first, first + k, first + k + 1);
                f.setMatID(mat);
                faces.push_back(f);
            }
        }
    }
    Finish(s.boards, verts, faces);
}

// The side of a square that holds about `boards` boards.
float SideFor(double boards) {
    return static_cast<float>(std::sqrt(boards * static_cast<double>(kLength + kGap) *
                                        static_cast<double>(kWidth + kGap)));
}

Scene Square(double boards) {
    Scene s;
    const float side = SideFor(boards);
    // Row 0 lies on the square's low edge and the even rows' boards start on its left edge.
    LayBoards(s, side, 0.0f);
    std::vector<Point3> verts;
    std::vector<Face> faces;
    const Point3 p0(0.0f, 0.0f, 0.0f), p1(side, 0.0f, 0.0f), p2(side, side, 0.0f),
        p3(0.0f, side, 0.0f);
    AddTriangle(verts, faces, p0, p1, p2);
    AddTriangle(verts, faces, p0, p2, p3);
    Finish(s.base, verts, faces);
    return s;
}

// An L (the square less its upper right quarter) with a square hole, as cells of two triangles.
Scene LWithHole(double boards) {
    Scene s;
    // Turned, the rows cover about twice the square.
    const float side = SideFor(boards / 2.0);
    LayBoards(s, side, std::numbers::pi_v<float> / 6.0f);
    std::vector<Point3> verts;
    std::vector<Face> faces;
    constexpr int n = 8;
    const float cell = side / n;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i >= n / 2 && j >= n / 2) continue;
            if (i == 1 && j == 5) continue;
            const Point3 a(static_cast<float>(i) * cell, static_cast<float>(j) * cell, 0.0f);
            const Point3 b(static_cast<float>(i + 1) * cell, static_cast<float>(j) * cell, 0.0f);
            const Point3 c(static_cast<float>(i + 1) * cell, static_cast<float>(j + 1) * cell,
                           0.0f);
            const Point3 d(static_cast<float>(i) * cell, static_cast<float>(j + 1) * cell, 0.0f);
            AddTriangle(verts, faces, a, b, c);
            AddTriangle(verts, faces, a, c, d);
        }
    }
    Finish(s.base, verts, faces);
    return s;
}

// A disk fanned from its centre into 20k triangles.
Scene Disk(double boards) {
    Scene s;
    const float side = SideFor(boards);
    LayBoards(s, side, 0.0f);
    std::vector<Point3> verts;
    std::vector<Face> faces;
    constexpr int n = 20000;
    const float r = side / 2.0f;
    const Point3 centre(r, r, 0.0f);
    for (int k = 0; k < n; ++k) {
        const double a0 = 2.0 * std::numbers::pi * k / n, a1 = 2.0 * std::numbers::pi * (k + 1) / n;
        const Point3 p(r + r * static_cast<float>(std::cos(a0)),
                       r + r * static_cast<float>(std::sin(a0)), 0.0f);
        const Point3 q(r + r * static_cast<float>(std::cos(a1)),
                       r + r * static_cast<float>(std::sin(a1)), 0.0f);
        AddTriangle(verts, faces, centre, p, q);
    }
    Finish(s.base, verts, faces);
    return s;
}

// A base one unit wide and a million long, with a few small boards at its foot (the argument is
// their number): the tile grid must follow the boards, not lay the whole strip out in rows.
Scene ThinStrip(double boards) {
    Scene s;
    std::vector<Point3> verts;
    std::vector<Face> faces;
    const int n = static_cast<int>(boards);
    for (int k = 0; k < n; ++k) {
        const float y = static_cast<float>(k);
        AddTriangle(verts, faces, Point3(0.25f, y, 0), Point3(0.75f, y, 0),
                    Point3(0.75f, y + 0.5f, 0));
        AddTriangle(verts, faces, Point3(0.25f, y, 0), Point3(0.75f, y + 0.5f, 0),
                    Point3(0.25f, y + 0.5f, 0));
    }
    Finish(s.boards, verts, faces);
    s.boardCount = n;
    verts.clear();
    faces.clear();
    AddTriangle(verts, faces, Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1e6f, 0));
    AddTriangle(verts, faces, Point3(0, 0, 0), Point3(1, 1e6f, 0), Point3(0, 1e6f, 0));
    Finish(s.base, verts, faces);
    return s;
}

void Run(benchmark::State& state, Scene (*make)(double)) {
    const Scene s = make(static_cast<double>(state.range(0)));
    std::size_t triangles = 0;
    for (auto _ : state) {
        MNMesh a(s.boards), b(s.base);
        a.PrepForBoolean();
        b.PrepForBoolean();
        MNMesh result;
        result.MakeBoolean(a, b, MESHBOOL_INTERSECTION);
        Mesh out;
        result.OutToTri(out);
        triangles = out.faces.size();
        benchmark::DoNotOptimize(out.faces.data());
    }
    const auto n = static_cast<double>(s.boardCount);
    state.counters["board_count"] = benchmark::Counter(n);
    state.counters["boards"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles_out"] = benchmark::Counter(static_cast<double>(triangles));
}

void BM_BooleanSquare(benchmark::State& state) { Run(state, Square); }
void BM_BooleanLWithHole30Degrees(benchmark::State& state) { Run(state, LWithHole); }
void BM_BooleanDisk20kTriangles(benchmark::State& state) { Run(state, Disk); }
void BM_BooleanThinStripFewBoards(benchmark::State& state) { Run(state, ThinStrip); }

BENCHMARK(BM_BooleanSquare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooleanLWithHole30Degrees)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooleanDisk20kTriangles)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BooleanThinStripFewBoards)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process, as the host's own allocator does: otherwise the C
    // library hands the large mesh arrays back to the kernel after every iteration, and the
    // benchmark measures page faults rather than the boolean.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
