// The Chevron pattern against an independent computation of the same draws, against
// hand-computed corners, and for the gaps between its boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/pattern_fixture.h"
#include "testing/fp_trap.h"

namespace plankset {
namespace {

using testing::Lcg;
using testing::NextOutputAfter;
using testing::Quad;
using testing::RefDrawJitter;
using testing::RefDrawTextureOffset;
using testing::RefDrawTurnAndTilt;
using testing::RefJitter;
using testing::RefJitterBounds;

constexpr float kDegree = 0.017453292f;

// The parameters the pattern reads, in stored units.
struct ChevronParams : testing::CommonPatternParams {
    float length = 1000, width = 70;
    float groutLength = 0.2f, groutWidth = 0.2f;
    bool groutLock = true;
    float angle = 0.7853982f;
    bool randomU = true, randomV = true;
};

struct ChevronBoard : testing::RefBoard<4> {
    float u = 0, v = 0;
    int row = 0, position = 0;
};

struct ChevronLayout : testing::RefLayout<ChevronBoard> {
    int boardsPerRow = 0;
};

// An independent reading of the layout: the same formulas, written out once more, drawing from
// a private copy of the sequence.
ChevronLayout ReferenceChevron(const ChevronParams& p, const Box3& box, std::uint32_t seed) {
    ChevronLayout out;
    Lcg g(seed);
    const float s = p.scale;
    const float a = p.angle, sa = std::sin(a), ca = std::cos(a);
    const float Ws = p.width * s;
    const float len = p.length * s - std::tan(a) * Ws;
    const float rise = sa * len, cg = ca * len, hv = Ws / ca;
    const float gl = p.groutLength * s;
    const float gwv = (p.groutLock ? p.groutLength * s : p.groutWidth * s) / ca;
    const float ax = p.overlap * s + gl, ay = p.overlap * s + gwv;
    const RefJitterBounds jitterBounds = testing::RefJitterBoundsFor(p, ax, ay);

    const float boxW = box.pmax.x - box.pmin.x, boxH = box.pmax.y - box.pmin.y;
    const float limitY = (boxH + Ws) + gwv;
    const float xStep = gl + cg;
    const float startX = p.objX * (-s) - xStep;
    const float limitX = boxW + xStep;
    const float rowStep = gwv + hv;
    float rowY = ((-Ws - gwv) - rise) + p.objY * (-s);
    for (int row = 0; limitY > rowY; ++row) {
        ++out.rows;
        int b = 0;
        for (float x = startX; limitX > x; x = x + xStep) {
            ChevronBoard r;
            r.row = row, r.position = b;
            const RefJitter j = RefDrawJitter(g, jitterBounds);
            const bool even = b % 2 == 0;
            const float dy = even ? j.y - j.x * sa : j.x * sa + j.y;
            const float riseRight = even ? 0.0f : rise, riseLeft = even ? rise : 0.0f;
            const float yb = dy + rowY, xb = ca * j.x + x;
            const float X0 = xb + box.pmin.x, X1 = (xb + cg) + box.pmin.x;
            Point3* q = r.corners;
            q[0] = Point3(X0, (yb + riseLeft) + box.pmin.y, 0);
            q[1] = Point3(X1, (yb + riseRight) + box.pmin.y, 0);
            q[2] = Point3(X1, ((yb + hv) + riseRight) + box.pmin.y, 0);
            q[3] = Point3(X0, ((yb + hv) + riseLeft) + box.pmin.y, 0);
            ++b;
            r.centre = testing::RefQuadCentre(r.corners);
            // Every board has the one size: no room for an offset, and the draws still made.
            r.u = RefDrawTextureOffset(g, len, len);
            r.v = RefDrawTextureOffset(g, Ws, Ws);
            RefDrawTurnAndTilt(g, p, r, even ? -a : a, len, Ws, ax, ay, j);
            out.boards.push_back(r);
        }
        if (row == 0) out.boardsPerRow = b;
        rowY = rowY + rowStep;
    }
    out.after = g;
    return out;
}

class ChevronPatternTest : public testing::PatternFixture<Chevron> {
  protected:
    void Apply(const ChevronParams& p) {
        ApplyParams(p, {{Grout_L, p.groutLock}}, [&] {
            Set(Length, p.length), Set(Width, p.width);
            Set(GroutLength, p.groutLength), Set(GroutWidth, p.groutWidth);
            Set(ChevronAngle, p.angle);
            SetInt(RandomOffsetU, p.randomU), SetInt(RandomOffsetV, p.randomV);
        });
    }
};

ChevronParams Varied() {
    ChevronParams p;
    testing::VaryCommonParams(p);
    p.length = 300, p.width = 40, p.angle = 30 * kDegree;
    p.groutLength = 1.5f, p.groutWidth = 2.5f, p.groutLock = false;
    return p;
}

using NamedCase = testing::NamedCase<ChevronParams>;

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", ChevronParams()});
    cases.push_back({"everything varied", Varied()});
    ChevronParams p = Varied();
    p.maxRotation = 0, p.tilt = 0, p.randomU = false, p.randomV = false;
    cases.push_back({"rotation, tilt and offsets off", p});
    p = Varied();
    p.groutLock = p.offLock = true;
    cases.push_back({"locks on", p});
    p = Varied();
    p.angle = -55 * kDegree;
    cases.push_back({"negative angle", p});
    p = Varied();
    p.angle = 0;
    cases.push_back({"angle 0", p});
    p = Varied();
    p.angle = 80 * kDegree, p.length = 600;
    cases.push_back({"steepest angle", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 0, p.randomV = false;
    cases.push_back({"full rotation without overlap", p});
    return cases;
}

TEST_F(ChevronPatternTest, MatchesAnIndependentComputationOfTheDraws) {
    const Box3 box(Point3(-100, -50, 0), Point3(900, 400, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        {
            ScopedFpTrap trap;
            Build(box, 4242);
        }
        ChevronLayout ref = ReferenceChevron(c.params, box, 4242);

        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 4u));
        // Every board stores its angle, rotation on or off.
        ASSERT_NO_FATAL_FAILURE(AssertRotationsMatch(ref.boards));
        for (std::size_t b = 0; b < ref.boards.size(); ++b) {
            const ChevronBoard& r = ref.boards[b];
            // Boards of the one size have no room for a texture offset: every stored one is 0.
            if (c.params.randomU) {
                ASSERT_EQ(boards.uOffsets[b], r.u);
                ASSERT_EQ(boards.uOffsets[b], 0.0f);
            }
            if (c.params.randomV) {
                ASSERT_EQ(boards.vOffsets[b], r.v);
                ASSERT_EQ(boards.vOffsets[b], 0.0f);
            }
        }
        // Vectors the options leave out stay empty.
        EXPECT_EQ(boards.uOffsets.empty(), !c.params.randomU);
        EXPECT_EQ(boards.vOffsets.empty(), !c.params.randomV);
        EXPECT_EQ(boards.tiltDirections.empty(), !(c.params.tilt > 0.0f));
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Counted without the reference: a board takes four jitter draws, one each for its U and V
// offsets (whether they are on or off), one or two for its rotation and two for its tilt, and
// nothing is drawn per row.
TEST_F(ChevronPatternTest, DrawsNineValuesPerBoardWithoutRotationAndTenWithIt) {
    struct Case {
        const char* name;
        float maxRotation;
        bool offsets;
        float tilt;
        int perBoard;
    };
    const Case cases[] = {{"rotation off", 0, true, 0, 9},
                          {"rotation and offsets off", 0, false, 1, 9},
                          {"rotation on", 0.7f, true, 1, 10},
                          {"rotation on, offsets off", 0.7f, false, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChevronParams p = Varied();
        p.maxRotation = c.maxRotation, p.tilt = c.tilt, p.tiltR = 0;
        p.randomU = p.randomV = c.offsets;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(700, 500, 0)), 99);
        ASSERT_GT(MeshBoardCount(), 10);
        EXPECT_EQ(runtime::rand(), NextOutputAfter(99, c.perBoard * MeshBoardCount()));
    }
}

TEST_F(ChevronPatternTest, FirstBoardsMatchHandComputedCorners) {
    ChevronParams p;
    p.length = 200, p.width = 50, p.groutLength = 0;  // at 45 degrees
    Apply(p);
    Build(Box3(Point3(10, 20, 0), Point3(60, 70, 0)), 5);
    ASSERT_GE(MeshBoardCount(), 2);
    // Long edges of 200 - 50 tan 45 = 150: the board reaches 150 cos 45 = 106.066017 in x and
    // rises as much; its vertical ends are 50 / cos 45 = 70.710678 high. The first row starts
    // one board left of the box and 50 + 106.066017 below it.
    // Board 0 falls to the right: its left end is raised.
    const float falling[4][2] = {{-96.066017f, -30.0f},
                                 {10.0f, -136.066017f},
                                 {10.0f, -65.355339f},
                                 {-96.066017f, 40.710678f}};
    // Board 1 rises to the right from where board 0 ends: the two share their vertical end.
    const float rising[4][2] = {{10.0f, -136.066017f},
                                {116.066017f, -30.0f},
                                {116.066017f, 40.710678f},
                                {10.0f, -65.355339f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Corner(0, k).x, falling[k][0], 1e-3f) << k;
        EXPECT_NEAR(Corner(0, k).y, falling[k][1], 1e-3f) << k;
        EXPECT_NEAR(Corner(1, k).x, rising[k][0], 1e-3f) << k;
        EXPECT_NEAR(Corner(1, k).y, rising[k][1], 1e-3f) << k;
        EXPECT_EQ(Corner(0, k).z, 0.0f);
    }
    EXPECT_NEAR(boards.centres[0].x, -43.033009f, 1e-3f);
    EXPECT_NEAR(boards.centres[0].y, -47.677670f, 1e-3f);
    EXPECT_EQ(boards.rotations[0], -0.7853982f);
    EXPECT_EQ(boards.rotations[1], 0.7853982f);
}

// At angle 0 the boards are Length x Width rectangles in a grid: boards step by the length and
// the gap, rows by the width and the row gap. The base angles -0 and +0 plus the random turn of
// 0 store 0 for every board.
TEST_F(ChevronPatternTest, AngleZeroGivesRectanglesInAGrid) {
    ChevronParams p;
    p.length = 120, p.width = 30, p.groutLength = 3, p.groutWidth = 5, p.groutLock = false;
    p.angle = 0;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(500, 200, 0));
    Build(box, 2);
    ChevronLayout ref = ReferenceChevron(p, box, 2);
    ASSERT_EQ(static_cast<std::size_t>(MeshBoardCount()), ref.boards.size());
    ASSERT_GE(ref.rows, 3);
    const int perRow = ref.boardsPerRow;
    for (int b = 0; b < MeshBoardCount(); ++b) {
        const float x0 = Corner(b, 0).x, y0 = Corner(b, 0).y;
        EXPECT_EQ(Corner(b, 1).y, y0) << b;
        EXPECT_NEAR(Corner(b, 1).x - x0, 120.0f, 1e-4f) << b;
        EXPECT_EQ(Corner(b, 2).x, Corner(b, 1).x) << b;
        EXPECT_NEAR(Corner(b, 2).y - y0, 30.0f, 1e-4f) << b;
        EXPECT_EQ(Corner(b, 3).x, x0) << b;
        EXPECT_EQ(Corner(b, 3).y, Corner(b, 2).y) << b;
        EXPECT_EQ(boards.rotations[static_cast<std::size_t>(b)], 0.0f) << b;
        if (b % perRow != 0) {
            EXPECT_NEAR(x0 - Corner(b - 1, 0).x, 123.0f, 1e-3f) << b;
        }
        if (b >= perRow) {
            EXPECT_NEAR(y0 - Corner(b - perRow, 0).y, 35.0f, 1e-3f) << b;
        }
    }
}

// The boards alternate between falling and rising along a row, and every row starts with a
// falling board (one whose base angle is -a); a negative angle turns that around and lengthens
// the long edges.
TEST_F(ChevronPatternTest, BoardsAlternateAndEveryRowStartsWithAnEvenBoard) {
    // Box widths that give each angle an odd number of boards per row.
    const float cases[][2] = {{30.0f, 330.0f}, {-30.0f, 430.0f}};
    for (const auto& [degrees, boxWidth] : cases) {
        SCOPED_TRACE(degrees);
        ChevronParams p;
        p.length = 100, p.width = 20, p.groutLength = 2, p.angle = degrees * kDegree;
        Apply(p);
        const Box3 box(Point3(0, 0, 0), Point3(boxWidth, 150, 0));
        Build(box, 8);
        ChevronLayout ref = ReferenceChevron(p, box, 8);
        ASSERT_EQ(static_cast<std::size_t>(MeshBoardCount()), ref.boards.size());
        ASSERT_GE(ref.rows, 3);
        ASSERT_EQ(ref.boardsPerRow % 2, 1) << "an odd count shows a parity carried over";
        const int perRow = ref.boardsPerRow;
        const float a = p.angle;
        const float g = 100 - std::tan(a) * 20;
        for (int b = 0; b < MeshBoardCount(); ++b) {
            const bool even = (b % perRow) % 2 == 0;
            EXPECT_EQ(boards.rotations[static_cast<std::size_t>(b)], even ? -a : a) << b;
            // Even boards fall to the right for a positive angle and rise for a negative one.
            const float drop = Corner(b, 0).y - Corner(b, 1).y;
            EXPECT_NEAR(drop, (even ? 1 : -1) * std::sin(a) * g, 1e-3f) << b;
            EXPECT_NEAR(Corner(b, 1).x - Corner(b, 0).x, std::cos(a) * g, 1e-3f) << b;
            // The zigzag: a board's left end starts at the height where the one before ends.
            if (b % perRow != 0) {
                EXPECT_EQ(Corner(b, 0).y, Corner(b - 1, 1).y) << b;
            }
        }
        if (degrees < 0) {
            EXPECT_GT(g, 100.0f);
        }
    }
}

// With no jitter, rotation or overlap the boards never overlap: neighbours in a row are the
// gap apart, and each board is the row gap away from the rows next to it.
TEST_F(ChevronPatternTest, NeighboursAreSeparatedByTheGaps) {
    for (float degrees : {35.0f, -20.0f, 0.0f}) {
        SCOPED_TRACE(degrees);
        ChevronParams p;
        p.length = 250, p.width = 50, p.groutLength = 3, p.groutWidth = 5, p.groutLock = false;
        p.angle = degrees * kDegree;
        Apply(p);
        const Box3 box(Point3(0, 0, 0), Point3(1000, 600, 0));
        Build(box, 21);
        ChevronLayout ref = ReferenceChevron(p, box, 21);
        const int count = MeshBoardCount();
        ASSERT_EQ(static_cast<std::size_t>(count), ref.boards.size());
        ASSERT_GT(count, 30);
        for (int a = 0; a < count; ++a) {
            const Quad qa = BoardOutline(a);
            const int row = ref.boards[static_cast<std::size_t>(a)].row;
            double nearestInRow = 1e300, nearestOtherRow = 1e300;
            for (int b = 0; b < count; ++b) {
                if (a == b) continue;
                const Quad qb = BoardOutline(b);
                ASSERT_LE(OverlapDepth(qa, qb), 1e-3) << "boards " << a << " and " << b;
                const double d = PolygonDistance(qa, qb);
                if (ref.boards[static_cast<std::size_t>(b)].row == row) {
                    nearestInRow = std::min(nearestInRow, d);
                } else {
                    nearestOtherRow = std::min(nearestOtherRow, d);
                }
            }
            EXPECT_NEAR(nearestInRow, 3.0, 1e-3) << "board " << a;
            EXPECT_NEAR(nearestOtherRow, 5.0, 2e-3) << "board " << a;
        }
    }
}

// A board of width 0 has no V range at all (0/0): it stores the offset 0, and the draw is
// still made.
TEST_F(ChevronPatternTest, ZeroWidthBoardsStoreOffsetZero) {
    ChevronParams p;
    p.width = 0, p.groutLength = 5;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(2000, 30, 0));
    {
        ScopedFpTrap trap;
        Build(box, 13);
    }
    ASSERT_GT(MeshBoardCount(), 2);
    ASSERT_EQ(boards.vOffsets.size(), boards.centres.size());
    for (float v : boards.vOffsets) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(runtime::rand(), NextOutputAfter(13, 9 * MeshBoardCount()));
}

// Layouts whose steps do not move on: each must end. Where a step is 0 or negative the layout
// is empty and nothing is drawn.
TEST_F(ChevronPatternTest, LoopsThatCannotAdvanceEnd) {
    struct Case {
        const char* name;
        ChevronParams params;
        bool empty;
    };
    std::vector<Case> cases;
    ChevronParams p;
    p.length = 50, p.width = 70;  // at 45 degrees: long edge -20, board step about -13.9
    cases.push_back({"negative long edge", p, true});
    p = ChevronParams();
    p.length = 0, p.angle = 0, p.groutLength = 0;
    cases.push_back({"long edge 0 without gap", p, true});
    p = ChevronParams();
    p.width = 0, p.groutLength = 0;
    cases.push_back({"row step 0: no width and no row gap", p, true});
    p = ChevronParams();
    p.groutLength = -2000;
    cases.push_back({"negative gap from a script", p, true});
    p = ChevronParams();
    p.angle = 100 * kDegree;
    cases.push_back({"angle beyond the range from a script", p, true});
    p = ChevronParams();
    p.objX = 1e12f;
    cases.push_back({"board step too small for the shift", p, false});
    p = ChevronParams();
    p.objY = 1e12f;
    cases.push_back({"row step too small for the shift", p, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(mesh.getNumFaces(), 200000);
        if (c.empty) ExpectEmptyWithoutDraws(7);
    }
}

// Boards whose long edge is 0 or negative still make a layout that ends when the gap moves each
// board on: they are laid draw for draw, and a board of no length gets the offset 0.
TEST_F(ChevronPatternTest, BoardsWithoutALongEdgeAreLaidWhenTheGapMovesTheRowOn) {
    struct Case {
        const char* name;
        float length, width, angle, grout;
    };
    const Case cases[] = {
        {"negative long edge with a wide gap", 50, 70, 45 * kDegree, 40},
        {"long edge 0 with the default gap", 0, 70, 0, 0.2f},
    };
    const Box3 box(Point3(0, 0, 0), Point3(600, 400, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChevronParams p;
        p.length = c.length, p.width = c.width, p.angle = c.angle, p.groutLength = c.grout;
        Apply(p);
        {
            ScopedFpTrap trap;
            Build(box, 7);
        }
        ChevronLayout ref = ReferenceChevron(p, box, 7);
        ASSERT_FALSE(ref.boards.empty());
        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 4u));
        for (float u : boards.uOffsets) ASSERT_EQ(u, 0.0f);
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

}  // namespace
}  // namespace plankset
