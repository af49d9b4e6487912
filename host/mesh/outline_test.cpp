#include "host/mesh/outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// Puts points along some of the loop's edges parallel to an axis, splitting them into runs of
// pieces in a line.
void SplitLevelEdges(Path& loop, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Path split;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const IntPoint a = loop[i];
        const IntPoint b = loop[(i + 1) % loop.size()];
        split.push_back(a);
        if (a.X != b.X && a.Y != b.Y) continue;
        const cInt length = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
        const cInt dx = (b.X > a.X) - (b.X < a.X), dy = (b.Y > a.Y) - (b.Y < a.Y);
        // Points at increasing distances along it.
        cInt along = 0;
        for (int k = pick(0, 3); k > 0 && along + 1 < length; --k) {
            along = pick(static_cast<int>(along) + 1, static_cast<int>(length) - 1);
            split.emplace_back(a.X + dx * along, a.Y + dy * along);
        }
    }
    loop.swap(split);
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
        // A wall may come in several straight pieces, as a room's mesh has points along it.
        if (pick(0, 1) == 0) SplitLevelEdges(loop, rng);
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

// What the clipper makes of a board's ring and the loops, as the flat boolean reads it: nothing,
// or the one ring of the kept part (a part with holes or in pieces is left empty).
struct ClipperCut {
    bool any = false;
    Path contour;
    bool single = false;
};

ClipperCut ClipWithClipper(const Path& ring, const Paths& loops) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(ring, ClipperLib::ptSubject, true);
    clipper.AddPaths(loops, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    EXPECT_TRUE(clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero,
                                ClipperLib::pftPositive));
    ClipperCut cut;
    cut.any = tree.ChildCount() > 0;
    if (tree.ChildCount() == 1 && tree.Childs[0]->ChildCount() == 0) {
        cut.single = true;
        cut.contour = tree.Childs[0]->Contour;
    }
    return cut;
}

// Runs the straight cut of a convex ring and, where it decides, checks it against the clipper:
// no part where the clipper keeps none, and otherwise the clipper's ring point for point (so
// the triangles the triangulator makes of it, and their order, are the same), which is never
// the board itself. Returns the outcome.
RectCut CheckConvexCut(const Path& ring, const Paths& loops) {
    Path kept = {IntPoint(99, 99)};  // what it held must not matter
    const RectCut cut = CutConvexByStraightEdge(ring, loops, kept);
    EXPECT_NE(cut, RectCut::kAll);
    if (cut == RectCut::kUnsure) return cut;
    const ClipperCut reference = ClipWithClipper(ring, loops);
    if (cut == RectCut::kNothing) {
        EXPECT_FALSE(reference.any);
        return cut;
    }
    EXPECT_TRUE(reference.single);
    EXPECT_EQ(kept, reference.contour);
    const bool allCorners = std::all_of(kept.begin(), kept.end(), [&](const IntPoint& p) {
        return std::find(ring.begin(), ring.end(), p) != ring.end();
    });
    EXPECT_FALSE(allCorners);
    return cut;
}

// A region whose outline runs along the line x = at (axis 0) or y = at (axis 1) from lo to hi,
// and turns away from it on the side below (coordinates less than at) or above it, far from
// the board; its far side zigzags through the rows and columns of the given points, so that the
// clipper's scan stops on them, and the line comes in pieces split at the given places.
// Counter-clockwise: the region is on that side.
Path RegionAlongLine(int axis, cInt at, cInt lo, cInt hi, bool below,
                     const std::vector<cInt>& stops, std::vector<cInt> splits) {
    std::sort(splits.begin(), splits.end());
    const cInt far = below ? at - 100000 : at + 100000;
    Path loop;
    // Along the line, then back on the far side through the stops (lo < stop < hi).
    std::vector<cInt> back(stops);
    std::sort(back.begin(), back.end());
    back.erase(std::unique(back.begin(), back.end()), back.end());
    loop.emplace_back(at, lo);
    // The line in pieces where a split is given (lo < split < hi).
    for (cInt split : splits) {
        if (split > loop.back().Y && split < hi) loop.emplace_back(at, split);
    }
    loop.emplace_back(at, hi);
    loop.emplace_back(far, hi);
    int zig = 0;
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        if (*it <= lo || *it >= hi) continue;
        loop.emplace_back(far + (zig++ % 2 == 0 ? 0 : (below ? -7 : 7)), *it);
    }
    loop.emplace_back(far, lo);
    // Built with the line as x = at running up: counter-clockwise when the region is below.
    if (!below) std::reverse(loop.begin(), loop.end());
    if (axis == 1) {
        // Mirrored across the diagonal: y = at, and the turn reversed.
        for (IntPoint& p : loop) std::swap(p.X, p.Y);
        std::reverse(loop.begin(), loop.end());
    }
    return loop;
}

// A turned board cut by a straight run of the outline is what the clipper makes of it, over
// boards at many angles and sizes and lines through them everywhere, corners and one unit off
// them included, with the region on either side, as a hole, or on both sides.
TEST(CutConvexByStraightEdge, AgreesWithTheClipper) {
    std::mt19937 rng(18);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    const double pi = 3.14159265358979323846;
    const std::array<double, 9> angles = {0.0,           pi / 2,  1e-4,
                                          pi / 2 - 1e-3, pi / 4,  pi / 6,
                                          pi / 3 + 1e-6, -pi / 6, 0.0};  // the last: at random
    std::array<int, 4> seen{};
    int trials = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        double angle = angles[static_cast<std::size_t>(pick(0, 8))];
        if (angle == 0.0 && pick(0, 1) == 1) angle = real(-pi, pi);
        // Half sizes from a few units to large.
        const double scale = std::pow(10.0, real(0.3, pick(0, 3) == 0 ? 5.0 : 2.0));
        const double w = scale * real(0.5, 1.0), h = scale * real(0.05, 1.0);
        const double cx = real(-100.0, 100.0) + (pick(0, 5) == 0 ? real(-1e6, 1e6) : 0.0);
        const double cy = real(-100.0, 100.0) + (pick(0, 5) == 0 ? real(-1e6, 1e6) : 0.0);
        const double ca = std::cos(angle), sa = std::sin(angle);
        std::array<IntPoint, 4> c;
        const double sx[4] = {-w, w, w, -w}, sy[4] = {-h, -h, h, h};
        for (std::size_t k = 0; k < 4; ++k) {
            c[k] = IntPoint(std::llround(cx + ca * sx[k] - sa * sy[k]),
                            std::llround(cy + sa * sx[k] + ca * sy[k]));
        }
        // The board's two faces, across either diagonal from any corner, as its outline.
        const int s = pick(0, 3);
        auto at = [&](int k) { return c[static_cast<std::size_t>((s + k) % 4)]; };
        const std::array<IntPoint, 6> corners = {at(0), at(1), at(2), at(0), at(2), at(3)};
        if (Cross(corners[0], corners[1], corners[2]) <= 0 ||
            Cross(corners[3], corners[4], corners[5]) <= 0) {
            continue;
        }
        Paths outline;
        OutlineOfFewTriangles(corners.data(), 2, outline);
        ASSERT_EQ(outline.size(), 1u);
        const Path& ring = outline[0];
        GridRect box;
        for (const IntPoint& p : ring) box.Add(p);

        const int axis = pick(0, 1);
        const cInt lo = axis == 0 ? box.x0 : box.y0, hi = axis == 0 ? box.x1 : box.y1;
        const IntPoint& corner = ring[static_cast<std::size_t>(pick(0, 3))];
        const cInt cornerAt = axis == 0 ? corner.X : corner.Y;
        cInt line = 0;
        switch (pick(0, 3)) {
            case 0:
                line = cornerAt;
                break;
            case 1:
                line = cornerAt + (pick(0, 1) == 0 ? -1 : 1);
                break;
            default:
                line = lo + static_cast<cInt>(real(-0.05, 1.05) * static_cast<double>(hi - lo));
                break;
        }
        // The line runs past the box by at least a unit at both ends.
        const cInt across0 = (axis == 0 ? box.y0 : box.x0) - pick(1, 30);
        const cInt across1 = (axis == 0 ? box.y1 : box.x1) + pick(1, 30);
        // Scan stops across the board: its corners' rows, one off them, and at random.
        std::vector<cInt> stops;
        const cInt a0 = axis == 0 ? box.y0 : box.x0, a1 = axis == 0 ? box.y1 : box.x1;
        for (int k = pick(0, 6); k > 0; --k) {
            const IntPoint& p = ring[static_cast<std::size_t>(pick(0, 3))];
            stops.push_back((axis == 0 ? p.Y : p.X) + pick(-1, 1));
        }
        for (int k = pick(0, 12); k > 0; --k) {
            stops.push_back(a0 + static_cast<cInt>(real(0.0, 1.0) * static_cast<double>(a1 - a0)));
        }
        // The line in one piece or split, across the board and near its corners.
        std::vector<cInt> splits;
        if (pick(0, 1) == 0) {
            for (int k = pick(1, 3); k > 0; --k) {
                splits.push_back(
                    pick(0, 2) == 0
                        ? stops.empty() ? a0 : stops[0] + pick(-1, 1)
                        : across0 + static_cast<cInt>(real(0.0, 1.0) *
                                                      static_cast<double>(across1 - across0)));
            }
        }
        const bool below = pick(0, 1) == 0;
        Paths loops;
        switch (pick(0, 5)) {
            case 0:  // a hole on the other side, in a region around everything
                loops.push_back(Path{IntPoint(-(cInt{1} << 24), -(cInt{1} << 24)),
                                     IntPoint(cInt{1} << 24, -(cInt{1} << 24)),
                                     IntPoint(cInt{1} << 24, cInt{1} << 24),
                                     IntPoint(-(cInt{1} << 24), cInt{1} << 24)});
                loops.push_back(
                    RegionAlongLine(axis, line, across0, across1, !below, stops, splits));
                std::reverse(loops.back().begin(), loops.back().end());
                break;
            case 1:  // that and the region as well: both sides kept
                loops.push_back(Path{IntPoint(-(cInt{1} << 24), -(cInt{1} << 24)),
                                     IntPoint(cInt{1} << 24, -(cInt{1} << 24)),
                                     IntPoint(cInt{1} << 24, cInt{1} << 24),
                                     IntPoint(-(cInt{1} << 24), cInt{1} << 24)});
                loops.push_back(
                    RegionAlongLine(axis, line, across0, across1, below, stops, splits));
                break;
            case 2:  // turned the wrong way: no region
                loops.push_back(
                    RegionAlongLine(axis, line, across0, across1, below, stops, splits));
                std::reverse(loops.back().begin(), loops.back().end());
                break;
            default:
                loops.push_back(
                    RegionAlongLine(axis, line, across0, across1, below, stops, splits));
                break;
        }
        std::rotate(loops.back().begin(),
                    loops.back().begin() + pick(0, static_cast<int>(loops.back().size()) - 1),
                    loops.back().end());
        SCOPED_TRACE("trial " + std::to_string(trial));
        ++seen[static_cast<std::size_t>(CheckConvexCut(ring, loops))];
        ++trials;
        if (HasFailure()) break;
    }
    EXPECT_GE(trials, 20000);
    // Cut, dropped and left to the clipper often enough to mean something.
    EXPECT_GT(seen[static_cast<std::size_t>(RectCut::kPart)], 5000);
    EXPECT_GT(seen[static_cast<std::size_t>(RectCut::kNothing)], 1000);
    EXPECT_GT(seen[static_cast<std::size_t>(RectCut::kUnsure)], 1000);
}

struct ConvexCase {
    std::string name;
    Path ring;
    Paths loops;
    RectCut expected;
};

// Rare shapes: corners on the line and one unit off it, the wall in pieces or doubling back,
// a board edge parallel to an axis, five corners, a sliver whose part rounds to nothing, a ring
// that is not convex, far coordinates.
TEST(CutConvexByStraightEdge, RareShapes) {
    const Path diamond = {IntPoint(0, -10), IntPoint(10, 0), IntPoint(0, 10), IntPoint(-10, 0)};
    const auto wall = [](int axis, cInt at, bool below, std::vector<cInt> splits = {}) {
        return RegionAlongLine(axis, at, -100, 100, below, {}, std::move(splits));
    };
    const auto reversed = [](Path p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    const Path everything = {IntPoint(-1000000, -1000000), IntPoint(1000000, -1000000),
                             IntPoint(1000000, 1000000), IntPoint(-1000000, 1000000)};
    const cInt big = (cInt{1} << 24) - 100;
    Path farDiamond = diamond;
    for (IntPoint& p : farDiamond) p = IntPoint(p.X + big, p.Y - big);
    const std::vector<ConvexCase> cases = {
        {"through the middle, kept below", diamond, {wall(0, 3, true)}, RectCut::kPart},
        {"through the middle, kept above", diamond, {wall(0, 3, false)}, RectCut::kPart},
        {"level, kept below", diamond, {wall(1, -4, true)}, RectCut::kPart},
        {"level, kept above", diamond, {wall(1, -4, false)}, RectCut::kPart},
        {"through a corner", diamond, {wall(0, 0, true)}, RectCut::kUnsure},
        {"through the box's corner", diamond, {wall(1, 10, true)}, RectCut::kUnsure},
        {"one unit inside a corner", diamond, {wall(0, 9, false)}, RectCut::kPart},
        {"one unit inside, the rest kept", diamond, {wall(1, -9, false)}, RectCut::kPart},
        {"no region on either side", diamond, {reversed(wall(0, 3, true))}, RectCut::kNothing},
        {"region on both sides", diamond, {everything, wall(0, 3, true)}, RectCut::kUnsure},
        {"a hole on one side", diamond, {everything, reversed(wall(1, 2, true))}, RectCut::kPart},
        {"the wall in pieces", diamond, {wall(0, -2, true, {-30, -3, 0, 4})}, RectCut::kPart},
        {"the wall doubling back",
         diamond,
         {Path{IntPoint(3, -100), IntPoint(3, 50), IntPoint(3, -50), IntPoint(-100, -50),
               IntPoint(-100, -100)}},
         RectCut::kUnsure},
        {"a second wall near", diamond, {wall(0, 3, true), wall(1, 5, false)}, RectCut::kUnsure},
        {"a level board edge",
         {IntPoint(0, 0), IntPoint(10, 2), IntPoint(8, 6), IntPoint(-2, 6)},
         {wall(0, 3, true)},
         RectCut::kPart},
        {"five corners",
         {IntPoint(0, 0), IntPoint(10, 1), IntPoint(13, 7), IntPoint(5, 12), IntPoint(-3, 6)},
         {wall(0, 4, false)},
         RectCut::kPart},
        {"a level foot that is not the wall",
         {IntPoint(0, 0), IntPoint(10, 1), IntPoint(13, 7), IntPoint(5, 12), IntPoint(-3, 6)},
         {wall(0, 6, false)},
         RectCut::kUnsure},
        {"a sliver whose crossings round together, kept left",
         {IntPoint(0, 0), IntPoint(100, 1), IntPoint(99, 1)},
         {wall(0, 50, true)},
         RectCut::kUnsure},
        {"a sliver whose crossings round together, kept right",
         {IntPoint(0, 0), IntPoint(100, 1), IntPoint(99, 1)},
         {wall(0, 50, false)},
         RectCut::kUnsure},
        {"not convex",
         {IntPoint(0, 0), IntPoint(10, 0), IntPoint(5, 3), IntPoint(10, 10), IntPoint(0, 10)},
         {wall(1, 5, true)},
         RectCut::kUnsure},
        {"far out",
         farDiamond,
         {RegionAlongLine(0, big + 3, -big - 100, -big + 100, true, {}, {})},
         RectCut::kPart},
    };
    for (const ConvexCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckConvexCut(c.ring, c.loops), c.expected);
    }
}

}  // namespace
}  // namespace meshbool
