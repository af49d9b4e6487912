// The Basket Weave pattern against an independent computation of the same draws, hand-computed
// boards, its checkerboard of cells, the gaps it leaves and the loops that cannot advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/pattern_fixture.h"
#include "testing/fp_trap.h"

namespace plankset {
namespace {

using testing::Lcg;
using testing::NextOutputAfter;
using testing::RefDrawJitter;
using testing::RefDrawTurnAndTilt;
using testing::RefJitter;
using testing::RefJitterBounds;

constexpr float kQuarterTurn = 1.5707964f;

// The parameters the pattern reads, in stored units.
struct BasketParams : testing::CommonPatternParams {
    float length = 1000;
    int subBoards = 3;
    float grout = 0.2f;
};

using BasketBoard = testing::RefBoard<4>;
using BasketLayout = testing::RefLayout<BasketBoard>;

// An independent reading of the layout, drawing from a private copy of the sequence.
BasketLayout ReferenceBasketWeave(const BasketParams& p, const Box3& box, std::uint32_t seed) {
    BasketLayout out;
    Lcg g(seed);
    const float s = p.scale;
    const float L = p.length * s;
    const int n = p.subBoards;
    const float gap = p.grout * s;
    const float P = gap + L;
    const float w = (L - static_cast<float>(n - 1) * gap) / static_cast<float>(n);
    const float q = w + gap;
    const float A = p.overlap * s + gap;
    const RefJitterBounds jitterBounds = testing::RefJitterBoundsFor(p, A, A);
    const float W = box.pmax.x - box.pmin.x, H = box.pmax.y - box.pmin.y;

    float y = (-L - gap) - p.objY * s;
    for (int r = 0; y < (H + L) + gap; ++r, y = y + P) {
        ++out.rows;
        float x = -p.objX * s - P;
        for (int c = 0; x < W; ++c, x = x + P) {
            const bool horizontal = (r + c) % 2 == 1;
            for (int i = 0; i < n; ++i) {
                BasketBoard b;
                const RefJitter j = RefDrawJitter(g, jitterBounds);
                const float a = static_cast<float>(i) * q, e = static_cast<float>(i) * q + w;
                if (horizontal) {
                    const float X0 = (j.x + x) + box.pmin.x, Y0 = (j.y + y) + box.pmin.y;
                    b.corners[0] = Point3(X0, Y0 + a, 0);
                    b.corners[1] = Point3(X0 + L, Y0 + a, 0);
                    b.corners[2] = Point3(X0 + L, Y0 + e, 0);
                    b.corners[3] = Point3(X0, Y0 + e, 0);
                } else {
                    const float X0 = (j.y + x) + box.pmin.x, Y0 = (j.x + y) + box.pmin.y;
                    b.corners[0] = Point3(X0 + a, Y0, 0);
                    b.corners[1] = Point3(X0 + e, Y0, 0);
                    b.corners[2] = Point3(X0 + e, Y0 + L, 0);
                    b.corners[3] = Point3(X0 + a, Y0 + L, 0);
                }
                b.centre = testing::RefQuadCentre(b.corners);
                RefDrawTurnAndTilt(g, p, b, horizontal ? 0.0f : kQuarterTurn, L, w, A, A, j);
                g.Skip(2);  // U and V offsets, unused
                out.boards.push_back(b);
            }
        }
    }
    out.after = g;
    return out;
}

class BasketWeavePatternTest : public testing::PatternFixture<BasketWeave> {
  protected:
    void Apply(const BasketParams& p) {
        ApplyParams(p, {}, [&] {
            Set(Length, p.length), SetInt(BasketWeaveSubBoards, p.subBoards);
            Set(GroutLength, p.grout);
            SetOptionsTheTilesIgnore();
        });
    }
    // The axis-aligned extent of board b's four vertices.
    Box3 Extent(int b) const {
        Box3 e;
        for (int k = 0; k < 4; ++k) e += Corner(b, k);
        return e;
    }
};

BasketParams Varied() {
    BasketParams p;
    testing::VaryCommonParams(p);
    p.length = 300, p.subBoards = 4, p.grout = 3;
    return p;
}

using NamedCase = testing::NamedCase<BasketParams>;

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", BasketParams()});
    cases.push_back({"everything varied", Varied()});
    BasketParams p = Varied();
    p.maxRotation = 0, p.tilt = 0;
    cases.push_back({"rotation and tilt off", p});
    p = Varied();
    p.offLock = true;
    cases.push_back({"offset lock on", p});
    p = Varied();
    p.subBoards = 1;
    cases.push_back({"one square board per cell", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 0, p.offX = 1e6f, p.offXR = 1e6f;
    cases.push_back({"full rotation and jitter without overlap", p});
    p = Varied();
    p.length = 40, p.subBoards = 15;
    cases.push_back({"grout wider than the cell: reversed boards", p});
    return cases;
}

TEST_F(BasketWeavePatternTest, MatchesAnIndependentComputationOfTheDraws) {
    const Box3 box(Point3(-100, -50, 0), Point3(1400, 1100, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        {
            ScopedFpTrap trap;
            Build(box, 4242);
        }
        BasketLayout ref = ReferenceBasketWeave(c.params, box, 4242);

        const bool tilted = c.params.tilt * c.params.scale > 0.00001f;
        ASSERT_NO_FATAL_FAILURE(AssertTiltsStored(tilted ? ref.boards.size() : 0u));
        // The pattern stores no texture offsets, whatever the options say.
        EXPECT_TRUE(boards.uOffsets.empty());
        EXPECT_TRUE(boards.vOffsets.empty());

        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 8u));
        // Every board has its base angle, whether rotation is on or off.
        ASSERT_NO_FATAL_FAILURE(AssertRotationsMatch(ref.boards));
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Nine draws per board, ten when rotation is on: counted against the bare sequence.
TEST_F(BasketWeavePatternTest, DrawsNinePerBoardOrTenWithRotation) {
    struct Case {
        float maxRotation;
        int draws;
    };
    const Case cases[] = {{0.0f, 9}, {0.00001f, 9}, {0.00002f, 10}, {0.7f, 10}};
    const Box3 box(Point3(0, 0, 0), Point3(800, 500, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRotation);
        BasketParams p = Varied();
        p.maxRotation = c.maxRotation, p.rotationR = 0;
        p.tilt = 0;  // the tilt still draws its two values
        Apply(p);
        Build(box, 99);
        ASSERT_GT(BoardCount(), 0);
        EXPECT_EQ(runtime::rand(), NextOutputAfter(99, c.draws * BoardCount()));
    }
}

// L 90, three sub-boards, gap 3: pitch 93, board width (90 - 6) / 3 = 28, board pitch 31. With
// no jitter the grid starts one pitch left of and below the box's corner (10, 20).
TEST_F(BasketWeavePatternTest, HandComputedBoards) {
    BasketParams p;
    p.length = 90, p.grout = 3;
    Apply(p);
    Build(Box3(Point3(10, 20, 0), Point3(200, 100, 0)), 5);
    struct Expected {
        int board;
        Point3 c0{}, c1{}, c2{}, c3{}, centre{};
        float rotation;
    };
    const Expected expected[] = {
        // Row 0, cell 0, vertical: boards run along y from y = -73 to 17.
        {0, {-83, -73, 0}, {-55, -73, 0}, {-55, 17, 0}, {-83, 17, 0}, {-69, -28, 0}, kQuarterTurn},
        {1, {-52, -73, 0}, {-24, -73, 0}, {-24, 17, 0}, {-52, 17, 0}, {-38, -28, 0}, kQuarterTurn},
        {2, {-21, -73, 0}, {7, -73, 0}, {7, 17, 0}, {-21, 17, 0}, {-7, -28, 0}, kQuarterTurn},
        // Row 0, cell 1, horizontal: boards run along x from x = 10 to 100.
        {3, {10, -73, 0}, {100, -73, 0}, {100, -45, 0}, {10, -45, 0}, {55, -59, 0}, 0.0f},
        {5, {10, -11, 0}, {100, -11, 0}, {100, 17, 0}, {10, 17, 0}, {55, 3, 0}, 0.0f},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.board);
        const auto v = static_cast<std::size_t>(4 * e.board);
        EXPECT_EQ(mesh.verts[v], e.c0);
        EXPECT_EQ(mesh.verts[v + 1], e.c1);
        EXPECT_EQ(mesh.verts[v + 2], e.c2);
        EXPECT_EQ(mesh.verts[v + 3], e.c3);
        EXPECT_EQ(boards.centres[static_cast<std::size_t>(e.board)], e.centre);
        EXPECT_EQ(boards.rotations[static_cast<std::size_t>(e.board)], e.rotation);
    }
    // Rows run while y < H + L + g = 173 from y = -93 (-93, 0 and 93: three rows), cells while
    // x < W = 190 from x = -93 (-93, 0, 93 and 186: four cells): 12 cells of three boards.
    EXPECT_EQ(BoardCount(), 36);
}

// The cell of every board, found from its centre, decides its direction: vertical (long in y,
// a quarter turn) when row + column is even, horizontal otherwise.
TEST_F(BasketWeavePatternTest, CellsAlternateLikeACheckerboard) {
    BasketParams p;
    p.length = 90, p.grout = 3, p.objX = 40, p.objY = 25;
    const float P = 93;
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        p.subBoards = n;
        Apply(p);
        const Box3 box(Point3(-7, 11, 0), Point3(500, 400, 0));
        Build(box, 8);
        const float startX = -40 - P, startY = (-90 - 3) - 25;
        int vertical = 0, horizontal = 0;
        int cellRow = -1, cellColumn = -1;
        for (int b = 0; b < BoardCount(); ++b) {
            const Point3& c = boards.centres[static_cast<std::size_t>(b)];
            const int column = static_cast<int>(std::floor((c.x - box.pmin.x - startX) / P));
            const int row = static_cast<int>(std::floor((c.y - box.pmin.y - startY) / P));
            // The n boards of a cell are consecutive.
            if (b % n != 0) {
                EXPECT_EQ(row, cellRow) << "board " << b;
                EXPECT_EQ(column, cellColumn) << "board " << b;
            }
            cellRow = row, cellColumn = column;
            const bool even = (row + column) % 2 == 0;
            EXPECT_EQ(boards.rotations[static_cast<std::size_t>(b)], even ? kQuarterTurn : 0.0f)
                << "board " << b;
            if (n > 1) {
                const Box3 e = Extent(b);
                const bool longInY = e.pmax.y - e.pmin.y > e.pmax.x - e.pmin.x;
                EXPECT_EQ(longInY, even) << "board " << b;
            }
            (even ? vertical : horizontal)++;
        }
        // The first cell of the first row is vertical.
        ASSERT_GT(BoardCount(), 0);
        EXPECT_EQ(boards.rotations[0], kQuarterTurn);
        EXPECT_GT(vertical, 0);
        EXPECT_GT(horizontal, 0);
    }
}

// Minimal distance between two axis-aligned extents: the larger of the x and y separations
// (negative when they overlap in both).
float Separation(const Box3& a, const Box3& b) {
    const float sx = std::max(a.pmin.x - b.pmax.x, b.pmin.x - a.pmax.x);
    const float sy = std::max(a.pmin.y - b.pmax.y, b.pmin.y - a.pmax.y);
    return std::max(sx, sy);
}

// Without rotation, jitter and overlap, every board keeps exactly the gap from its
// neighbours: inside a cell, between cells along a row, and between rows.
TEST_F(BasketWeavePatternTest, NeighboursKeepTheGap) {
    for (int n : {1, 3, 4}) {
        SCOPED_TRACE(n);
        BasketParams p;
        p.length = 90, p.grout = 2.5f, p.subBoards = n;
        Apply(p);
        Build(Box3(Point3(3, -4, 0), Point3(300, 250, 0)), 21);
        const float gap = 2.5f;
        const int count = BoardCount();
        ASSERT_GT(count, 20);
        for (int a = 0; a < count; ++a) {
            float nearest = 1e30f;
            for (int b = 0; b < count; ++b) {
                if (a == b) continue;
                const float d = Separation(Extent(a), Extent(b));
                nearest = std::min(nearest, d);
            }
            EXPECT_NEAR(nearest, gap, 1e-3f) << "board " << a;
        }
    }
}

// With no overlap the jitter and the rotation share the gap: a board reaches at most half the
// gap beyond its place, so even fully turned and displaced boards only touch.
TEST_F(BasketWeavePatternTest, JitterAndRotationWithoutOverlapNeverOverlap) {
    BasketParams p;
    p.length = 90, p.grout = 4, p.subBoards = 3;
    p.maxRotation = 1.0f, p.rotationR = 0.5f;
    p.offX = 100, p.offXR = 1, p.offLock = true;
    Apply(p);
    Build(Box3(Point3(0, 0, 0), Point3(300, 250, 0)), 77);
    const int count = BoardCount();
    ASSERT_GT(count, 20);
    int turned = 0;
    for (int a = 0; a < count; ++a) {
        const float r = boards.rotations[static_cast<std::size_t>(a)];
        if (r != 0.0f && r != kQuarterTurn) ++turned;
        for (int b = a + 1; b < count; ++b) {
            EXPECT_GE(Separation(Extent(a), Extent(b)), -1e-3f) << "boards " << a << ", " << b;
        }
    }
    EXPECT_GT(turned, count / 2);
}

// The board width, which divides by the count, must not be worked out for an empty cell: no
// division by zero, and no overflow in the count less one.
TEST_F(BasketWeavePatternTest, NoSubBoardsGiveAnEmptyFloorWithoutDraws) {
    for (int n : {0, -3, INT_MIN}) {
        SCOPED_TRACE(n);
        BasketParams p = Varied();
        p.subBoards = n;
        Apply(p);
        {
            ScopedFpTrap trap;
            Build(Box3(Point3(0, 0, 0), Point3(5000, 5000, 0)), 31);
        }
        ExpectEmptyWithoutDraws(31);
        EXPECT_EQ(mesh.getNumVerts(), 0);
        EXPECT_TRUE(boards.rotations.empty());
        EXPECT_TRUE(boards.tiltDirections.empty());
    }
}

// Layouts whose steps do not move on: each must end, and every board it did lay took its full
// draws.
TEST_F(BasketWeavePatternTest, LoopsThatCannotAdvanceEnd) {
    std::vector<NamedCase> cases;
    BasketParams p;
    p.length = 0, p.grout = 0;
    cases.push_back({"no pitch", p});
    p = BasketParams();
    p.length = -500;
    cases.push_back({"negative length from a script", p});
    p = BasketParams();
    p.length = 1000, p.grout = -1000;
    cases.push_back({"negative grout cancelling the length", p});
    p = BasketParams();
    p.objX = 1e12f;
    cases.push_back({"column shift too large for the pitch", p});
    p = BasketParams();
    p.objY = 1e12f;
    cases.push_back({"row shift too large for the pitch", p});
    p = BasketParams();
    p.length = 1e-4f, p.grout = 0, p.objX = 1e6f, p.objY = 1e6f;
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
TEST_F(BasketWeavePatternTest, APitchOfZeroOrLessLaysNothing) {
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {1000.0f, -1000.0f}, {-500.0f, 0.2f}};
    for (const auto& [length, grout] : cases) {
        BasketParams p;
        p.length = length, p.grout = grout;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_EQ(BoardCount(), 0) << length;
        EXPECT_EQ(runtime::rand(), NextOutputAfter(7, 0)) << length;
    }
}

}  // namespace
}  // namespace plankset
