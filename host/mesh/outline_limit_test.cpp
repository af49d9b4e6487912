// The limit on an inset bevel's outline moves: caps that would fold take shorter moves, every
// other cap keeps its full miters bit for bit.
#include "host/mesh/outline_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_temp_data.h"
#include "testing/fp_trap.h"

namespace {

// A convex or star-shaped polygon, counter-clockwise, fanned from its first corner (so that a
// corner on a straight side makes an ear of no area).
Mesh Fan(const std::vector<Point3>& corners) {
    Mesh m;
    m.setNumVerts(static_cast<int>(corners.size()));
    m.verts = corners;
    m.setNumFaces(static_cast<int>(corners.size()) - 2);
    for (std::size_t f = 0; f + 2 < corners.size(); ++f) {
        m.faces[f].setVerts(0, static_cast<DWORD>(f + 1), static_cast<DWORD>(f + 2));
    }
    return m;
}

std::vector<Point3> Turned(std::vector<Point3> corners, float angle, Point3 shift) {
    for (Point3& p : corners) {
        p = Point3(p.x * std::cos(angle) - p.y * std::sin(angle),
                   p.x * std::sin(angle) + p.y * std::cos(angle), 0.0f) +
            shift;
    }
    return corners;
}

// Selects every face.
BitArray SelectAll(Mesh& m) {
    BitArray all(m.getNumFaces());
    all.SetAll();
    m.FaceSel() = all;
    return all;
}

// Extrudes every face: the caps, selected, lie on copies of the vertices at the same places.
void ExtrudeAll(Mesh& m) {
    const BitArray all = SelectAll(m);
    MeshDelta extrusion(m);
    extrusion.ExtrudeFaces(m, all, nullptr);
    extrusion.Apply(m);
}

struct Inset {
    Mesh mesh;                  // the cap extruded, then inset by outline and raised by 1
    Tab<Point3> full, limited;  // the outline directions before and after the limit
    int corners = 0;            // the cap's vertices are 0 .. corners - 1; their copies follow
};

// Extrudes the whole cap and bevels the extrusion's cap by outline, as the floor's finishing
// does with its chamfer.
Inset InsetCap(Mesh cap, float outline) {
    Inset r;
    r.corners = cap.getNumVerts();
    ExtrudeAll(cap);

    BitArray capVerts(cap.getNumVerts());
    for (int v = r.corners; v < cap.getNumVerts(); ++v) capVerts.Set(v);
    MeshTempData temp(&cap);
    Tab<Point3>& up = *temp.FaceExtDir(1);
    for (int v = 0; v < up.Count(); ++v) up[v] = Point3::ZAxis;
    Tab<Point3>& dirs = *temp.OutlineDir(1);
    r.full = dirs;
    LimitOutlineDirs(cap, outline, dirs);
    r.limited = dirs;
    MeshDelta bevel(cap);
    bevel.Bevel(cap, capVerts, outline, &dirs, 1.0f, &up);
    bevel.Apply(cap);
    r.mesh = cap;
    return r;
}

bool SameBits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof(Point3)) == 0; }

TEST(LimitOutlineDirs, CapsThatDoNotFoldKeepEveryMiter) {
    ScopedFpTrap trap;
    const std::vector<Point3> board = {Point3(0, 0, 0), Point3(1000, 0, 0), Point3(1000, 70, 0),
                                       Point3(0, 70, 0)};
    std::vector<Point3> hexagon;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        hexagon.emplace_back(3.0f * std::cos(a), 3.0f * std::sin(a), 0.0f);
    }
    struct Case {
        const char* name;
        Mesh cap;
    };
    const std::vector<Case> cases = {
        {"board", Fan(board)},
        {"board turned by 30 degrees far from the origin",
         Fan(Turned(board, 0.5235988f, Point3(3717.25f, -1843.5f, 0)))},
        {"hexagon", Fan(hexagon)},
        // Corners on the straight sides: the fan's ears along them have no area.
        {"board with corners along its sides",
         Fan({Point3(0, 0, 0), Point3(400, 0, 0), Point3(1000, 0, 0), Point3(1000, 70, 0),
              Point3(700, 70, 0), Point3(0, 70, 0)})},
        {"cut end at 45 degrees, edges longer than the inset takes",
         Fan({Point3(0, 0, 0), Point3(10, 0, 0), Point3(11.5f, 1.5f, 0), Point3(0, 1.5f, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inset r = InsetCap(c.cap, -0.5f);
        ASSERT_EQ(r.full.Count(), r.limited.Count());
        for (int v = 0; v < r.full.Count(); ++v) {
            EXPECT_TRUE(SameBits(r.full[v], r.limited[v])) << "vertex " << v;
        }
    }
}

// Faces that face down (their normal's z below 0 beyond rounding), and cap vertices that left
// the convex footprint given by its counter-clockwise corners.
void ExpectNoFold(const Inset& r, const std::vector<Point3>& footprint) {
    const Mesh& m = r.mesh;
    for (int f = 0; f < m.getNumFaces(); ++f) {
        const Point3 n = m.FaceNormal(f);
        EXPECT_GE(n.z, -1e-6f * n.Length()) << "face " << f << " faces down";
    }
    for (int v = r.corners; v < m.getNumVerts(); ++v) {
        const Point3 p = m.getVert(v);
        for (std::size_t i = 0; i < footprint.size(); ++i) {
            const Point3& a = footprint[i];
            const Point3& b = footprint[(i + 1) % footprint.size()];
            const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            EXPECT_GE(side, -1e-4f * (b - a).Length()) << "vertex " << v << " left edge " << i;
        }
    }
}

TEST(LimitOutlineDirs, FoldingCapsTakeShorterMoves) {
    ScopedFpTrap trap;
    struct Case {
        const char* name;
        std::vector<Point3> corners;
    };
    const std::vector<Case> cases = {
        // Narrower than twice the inset: full miters cross.
        {"sliver 0.3 wide",
         {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0.3f, 0), Point3(0, 0.3f, 0)}},
        // The clip's corner cut: an edge 0.23 long between two long ones at 30 degrees.
        {"short edge at a cut corner",
         {Point3(0, 0, 0), Point3(60, 0, 0), Point3(60.2f, 0.115f, 0), Point3(0, 35, 0)}},
        {"thin triangle", {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 1, 0)}},
        {"sliver turned far from the origin",
         Turned({Point3(0, 0, 0), Point3(50, 0, 0), Point3(50, 0.6f, 0), Point3(0, 0.6f, 0)},
                0.5235988f, Point3(2771.25f, 3672.5f, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inset r = InsetCap(Fan(c.corners), -0.5f);
        ExpectNoFold(r, c.corners);
        // Something was given up, but no move grew or turned.
        bool shortened = false;
        for (int v = 0; v < r.full.Count(); ++v) {
            const float ratio = r.limited[v].Length() / std::max(r.full[v].Length(), 1e-30f);
            EXPECT_LE(ratio, 1.0f);
            EXPECT_GE(r.limited[v] % r.full[v], 0.0f);
            shortened = shortened || ratio < 1.0f;
        }
        EXPECT_TRUE(shortened);
    }
}

TEST(LimitOutlineDirs, CornersFarFromTheFoldKeepTheirMiters) {
    // A board with one corner cut off by an edge 0.23 long: the corners at its other end move
    // as far as without the limit.
    const std::vector<Point3> corners = {Point3(0, 0, 0), Point3(100, 0, 0),
                                         Point3(100.2f, 0.115f, 0), Point3(100.2f, 70, 0),
                                         Point3(0, 70, 0)};
    const Inset r = InsetCap(Fan(corners), -0.5f);
    ExpectNoFold(r, corners);
    const int copyOfFirst = r.corners;  // the extrusion copies the corners in order
    EXPECT_TRUE(SameBits(r.full[copyOfFirst], r.limited[copyOfFirst]));
    EXPECT_TRUE(SameBits(r.full[copyOfFirst + 4], r.limited[copyOfFirst + 4]));
}

TEST(LimitOutlineDirs, NoInsetChangesNothing) {
    const Mesh sliver =
        Fan({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0.3f, 0), Point3(0, 0.3f, 0)});
    // An inset beyond single precision (which moved every vertex to no number, and once kept
    // the limit searching for ever) has nothing to limit either.
    for (float outline : {0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()}) {
        const Inset r = InsetCap(sliver, outline);
        for (int v = 0; v < r.full.Count(); ++v) {
            EXPECT_TRUE(SameBits(r.full[v], r.limited[v])) << outline;
        }
    }
}

// Polygons over one table of corners, each fanned from its first corner: polygons that list a
// corner in common share that vertex.
Mesh Polygons(const std::vector<Point3>& corners, const std::vector<std::vector<DWORD>>& polygons) {
    Mesh m;
    m.setNumVerts(static_cast<int>(corners.size()));
    m.verts = corners;
    for (const std::vector<DWORD>& p : polygons) {
        for (std::size_t k = 1; k + 1 < p.size(); ++k) {
            Face f{};
            f.setVerts(p[0], p[k], p[k + 1]);
            m.faces.push_back(f);
        }
    }
    m.setNumFaces(static_cast<int>(m.faces.size()), 1);
    return m;
}

// The directions of LimitOutlineDirs and of the search over every face, for the mesh extruded
// and its caps selected as the bevel finds them.
void ExpectSameAsSearchOverEveryFace(Mesh m, float outline, bool expectShortened) {
    ExtrudeAll(m);
    MeshTempData temp(&m);
    const Tab<Point3> full = *temp.OutlineDir(1);
    Tab<Point3> screened = full, everywhere = full, cached = full;
    LimitOutlineDirs(m, outline, screened);
    LimitOutlineDirsOverEveryFace(m, outline, everywhere);
    // With the faces and normals the cache gathered for its tables.
    LimitOutlineDirs(temp, outline, cached);
    ASSERT_EQ(screened.Count(), everywhere.Count());
    ASSERT_EQ(cached.Count(), everywhere.Count());
    bool shortened = false;
    for (int v = 0; v < full.Count(); ++v) {
        EXPECT_TRUE(SameBits(screened[v], everywhere[v])) << "vertex " << v;
        EXPECT_TRUE(SameBits(cached[v], everywhere[v])) << "vertex " << v;
        shortened = shortened || !SameBits(full[v], everywhere[v]);
    }
    EXPECT_EQ(shortened, expectShortened);
}

// Only the faces that may fold, and those joined to them by shared vertices, go through the
// search; the result is the same as when every face does.
TEST(LimitOutlineDirs, ScreenedSearchGivesTheSearchOverEveryFace) {
    ScopedFpTrap trap;
    struct Case {
        const char* name;
        std::vector<Point3> corners;
        std::vector<std::vector<DWORD>> polygons;
        bool shortened;
    };
    const Point3 far(3717.25f, -1843.5f, 0);
    const std::vector<Case> cases = {
        {"wide boards only",
         {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 7, 0), Point3(0, 7, 0), Point3(0, 8, 0),
          Point3(100, 8, 0), Point3(100, 15, 0), Point3(0, 15, 0)},
         {{0, 1, 2, 3}, {4, 5, 6, 7}},
         false},
        {"a sliver among wide boards",
         {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 7, 0), Point3(0, 7, 0), Point3(0, 8, 0),
          Point3(10, 8, 0), Point3(10, 8.3f, 0), Point3(0, 8.3f, 0), Point3(0, 9, 0),
          Point3(100, 9, 0), Point3(100, 16, 0), Point3(0, 16, 0)},
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
         true},
        // The wide board shares a corner with the sliver: both are searched together.
        {"a wide board touching a sliver at a corner",
         {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0.3f, 0), Point3(0, 0.3f, 0),
          Point3(20, 0.3f, 0), Point3(20, 10, 0), Point3(10, 10, 0)},
         {{0, 1, 2, 3}, {2, 4, 5, 6}},
         true},
        // An arm thinner than rounding keeps almost none of its moves, which leaves the
        // chamfers of the wide part at the arm's root within rounding of flat: the wide part,
        // which folds nothing with its full moves, is searched as well.
        {"a board with a hair-thin arm",
         {Point3(0, 0, 0), Point3(20, 0, 0), Point3(20, 10, 0), Point3(10.00001f, 10, 0),
          Point3(10.00001f, 30, 0), Point3(10, 30, 0), Point3(10, 10, 0), Point3(0, 10, 0)},
         {{0, 1, 2, 3, 6, 7}, {6, 3, 4, 5}},
         true},
        // A cap with a short edge at a cut corner, far from the origin, beside a wide one.
        {"a cut corner far from the origin",
         Turned({Point3(0, 0, 0), Point3(60, 0, 0), Point3(60.2f, 0.115f, 0), Point3(0, 35, 0),
                 Point3(0, 40, 0), Point3(60, 40, 0), Point3(60, 70, 0), Point3(0, 70, 0)},
                0.5235988f, far),
         {{0, 1, 2, 3}, {4, 5, 6, 7}},
         true},
        // Caps out of the horizontal plane: a sliver and a wide board on a slope.
        {"tilted caps",
         {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0.3f, 0.2f), Point3(0, 0.3f, 0.2f),
          Point3(0, 2, 1), Point3(50, 2, 1), Point3(50, 9, 3), Point3(0, 9, 3)},
         {{0, 1, 2, 3}, {4, 5, 6, 7}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsSearchOverEveryFace(Polygons(c.corners, c.polygons), -0.5f, c.shortened);
    }
}

// Faces that only one of the screen's tests can send to the search, with outline directions
// given outright and the outline -1: flat and tilted (the tilted ones take the general
// arithmetic).
TEST(LimitOutlineDirs, EachFoldGoesToTheSearch) {
    ScopedFpTrap trap;
    std::vector<Point3> hexagon = {Point3(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        hexagon.emplace_back(10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f);
    }
    struct Case {
        const char* name;
        std::vector<Point3> corners;
        std::vector<std::vector<DWORD>> polygons;
        DWORD moved;
        Point3 dir{};
    };
    const std::vector<Case> cases = {
        // Corner 1 lands at (9, 1e-6): inside, by far less than the margin of a chamfer face
        // at 10, while the cap and the other chamfer faces keep their side.
        {"chamfer within rounding of flat",
         {Point3(0, 0, 0), Point3(10, 0, 0), Point3(0, 10, 0)},
         {{0, 1, 2}},
         1,
         Point3(1, -1e-6f, 0)},
        // The same far above the floor, where the margin is set by z, the corners' largest
        // coordinate: corner 1 lands at (9, 1e-4), within the margin at 1000 but not at 10.
        {"chamfer within rounding of flat, high up",
         {Point3(0, 0, 1000), Point3(10, 0, 1000), Point3(0, 10, 1000)},
         {{0, 1, 2}},
         1,
         Point3(1, -1e-4f, 0)},
        // The centre of a fan, on no boundary edge, moves out through the rim: cap faces fold,
        // no chamfer face does.
        {"cap folded by an inner corner",
         hexagon,
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}},
         0,
         Point3(-30, 0, 0)},
    };
    for (const Case& c : cases) {
        for (float tilt : {0.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", tilt " << tilt);
            auto turn = [tilt](Point3 p) {
                return Point3(p.x, p.y * std::cos(tilt) - p.z * std::sin(tilt),
                              p.y * std::sin(tilt) + p.z * std::cos(tilt));
            };
            std::vector<Point3> corners = c.corners;
            for (Point3& p : corners) p = turn(p);
            Mesh m = Polygons(corners, c.polygons);
            SelectAll(m);
            Tab<Point3> dirs;
            dirs.SetCount(static_cast<int>(corners.size()));
            dirs[static_cast<int>(c.moved)] = turn(c.dir);
            Tab<Point3> screened = dirs, everywhere = dirs;
            LimitOutlineDirs(m, -1.0f, screened);
            LimitOutlineDirsOverEveryFace(m, -1.0f, everywhere);
            const int moved = static_cast<int>(c.moved);
            EXPECT_LT(everywhere[moved].Length(), dirs[moved].Length());
            for (int v = 0; v < dirs.Count(); ++v) {
                EXPECT_TRUE(SameBits(screened[v], everywhere[v])) << "vertex " << v;
            }
        }
    }
}

// Seeded boards whose widths lie around twice the inset, in rows that touch, at random angles
// and far from the origin: the screen's decisions near the fold, against the full search.
TEST(LimitOutlineDirs, ScreenedSearchMatchesOnRandomNarrowBoards) {
    ScopedFpTrap trap;
    std::uint32_t state = 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Point3> corners;
        std::vector<std::vector<DWORD>> polygons;
        const float angle = next() * 6.2831853f;
        const Point3 shift(next() * 5000.0f - 2500.0f, next() * 5000.0f - 2500.0f, 0);
        float y = 0.0f;
        for (int board = 0; board < 12; ++board) {
            const float width = 0.9f + next() * 0.2f;
            const float length = 2.0f + next() * 30.0f;
            const float skew = next() * 2.0f - 1.0f;  // one end cut at an angle
            const DWORD first = static_cast<DWORD>(corners.size());
            // Every third board starts on the row below's top corner: a shared vertex.
            const bool touch = board % 3 == 2;
            if (!touch) corners.emplace_back(0.0f, y, 0.0f);
            corners.emplace_back(length, y, 0.0f);
            corners.emplace_back(length + skew, y + width, 0.0f);
            corners.emplace_back(0.0f, y + width, 0.0f);
            // Its first corner is then the top left corner of the board below.
            const DWORD start = touch ? first - 1 : first;
            polygons.push_back({start, start + 1, start + 2, start + 3});
            y += width + (touch ? 0.0f : 0.25f);
        }
        SCOPED_TRACE(trial);
        ExpectSameAsSearchOverEveryFace(Polygons(Turned(corners, angle, shift), polygons), -0.5f,
                                        true);
    }
}

// A level board of two faces (0, 1, 2) and (0, 2, 3), as a floor's caps are and as the screen
// takes them two faces at a time, each corner with its full miter for an inset of 1 but one,
// whose direction sends one of the board's faces to the search: each must be shortened as the
// search over every face shortens it.
TEST(LimitOutlineDirs, EachFoldOfABoardGoesToTheSearch) {
    ScopedFpTrap trap;
    struct Case {
        const char* name;
        float z;
        DWORD moved;
        Point3 dir;
    };
    const std::vector<Case> cases = {
        // Corner 1 lands at (19, 1e-6): its lower chamfer face on edge 0-1 keeps less height
        // than its margin.
        {"lower chamfer within rounding of flat", 0.0f, 1, Point3(1, -1e-6f, 0)},
        {"lower chamfer within rounding of flat, high up", 1000.0f, 1, Point3(1, -1e-4f, 0)},
        // Corner 0 lands at (1, 1e-6), below the line to corner 1's copy: the upper chamfer face
        // on edge 0-1 turns over.
        {"upper chamfer turned over", 0.0f, 0, Point3(-1, -1e-6f, 0)},
        // A move far up as well: the chamfer face's longest side leaves it too little height,
        // which the sides in the plane alone would not show.
        {"move out of the plane", 0.0f, 1, Point3(1, -1e-3f, 1e4f)},
        // Corner 1 lands at (8, 6), across the diagonal 0-2: the cap (0, 1, 2) turns over while
        // every chamfer face keeps its side.
        {"cap turned over across its diagonal", 0.0f, 1, Point3(12, -6, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = Polygons(
            {Point3(0, 0, c.z), Point3(20, 0, c.z), Point3(20, 10, c.z), Point3(0, 10, c.z)},
            {{0, 1, 2, 3}});
        SelectAll(m);
        Tab<Point3> dirs;
        dirs.SetCount(4);
        dirs[0] = Point3(-1, -1, 0);
        dirs[1] = Point3(1, -1, 0);
        dirs[2] = Point3(1, 1, 0);
        dirs[3] = Point3(-1, 1, 0);
        dirs[static_cast<int>(c.moved)] = c.dir;
        Tab<Point3> screened = dirs, everywhere = dirs;
        LimitOutlineDirs(m, -1.0f, screened);
        LimitOutlineDirsOverEveryFace(m, -1.0f, everywhere);
        EXPECT_LT(everywhere[static_cast<int>(c.moved)].Length(),
                  dirs[static_cast<int>(c.moved)].Length());
        for (int v = 0; v < dirs.Count(); ++v) {
            EXPECT_TRUE(SameBits(screened[v], everywhere[v])) << "vertex " << v;
        }
    }
}

}  // namespace
