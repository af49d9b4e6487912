#include "host/mesh/outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/mesh/piece_triangulator.h"

namespace meshbool {
namespace {

struct RectCase {
    std::string name;
    std::vector<IntPoint> corners;  // three per triangle
    bool isRect;
};

TEST(TrianglesFormRect, OnlyTheTwoHalvesOfOneRectangle) {
    const IntPoint a(0, 0), b(4, 0), c(4, 3), d(0, 3);
    const std::vector<RectCase> cases = {
        {"halves across a-c", {a, b, c, a, c, d}, true},
        {"halves across b-d, turned", {c, d, b, d, a, b}, true},
        {"overlapping halves", {a, b, c, a, b, d}, false},
        {"the same half twice", {a, b, c, b, c, a}, false},
        {"one triangle", {a, b, c}, false},
        {"a corner off the box", {a, b, c, a, c, IntPoint(1, 3)}, false},
        {"a trapezoid", {a, b, IntPoint(3, 3), a, IntPoint(3, 3), d}, false},
    };
    for (const RectCase& rc : cases) {
        GridRect rect;
        EXPECT_EQ(
            TrianglesFormRect(rc.corners.data(), static_cast<int>(rc.corners.size() / 3), rect),
            rc.isRect)
            << rc.name;
        if (rc.isRect) {
            EXPECT_EQ(rect.x0, 0) << rc.name;
            EXPECT_EQ(rect.y0, 0) << rc.name;
            EXPECT_EQ(rect.x1, 4) << rc.name;
            EXPECT_EQ(rect.y1, 3) << rc.name;
        }
    }
}

// A box put on the grid four values at a time is what ToGrid of each clamped value gives: at
// zeros of either sign, halves of a unit either way, the limit and beyond, and at random.
TEST(FloatGrid, ToGridClampedIsToGridOfEachClampedValue) {
    std::mt19937 rng(7);
    for (const float extent : {1.0f, 5000.0f, 3.0e-20f, 1.0e30f}) {
        const FloatGrid grid(extent);
        const float limit = extent * 2.0f;
        const float unit = grid.ToFloat(1);
        std::vector<float> values = {0.0f,          -0.0f,          unit * 0.5f,  -unit * 0.5f,
                                     unit * 1.5f,   -unit * 1.5f,   unit * 0.25f, -unit * 0.75f,
                                     limit,         -limit,         limit * 1.5f, -limit * 4.0f,
                                     extent * 0.3f, -extent * 0.7f, unit,         -unit};
        std::uniform_real_distribution<float> anywhere(-limit * 1.2f, limit * 1.2f);
        for (int k = 0; k < 400; ++k) values.push_back(anywhere(rng));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float box[4] = {values[i], values[(i + 1) % values.size()],
                                  values[(i + 5) % values.size()], values[(i + 7) % values.size()]};
            const GridRect r = grid.ToGridClamped(box, limit);
            const auto at = [&](float v) { return grid.ToGrid(std::clamp(v, -limit, limit)); };
            EXPECT_EQ(r.x0, at(box[0])) << box[0] << " at " << extent;
            EXPECT_EQ(r.y0, at(box[1])) << box[1] << " at " << extent;
            EXPECT_EQ(r.x1, at(box[2])) << box[2] << " at " << extent;
            EXPECT_EQ(r.y1, at(box[3])) << box[3] << " at " << extent;
        }
    }
}

// The outline of a few triangles replaces whatever the paths held before: the same loops as
// into empty paths, whether they held fewer, as many or more loops, longer or shorter.
TEST(OutlineOfFewTriangles, SetsThePathsWhateverTheyHeld) {
    const IntPoint a(0, 0), b(4, 0), c(4, 3), d(0, 3), e(9, 0), f(12, 0), g(12, 5);
    const std::vector<std::vector<IntPoint>> triangleSets = {
        {a, b, c, a, c, d},           // one rectangle
        {a, b, c, e, f, g},           // two apart
        {a, b, c, a, c, d, e, f, g},  // a rectangle and a triangle apart
        {a, b, c},                    // one triangle
    };
    const Paths before[] = {
        {},
        {Path(9, IntPoint(7, 7))},
        {Path(2, IntPoint(1, 1)), Path(5, IntPoint(2, 2)), Path(3, IntPoint(3, 3))},
    };
    for (std::size_t t = 0; t < triangleSets.size(); ++t) {
        const auto& corners = triangleSets[t];
        const int count = static_cast<int>(corners.size() / 3);
        Paths fresh;
        OutlineOfFewTriangles(corners.data(), count, fresh);
        ASSERT_FALSE(fresh.empty());
        for (const Paths& held : before) {
            Paths reused = held;
            OutlineOfFewTriangles(corners.data(), count, reused);
            EXPECT_EQ(reused, fresh) << "set " << t << ", " << held.size() << " loops held";
        }
    }
}

// The triangles of a kept rectangle, made directly, are what the triangulator makes of its ring:
// the same points, triangles and outline sides, also into a piece that already holds points.
TEST(AddRectTriangles, SameAsTheTriangulatorOfItsRing) {
    const std::vector<GridRect> rects = {
        {0, 0, 4, 3},
        {-7, -9, -6, -8},
        {-5, 2, 30, 3},
        {-(cInt{1} << 25), -(cInt{1} << 25), cInt{1} << 25, 1},
    };
    PieceTriangulator triangulator;
    for (const GridRect& r : rects) {
        for (const bool prefilled : {false, true}) {
            PieceTriangles direct, ring;
            if (prefilled) {
                for (PieceTriangles* p : {&direct, &ring}) {
                    p->PointId(IntPoint(r.x0 - 1, r.y0));
                    p->PointId(IntPoint(r.x0, r.y0));
                }
            }
            AddRectTriangles(r, direct);
            ASSERT_TRUE(triangulator.Add(RectContour(r), {}, ring));
            EXPECT_EQ(direct.points, ring.points) << r.x0 << " " << prefilled;
            EXPECT_EQ(direct.triangles, ring.triangles) << r.x0 << " " << prefilled;
            EXPECT_EQ(direct.sidesOnOutline, ring.sidesOnOutline) << r.x0 << " " << prefilled;
        }
    }
}

// Loops of an orthogonal room near the rectangle: a box, optionally notched at a corner
// (an L), turned either way; sometimes a second one, sometimes a slanted quad.
Paths RandomLoops(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Paths loops;
    const int count = pick(1, 3) == 1 ? 2 : 1;
    for (int l = 0; l < count; ++l) {
        const cInt x0 = pick(-12, 12), y0 = pick(-12, 12);
        const cInt x1 = x0 + pick(1, 24), y1 = y0 + pick(1, 24);
        Path loop;
        if (pick(0, 5) == 0) {
            loop = {IntPoint(x0, y0), IntPoint(x1, y0 + pick(-3, 3)), IntPoint(x1, y1),
                    IntPoint(x0 + pick(-3, 3), y1)};
        } else if (pick(0, 2) == 0 && x1 - x0 > 1 && y1 - y0 > 1) {
            const cInt mx = pick(static_cast<int>(x0) + 1, static_cast<int>(x1) - 1);
            const cInt my = pick(static_cast<int>(y0) + 1, static_cast<int>(y1) - 1);
            loop = {IntPoint(x0, y0), IntPoint(x1, y0), IntPoint(x1, my),
                    IntPoint(mx, my), IntPoint(mx, y1), IntPoint(x0, y1)};
        } else {
            loop = {IntPoint(x0, y0), IntPoint(x1, y0), IntPoint(x1, y1), IntPoint(x0, y1)};
        }
        if (pick(0, 3) == 0) std::reverse(loop.begin(), loop.end());
        std::rotate(loop.begin(), loop.begin() + pick(0, static_cast<int>(loop.size()) - 1),
                    loop.end());
        loops.push_back(loop);
    }
    return loops;
}

// The cut of a rectangle by a straight run of the outline is what the clipper makes of the
// board and the loops: the same outcome and, where a part is kept, the same ring point for
// point (the triangles and their order follow from it).
TEST(CutRectByStraightEdge, AgreesWithTheClipper) {
    std::mt19937 rng(12);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::array<int, 4> seen{};
    ClipperLib::Clipper clipper;
    for (int trial = 0; trial < 20000; ++trial) {
        const cInt x0 = pick(-8, 8), y0 = pick(-8, 8);
        const GridRect board{x0, y0, x0 + pick(1, 10), y0 + pick(1, 10)};
        const std::array<IntPoint, 4> c = {
            IntPoint(board.x0, board.y0), IntPoint(board.x1, board.y0),
            IntPoint(board.x1, board.y1), IntPoint(board.x0, board.y1)};
        // Either diagonal, starting at any corner: the board's two faces as they may come.
        const int s = pick(0, 3);
        auto at = [&](int k) { return c[static_cast<std::size_t>((s + k) % 4)]; };
        const std::array<IntPoint, 6> corners = {at(0), at(1), at(2), at(0), at(2), at(3)};
        GridRect rect;
        ASSERT_TRUE(TrianglesFormRect(corners.data(), 2, rect));

        const Paths loops = RandomLoops(rng);
        GridRect kept;
        const RectCut cut = CutRectByStraightEdge(loops, rect, kept);
        ++seen[static_cast<std::size_t>(cut)];
        if (cut == RectCut::kUnsure) continue;

        Paths outline;
        OutlineOfFewTriangles(corners.data(), 2, outline);
        clipper.Clear();
        clipper.AddPaths(outline, ClipperLib::ptSubject, true);
        clipper.AddPaths(loops, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        ASSERT_TRUE(clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                                    ClipperLib::pftPositive));
        SCOPED_TRACE("trial " + std::to_string(trial));
        if (cut == RectCut::kNothing) {
            EXPECT_EQ(tree.ChildCount(), 0);
            continue;
        }
        ASSERT_EQ(tree.ChildCount(), 1);
        EXPECT_EQ(tree.Childs[0]->ChildCount(), 0);
        EXPECT_EQ(tree.Childs[0]->Contour, RectContour(cut == RectCut::kAll ? rect : kept));
    }
    // Every outcome came up often enough to mean something.
    for (int n : seen) EXPECT_GT(n, 200);
}

}  // namespace
}  // namespace meshbool
