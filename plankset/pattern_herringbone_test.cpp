// The Herringbone pattern against an independent computation of the same draws, against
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
using testing::RefDrawTurnAndTilt;
using testing::RefJitter;
using testing::RefJitterBounds;

// The parameters the pattern reads, in stored units, and two it must ignore.
struct HerringboneParams : testing::CommonPatternParams {
    float length = 1000, width = 70;
    float groutLength = 0.2f;
    float groutWidth = 0.2f;  // not used by this pattern
    bool groutLock = true;    // not used by this pattern
    int parallels = 1;
};

struct HerringboneBoard : testing::RefBoard<4> {
    int row = 0, column = 0, parallel = 0;
};

struct HerringboneLayout : testing::RefLayout<HerringboneBoard> {
    int columnsPerRow = 0;
};

// An independent reading of the layout: the same formulas, written out once more, drawing from
// a private copy of the sequence.
HerringboneLayout ReferenceHerringbone(const HerringboneParams& p, const Box3& box,
                                       std::uint32_t seed) {
    HerringboneLayout out;
    Lcg g(seed);
    const float k = 0.70710677f;
    const float s = p.scale;
    const float Ls = p.length * s, Ws = p.width * s;
    const float nf = static_cast<float>(p.parallels);
    const float Ld = Ls * k, Wd = Ws * k;
    const float gl = p.groutLength * s, gd = gl * k;
    const float step = gd + Wd, colStep = gd + Ld;
    const float rowStep = ((gl + Ws) * nf) / k;
    const float allowance = p.overlap * s + gl;
    const RefJitterBounds jitterBounds = testing::RefJitterBoundsFor(p, allowance, allowance);

    const float boxW = box.pmax.x - box.pmin.x, boxH = box.pmax.y - box.pmin.y;
    const float limitY = (Ws + (nf * step + boxH)) + gl;
    const float limitX = nf * step + boxW;
    const float startX = p.objX * (-s) - (gl + Ls);
    float rowY = ((-Ws - gl) - Ld) + p.objY * (-s);
    for (int row = 0; limitY > rowY; ++row) {
        ++out.rows;
        int column = 0;
        for (float x = startX; limitX > x; x = x + colStep, ++column) {
            const bool odd = column % 2 == 1;
            const float N = (odd ? -1.0f : 1.0f) * step;
            for (int b = 0; b < p.parallels; ++b) {
                HerringboneBoard r;
                r.row = row, r.column = column, r.parallel = b;
                const float V = x - static_cast<float>(b) * step;
                const float Y0 = static_cast<float>(b) * N + rowY;
                const RefJitter j = RefDrawJitter(g, jitterBounds);
                const float Rd = j.x * k, Sd = j.y * k;
                Point3* q = r.corners;
                if (!odd) {
                    const float xA = V + (Rd - Sd), yA = Y0 + (Rd + Sd);
                    q[0] = Point3(xA, yA + Wd, 0);
                    q[1] = Point3(xA + Wd, yA, 0);
                    q[2] = Point3((xA + Ld) + Wd, yA + Ld, 0);
                    q[3] = Point3(xA + Ld, (yA + Ld) + Wd, 0);
                } else {
                    const float xB = V + (Rd + Sd), yB = (Y0 - gd) + (Sd - Rd);
                    q[0] = Point3(xB + Wd, yB + Ld, 0);
                    q[1] = Point3(xB, (yB + Ld) - Wd, 0);
                    q[2] = Point3(xB + Ld, yB - Wd, 0);
                    q[3] = Point3((xB + Ld) + Wd, yB, 0);
                }
                for (int c = 0; c < 4; ++c) {
                    q[c] = Point3(q[c].x + box.pmin.x, q[c].y + box.pmin.y, 0);
                }
                r.centre = testing::RefQuadCentre(r.corners);
                const float baseAngle = odd ? -0.7853982f : 0.7853982f;
                RefDrawTurnAndTilt(g, p, r, baseAngle, Ls, Ws, allowance, allowance, j);
                out.boards.push_back(r);
            }
        }
        if (row == 0) out.columnsPerRow = column;
        rowY = rowY + rowStep;
    }
    out.after = g;
    return out;
}

class HerringbonePatternTest : public testing::PatternFixture<Herringbone> {
  protected:
    void Apply(const HerringboneParams& p) {
        ApplyParams(p, {{Grout_L, p.groutLock}}, [&] {
            Set(Length, p.length), Set(Width, p.width);
            Set(GroutLength, p.groutLength), Set(GroutWidth, p.groutWidth);
            SetInt(HerringboneParallels, p.parallels);
        });
    }
};

HerringboneParams Varied() {
    HerringboneParams p;
    testing::VaryCommonParams(p);
    p.length = 300, p.width = 40, p.groutLength = 1.5f;
    p.groutWidth = 9, p.groutLock = false;
    p.parallels = 3;
    return p;
}

using NamedCase = testing::NamedCase<HerringboneParams>;

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", HerringboneParams()});
    cases.push_back({"everything varied", Varied()});
    HerringboneParams p = Varied();
    p.maxRotation = 0, p.tilt = 0;
    cases.push_back({"rotation and tilt off", p});
    p = Varied();
    p.groutLock = p.offLock = true;
    cases.push_back({"locks on", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 0, p.parallels = 1;
    cases.push_back({"full rotation without overlap, one board per column", p});
    p = Varied();
    p.parallels = 7, p.tilt = 0;
    cases.push_back({"seven parallels, rotation without tilt", p});
    return cases;
}

TEST_F(HerringbonePatternTest, MatchesAnIndependentComputationOfTheDraws) {
    const Box3 box(Point3(-100, -50, 0), Point3(900, 400, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        {
            ScopedFpTrap trap;
            Build(box, 4242);
        }
        HerringboneLayout ref = ReferenceHerringbone(c.params, box, 4242);

        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 4u));
        // Every board stores its angle, rotation on or off.
        ASSERT_NO_FATAL_FAILURE(AssertRotationsMatch(ref.boards));
        EXPECT_EQ(boards.tiltDirections.empty(), !(c.params.tilt > 0.0f));
        // This pattern has no texture offsets, whatever RandomOffsetU and V say.
        EXPECT_TRUE(boards.uOffsets.empty());
        EXPECT_TRUE(boards.vOffsets.empty());
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Counted without the reference: a board takes four jitter draws, one or two for its rotation
// and two for its tilt, and nothing is drawn per column or row.
TEST_F(HerringbonePatternTest, DrawsSevenValuesPerBoardWithoutRotationAndEightWithIt) {
    struct Case {
        const char* name;
        float maxRotation, tilt;
        int parallels;
        int perBoard;
    };
    const Case cases[] = {{"rotation off", 0, 0, 1, 7},
                          {"rotation off, tilt on", 0, 1, 4, 7},
                          {"rotation on", 0.7f, 0, 2, 8},
                          {"rotation and tilt on", 0.7f, 1, 3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HerringboneParams p = Varied();
        p.maxRotation = c.maxRotation, p.tilt = c.tilt, p.tiltR = 0, p.parallels = c.parallels;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(700, 500, 0)), 99);
        ASSERT_GT(MeshBoardCount(), 10);
        EXPECT_EQ(runtime::rand(), NextOutputAfter(99, c.perBoard * MeshBoardCount()));
    }
}

TEST_F(HerringbonePatternTest, FirstBoardsMatchHandComputedCorners) {
    HerringboneParams p;
    p.length = 100, p.width = 20, p.groutLength = 0;
    Apply(p);
    Build(Box3(Point3(10, 20, 0), Point3(60, 70, 0)), 5);
    ASSERT_GE(MeshBoardCount(), 2);
    // Board 0, even column: its long edges run along (1, 1) from the column start x = -100
    // (one board length left of the box) and y = -(20 + 100 cos 45) below it.
    const float even[4][2] = {{-90.0f, -56.568542f},
                              {-75.857865f, -70.710677f},
                              {-5.147188f, 0.0f},
                              {-19.289323f, 14.142135f}};
    // Board 1, odd column, one column step (100 cos 45) to the right: along (1, -1). Without a
    // gap its upper corner is the end corner of board 0.
    const float odd[4][2] = {{-5.147188f, 0.0f},
                             {-19.289323f, -14.142135f},
                             {51.421354f, -84.852812f},
                             {65.563489f, -70.710677f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(mesh.verts[static_cast<std::size_t>(k)].x, even[k][0], 1e-4f) << k;
        EXPECT_NEAR(mesh.verts[static_cast<std::size_t>(k)].y, even[k][1], 1e-4f) << k;
        EXPECT_NEAR(mesh.verts[static_cast<std::size_t>(4 + k)].x, odd[k][0], 1e-4f) << k;
        EXPECT_NEAR(mesh.verts[static_cast<std::size_t>(4 + k)].y, odd[k][1], 1e-4f) << k;
        EXPECT_EQ(mesh.verts[static_cast<std::size_t>(k)].z, 0.0f);
    }
    EXPECT_NEAR(boards.centres[0].x, -47.573593f, 1e-4f);
    EXPECT_NEAR(boards.centres[0].y, -28.284271f, 1e-4f);
    EXPECT_EQ(boards.centres[0].z, 0.0f);
    EXPECT_EQ(boards.rotations[0], 0.7853982f);
    EXPECT_EQ(boards.rotations[1], -0.7853982f);
}

// Unturned boards are Length x Width rectangles whose long edge (corner 1 to corner 2) runs in
// the direction of the stored angle.
TEST_F(HerringbonePatternTest, EveryBoardIsLengthByWidthAlongItsBaseAngle) {
    HerringboneParams p = Varied();
    p.maxRotation = 0;
    Apply(p);
    Build(Box3(Point3(-300, 200, 0), Point3(400, 700, 0)), 17);
    ASSERT_GT(MeshBoardCount(), 20);
    const double Ls = 300 * 1.5, Ws = 40 * 1.5;
    for (int b = 0; b < MeshBoardCount(); ++b) {
        const Quad q = BoardOutline(b);
        EXPECT_NEAR(std::hypot(q.x[2] - q.x[1], q.y[2] - q.y[1]), Ls, 1e-3) << b;
        EXPECT_NEAR(std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]), Ls, 1e-3) << b;
        EXPECT_NEAR(std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]), Ws, 1e-3) << b;
        EXPECT_NEAR(std::hypot(q.x[3] - q.x[2], q.y[3] - q.y[2]), Ws, 1e-3) << b;
        const double angle = std::atan2(q.y[2] - q.y[1], q.x[2] - q.x[1]);
        EXPECT_NEAR(angle, boards.rotations[static_cast<std::size_t>(b)], 1e-5) << b;
        // Counter-clockwise corners: the faces look up.
        double area2 = 0;
        for (int k = 0; k < 4; ++k) {
            area2 += q.x[k] * q.y[(k + 1) % 4] - q.x[(k + 1) % 4] * q.y[k];
        }
        EXPECT_NEAR(area2 / 2, Ls * Ws, Ls * Ws * 1e-5) << b;
    }
}

// Columns alternate between +45 and -45 degrees, and the first column of every row is a +45
// one again, also when a row has an odd number of columns.
TEST_F(HerringbonePatternTest, ColumnParityRestartsWithEveryRow) {
    for (int parallels : {1, 2}) {
        SCOPED_TRACE(parallels);
        HerringboneParams p;
        p.length = 100, p.width = 20, p.groutLength = 2, p.parallels = parallels;
        Apply(p);
        const Box3 box(Point3(0, 0, 0), Point3(340, 300, 0));
        Build(box, 8);
        HerringboneLayout ref = ReferenceHerringbone(p, box, 8);
        ASSERT_EQ(static_cast<std::size_t>(MeshBoardCount()), ref.boards.size());
        ASSERT_GE(ref.rows, 3);
        ASSERT_EQ(ref.columnsPerRow % 2, 1) << "an odd count shows a parity carried over";
        const std::size_t perRow = static_cast<std::size_t>(ref.columnsPerRow * parallels);
        const float step = 2 * 0.70710677f + 20 * 0.70710677f;
        for (std::size_t b = 0; b < boards.rotations.size(); ++b) {
            const std::size_t column = (b % perRow) / static_cast<std::size_t>(parallels);
            EXPECT_EQ(boards.rotations[b], column % 2 ? -0.7853982f : 0.7853982f) << b;
            // Within a column every board sits one step left of the one before, and one step
            // higher (even column) or lower (odd column).
            if (b % static_cast<std::size_t>(parallels) != 0) {
                const float dy = column % 2 ? -step : step;
                EXPECT_NEAR(boards.centres[b].x - boards.centres[b - 1].x, -step, 1e-3f) << b;
                EXPECT_NEAR(boards.centres[b].y - boards.centres[b - 1].y, dy, 1e-3f) << b;
            }
        }
    }
}

// With no jitter, rotation or overlap the boards never overlap, and each is exactly the gap
// away from its nearest neighbour.
TEST_F(HerringbonePatternTest, NeighboursAreSeparatedByTheGap) {
    for (int parallels : {1, 3}) {
        SCOPED_TRACE(parallels);
        HerringboneParams p;
        p.length = 300, p.width = 60, p.groutLength = 4, p.parallels = parallels;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(1200, 900, 0)), 21);
        const int count = MeshBoardCount();
        ASSERT_GT(count, 30);
        for (int a = 0; a < count; ++a) {
            double nearest = 1e300;
            const Quad qa = BoardOutline(a);
            for (int b = 0; b < count; ++b) {
                if (a == b) continue;
                const Quad qb = BoardOutline(b);
                ASSERT_LE(OverlapDepth(qa, qb), 1e-3) << "boards " << a << " and " << b;
                nearest = std::min(nearest, PolygonDistance(qa, qb));
            }
            EXPECT_NEAR(nearest, 4.0, 1e-3) << "board " << a;
        }
    }
}

// With overlap 0 the jitter and the rotation stay within half the gap, so that however far
// they go no board reaches into its neighbour.
TEST_F(HerringbonePatternTest, JitterAndRotationStayWithinTheGap) {
    HerringboneParams p;
    p.length = 200, p.width = 50, p.groutLength = 6, p.parallels = 2;
    p.offX = 100, p.offXR = 100;  // bounded by half the gap
    p.maxRotation = 1, p.rotationR = 1;
    Apply(p);
    Build(Box3(Point3(0, 0, 0), Point3(900, 700, 0)), 33);
    const int count = MeshBoardCount();
    ASSERT_GT(count, 30);
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            ASSERT_LE(OverlapDepth(BoardOutline(a), BoardOutline(b)), 1e-3)
                << "boards " << a << " and " << b;
        }
    }
}

// Layouts whose steps do not move on: each must end. Where a step is 0 or negative the layout
// is empty and nothing is drawn.
TEST_F(HerringbonePatternTest, LoopsThatCannotAdvanceEnd) {
    struct Case {
        const char* name;
        HerringboneParams params;
        bool empty;
    };
    std::vector<Case> cases;
    HerringboneParams p;
    p.length = 0, p.groutLength = 0;
    cases.push_back({"column step 0: no length and no gap", p, true});
    p = HerringboneParams();
    p.width = 0, p.groutLength = 0;
    cases.push_back({"row step 0: no width and no gap", p, true});
    p = HerringboneParams();
    p.length = -500;
    cases.push_back({"negative length from a script", p, true});
    p = HerringboneParams();
    p.width = -70;
    cases.push_back({"negative width from a script", p, true});
    p = HerringboneParams();
    p.parallels = 0;
    cases.push_back({"no parallels from a script", p, true});
    p = HerringboneParams();
    p.objX = 1e12f;
    cases.push_back({"column step too small for the shift", p, false});
    p = HerringboneParams();
    p.objY = 1e12f;
    cases.push_back({"row step too small for the shift", p, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(mesh.getNumFaces(), 200000);
        if (c.empty) ExpectEmptyWithoutDraws(7);
    }
    // A negative parallel count with a negative width gives steps above 0 but columns of no
    // boards: over a large box the walk over empty rows and columns (about 10^12 of them) must
    // not start at all.
    HerringboneParams q;
    q.parallels = -1, q.width = -1, q.length = 1;
    Apply(q);
    Build(Box3(Point3(0, 0, 0), Point3(1e6f, 1e6f, 0)), 7);
    ExpectEmptyWithoutDraws(7);
}

}  // namespace
}  // namespace plankset
