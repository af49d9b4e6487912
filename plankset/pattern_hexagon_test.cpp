// The Hexagon pattern against an independent computation of the same draws, hand-computed
// tiles, its shifted rows, the gaps it leaves and the loops that cannot advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/pattern_fixture.h"
#include "testing/fp_trap.h"

namespace plankset {
namespace {

using testing::EdgeNormalSeparation;
using testing::Lcg;
using testing::NextOutputAfter;
using testing::PolygonDistance;
using testing::RefDrawJitter;
using testing::RefDrawTurnAndTilt;
using testing::RefJitter;
using testing::RefJitterBounds;

// The parameters the pattern reads, in stored units.
struct HexParams : testing::CommonPatternParams {
    float radius = 1000;  // Length
    float grout = 0.2f;
};

// A tile has no base angle: its rotation is its random turn.
using RefTile = testing::RefBoard<6>;
using HexLayout = testing::RefLayout<RefTile>;

// An independent reading of the layout, drawing from a private copy of the sequence.
HexLayout ReferenceHexagon(const HexParams& p, const Box3& box, std::uint32_t seed) {
    HexLayout out;
    Lcg g(seed);
    const float s = p.scale;
    const float R = p.radius * s;
    const float h = R * 0.8660254f;
    const float gap = p.grout * s;
    const float A = p.overlap * s + gap;
    const RefJitterBounds jitterBounds = testing::RefJitterBoundsFor(p, A, A);
    const float W = box.pmax.x - box.pmin.x, H = box.pmax.y - box.pmin.y;
    const Point3 outline[6] = {{0, -R, 0}, {h, -R * 0.5f, 0}, {h, R * 0.5f, 0},
                               {0, R, 0},  {-h, R * 0.5f, 0}, {-h, -R * 0.5f, 0}};

    float y = (-R - gap) - p.objY * s;
    for (int r = 0; y < (R + H) + gap; ++r, y = y + ((R * 0.5f + R) + gap * 0.8660254f)) {
        ++out.rows;
        float x = -p.objX * s - h;
        if (r % 2 == 1) x = (-p.objX * s - h) - (gap * 0.5f + h);
        for (; x < (h + W) + gap; x = x + ((h + h) + gap)) {
            RefTile t;
            const RefJitter j = RefDrawJitter(g, jitterBounds);
            t.centre = Point3((box.pmin.x + x) + j.x, (box.pmin.y + y) + j.y, 0);
            for (int k = 0; k < 6; ++k) {
                t.corners[k] = Point3(outline[k].x + t.centre.x, outline[k].y + t.centre.y, 0);
            }
            RefDrawTurnAndTilt(g, p, t, 0.0f, 2 * R, 2 * R, A, A, j);
            g.Skip(2);  // U and V offsets, unused
            out.boards.push_back(t);
        }
    }
    out.after = g;
    return out;
}

class HexagonPatternTest : public testing::PatternFixture<Hexagon> {
  protected:
    void Apply(const HexParams& p) {
        ApplyParams(p, {}, [&] {
            Set(Length, p.radius), Set(GroutLength, p.grout);
            SetOptionsTheTilesIgnore();
        });
    }
};

HexParams Varied() {
    HexParams p;
    testing::VaryCommonParams(p);
    p.radius = 40, p.grout = 3;
    return p;
}

using NamedCase = testing::NamedCase<HexParams>;

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", HexParams()});
    cases.push_back({"everything varied", Varied()});
    HexParams p = Varied();
    p.maxRotation = 0, p.tilt = 0;
    cases.push_back({"rotation and tilt off", p});
    p = Varied();
    p.offLock = true;
    cases.push_back({"offset lock on", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 40, p.offX = 1e6f, p.offXR = 1e6f;
    cases.push_back({"full rotation, jitter and a wide overlap", p});
    p = Varied();
    p.grout = 0, p.overlap = 0;
    cases.push_back({"no gap: no room to move or turn", p});
    return cases;
}

TEST_F(HexagonPatternTest, MatchesAnIndependentComputationOfTheDraws) {
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Box3 box = c.params.radius > 500 ? Box3(Point3(-100, -50, 0), Point3(9000, 7000, 0))
                                               : Box3(Point3(-100, -50, 0), Point3(900, 400, 0));
        Apply(c.params);
        {
            ScopedFpTrap trap;
            Build(box, 4242);
        }
        HexLayout ref = ReferenceHexagon(c.params, box, 4242);

        const bool tilted = c.params.tilt * c.params.scale > 0.00001f;
        ASSERT_NO_FATAL_FAILURE(AssertTiltsStored(tilted ? ref.boards.size() : 0u));
        // The pattern stores no texture offsets, whatever the options say.
        EXPECT_TRUE(boards.uOffsets.empty());
        EXPECT_TRUE(boards.vOffsets.empty());

        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 8u));
        // The turns are stored whenever MaxRotation is not 0.
        if (c.params.maxRotation != 0.0f) {
            ASSERT_NO_FATAL_FAILURE(AssertRotationsMatch(ref.boards));
        } else {
            ASSERT_TRUE(boards.rotations.empty());
        }
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Nine draws per tile, ten when rotation is on; `rotations` is filled whenever MaxRotation is
// not 0, with zeros while the rotation is still off.
TEST_F(HexagonPatternTest, DrawsNinePerTileOrTenWithRotation) {
    struct Case {
        float maxRotation;
        int draws;
        bool stored;
    };
    const Case cases[] = {
        {0.0f, 9, false}, {0.000005f, 9, true}, {-0.3f, 9, true}, {0.5f, 10, true}};
    const Box3 box(Point3(0, 0, 0), Point3(400, 300, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRotation);
        HexParams p = Varied();
        p.maxRotation = c.maxRotation, p.rotationR = 0;
        p.tilt = 0;  // the tilt still draws its two values
        Apply(p);
        Build(box, 99);
        ASSERT_GT(BoardCount(), 0);
        EXPECT_EQ(runtime::rand(), NextOutputAfter(99, c.draws * BoardCount()));
        ASSERT_EQ(boards.rotations.size(), c.stored ? boards.centres.size() : 0u);
        if (c.draws == 9) {
            for (float r : boards.rotations) EXPECT_EQ(r, 0.0f);
        } else {
            EXPECT_TRUE(std::any_of(boards.rotations.begin(), boards.rotations.end(),
                                    [](float r) { return r != 0.0f; }));
        }
    }
}

// R 10, gap 2, box (0, 0)-(30, 20), no jitter: h = 10 cos 30 = 8.660254. Rows start at
// y = -R - g = -12 and step 1.5 R + g cos 30 = 16.732051 while y < R + H + g = 32 (three rows);
// tiles start at x = -h (odd rows at -h - (g / 2 + h) = -18.320508) and step 2 h + g = 19.320508
// while x < h + W + g = 40.660254: three tiles in even rows, four in odd ones.
TEST_F(HexagonPatternTest, HandComputedTiles) {
    HexParams p;
    p.radius = 10, p.grout = 2;
    Apply(p);
    Build(Box3(Point3(0, 0, 0), Point3(30, 20, 0)), 5);
    ASSERT_EQ(BoardCount(), 10);
    struct Expected {
        int tile;
        float cx, cy;
        float corners[6][2];
    };
    const Expected expected[] = {
        {0,
         -8.660254f,
         -12.0f,
         {{-8.660254f, -22},
          {0, -17},
          {0, -7},
          {-8.660254f, -2},
          {-17.320508f, -7},
          {-17.320508f, -17}}},
        {1,
         10.660254f,
         -12.0f,
         {{10.660254f, -22},
          {19.320508f, -17},
          {19.320508f, -7},
          {10.660254f, -2},
          {2, -7},
          {2, -17}}},
        {3,
         -18.320508f,
         4.732051f,
         {{-18.320508f, -5.267949f},
          {-9.660254f, -0.267949f},
          {-9.660254f, 9.732051f},
          {-18.320508f, 14.732051f},
          {-26.980762f, 9.732051f},
          {-26.980762f, -0.267949f}}},
        {7,
         -8.660254f,
         21.464102f,
         {{-8.660254f, 11.464102f},
          {0, 16.464102f},
          {0, 26.464102f},
          {-8.660254f, 31.464102f},
          {-17.320508f, 26.464102f},
          {-17.320508f, 16.464102f}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.tile);
        const Point3& c = boards.centres[static_cast<std::size_t>(e.tile)];
        EXPECT_NEAR(c.x, e.cx, 1e-5f);
        EXPECT_NEAR(c.y, e.cy, 1e-5f);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(Corner(e.tile, k).x, e.corners[k][0], 1e-5f) << "corner " << k;
            EXPECT_NEAR(Corner(e.tile, k).y, e.corners[k][1], 1e-5f) << "corner " << k;
            EXPECT_EQ(Corner(e.tile, k).z, 0.0f);
        }
    }
    // Tile 1 is one six-sided polygon: a fan of four triangles from its first vertex, with the
    // tile's index as material id.
    for (int f = 0; f < 4; ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(4 + f)];
        EXPECT_EQ(face.v[0], 6u);
        EXPECT_EQ(face.v[1], static_cast<DWORD>(7 + f));
        EXPECT_EQ(face.v[2], static_cast<DWORD>(8 + f));
        EXPECT_EQ(face.getMatID(), 1);
    }
}

// Rows stack 1.5 R + g cos 30 apart; within a row tiles are 2h + g apart; every odd row starts
// half a tile and half a gap further left, so its tiles sit between those of the even rows.
TEST_F(HexagonPatternTest, OddRowsAreShiftedByHalfATile) {
    HexParams p;
    p.radius = 25, p.grout = 3, p.objX = 7, p.objY = 4, p.scale = 1.2f;
    Apply(p);
    const Box3 box(Point3(-13, 21, 0), Point3(400, 300, 0));
    Build(box, 3);
    const float s = 1.2f, R = 25 * s, g = 3 * s, h = R * 0.8660254f;
    std::map<float, std::vector<float>> rows;  // row y -> tile x in order
    for (const Point3& c : boards.centres) rows[c.y].push_back(c.x);
    ASSERT_GE(rows.size(), 6u);
    float previousY = 0;
    int r = 0;
    for (const auto& [y, xs] : rows) {
        SCOPED_TRACE(r);
        const float expectedStart = box.pmin.x - 7 * s - h - (r % 2 ? g * 0.5f + h : 0.0f);
        EXPECT_NEAR(xs.front(), expectedStart, 1e-3f);
        for (std::size_t t = 1; t < xs.size(); ++t)
            EXPECT_NEAR(xs[t] - xs[t - 1], 2 * h + g, 1e-3f);
        // Tiles run until they are past the box's right edge by more than half a tile.
        EXPECT_GE(xs.back() + 2 * h + g, box.pmax.x + h + g - 1e-3f);
        if (r == 0) {
            EXPECT_NEAR(y, box.pmin.y - R - g - 4 * s, 1e-3f);
        } else {
            EXPECT_NEAR(y - previousY, 1.5f * R + g * 0.8660254f, 1e-3f);
        }
        previousY = y, ++r;
    }
    EXPECT_GE(previousY + 1.5f * R + g * 0.8660254f, box.pmax.y + R + g - 1e-3f);
}

// Without rotation, jitter and overlap every tile is g from each of its neighbours, across the
// vertical edges within a row and across the slanted edges between rows, and no two overlap.
TEST_F(HexagonPatternTest, NeighboursKeepTheGap) {
    HexParams p;
    p.radius = 20, p.grout = 2.5f, p.objX = 3;
    Apply(p);
    Build(Box3(Point3(5, -7, 0), Point3(250, 200, 0)), 17);
    const float g = 2.5f, pitch = 2 * 20 * 0.8660254f + g;
    const int count = BoardCount();
    ASSERT_GT(count, 30);
    for (int a = 0; a < count; ++a) {
        int neighbours = 0;
        for (int b = 0; b < count; ++b) {
            if (a == b) continue;
            const Point3 d = boards.centres[static_cast<std::size_t>(a)] -
                             boards.centres[static_cast<std::size_t>(b)];
            const float between = std::sqrt(d.x * d.x + d.y * d.y);
            const Outline ta = BoardOutline(a), tb = BoardOutline(b);
            const double separation = EdgeNormalSeparation(ta, tb);
            if (between < 1.5f * pitch) {
                // A neighbour: its centre is one pitch away and its nearest edge g away.
                EXPECT_NEAR(between, pitch, 1e-3f) << "tiles " << a << ", " << b;
                EXPECT_NEAR(separation, g, 1e-3f) << "tiles " << a << ", " << b;
                EXPECT_NEAR(PolygonDistance(ta, tb), g, 1e-3f) << "tiles " << a << ", " << b;
                ++neighbours;
            } else {
                EXPECT_GT(separation, g) << "tiles " << a << ", " << b;
            }
        }
        EXPECT_GE(neighbours, 2) << "tile " << a;
    }
}

// However large the offsets, a tile moves at most half its allowance (overlap plus gap) from
// its place in the grid, in x and in y.
TEST_F(HexagonPatternTest, DisplacementStaysWithinHalfTheAllowance) {
    HexParams p;
    p.radius = 20, p.grout = 2, p.overlap = 3, p.scale = 2;
    p.offX = 1e5f, p.offXR = 50, p.offY = 1e5f, p.offYR = 1e3f, p.offLock = false;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(300, 300, 0));
    Build(box, 23);
    const float R = 40, g = 4, h = R * 0.8660254f, half = (3 * 2 + g) * 0.5f;
    const float rowPitch = (R * 0.5f + R) + g * 0.8660254f, tilePitch = (h + h) + g;
    ASSERT_GT(BoardCount(), 20);
    // Walk the grid as the layout does and compare each centre with its place.
    int t = 0;
    float maxX = 0, maxY = 0;
    float y = -R - g;
    for (int r = 0; y < (R + 300) + g; ++r, y += rowPitch) {
        for (float x = r % 2 ? -h - (g * 0.5f + h) : -h; x < (h + 300) + g; x += tilePitch) {
            ASSERT_LT(t, BoardCount());
            const Point3& c = boards.centres[static_cast<std::size_t>(t++)];
            maxX = std::max(maxX, std::fabs(c.x - x));
            maxY = std::max(maxY, std::fabs(c.y - y));
        }
    }
    EXPECT_EQ(t, BoardCount());
    EXPECT_LE(maxX, half + 1e-4f);
    EXPECT_LE(maxY, half + 1e-4f);
    EXPECT_GT(maxX, half * 0.5f);  // the bound is reached for, not just met by standing still
    EXPECT_GT(maxY, half * 0.5f);
}

// Layouts whose steps do not move on: each must end, and every tile it did lay took its full
// draws.
TEST_F(HexagonPatternTest, LoopsThatCannotAdvanceEnd) {
    std::vector<NamedCase> cases;
    HexParams p;
    p.radius = 0, p.grout = 0;
    cases.push_back({"no pitch", p});
    p = HexParams();
    p.radius = -500;
    cases.push_back({"negative radius from a script", p});
    p = HexParams();
    p.objX = 1e12f;
    cases.push_back({"tile shift too large for the pitch", p});
    p = HexParams();
    p.objY = 1e12f;
    cases.push_back({"row shift too large for the pitch", p});
    p = HexParams();
    p.radius = 1e-4f, p.grout = 0, p.objX = 1e6f, p.objY = 1e6f;
    cases.push_back({"pitch below the float spacing at the start", p});
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(BoardCount(), 100000);
        EXPECT_EQ(runtime::rand(), NextOutputAfter(7, 9 * BoardCount()));
    }
}

// A pitch of 0 or less would never move the layout on: the floor stays empty and draws nothing.
TEST_F(HexagonPatternTest, APitchOfZeroOrLessLaysNothing) {
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {-500.0f, 0.2f}};  // radius, gap
    for (const auto& [radius, grout] : cases) {
        HexParams p;
        p.radius = radius, p.grout = grout;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_EQ(BoardCount(), 0) << radius;
        EXPECT_EQ(runtime::rand(), NextOutputAfter(7, 0)) << radius;
    }
}

}  // namespace
}  // namespace plankset
