// The Standard pattern against an independent computation of the same draws.
#include <gtest/gtest.h>

#include <cmath>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/pattern_fixture.h"

namespace plankset {
namespace {

using testing::Lcg;
using testing::RefDrawJitter;
using testing::RefDrawTextureOffset;
using testing::RefDrawTurnAndTilt;
using testing::RefJitter;
using testing::RefJitterBounds;
using testing::RefSkewedDraw;

// The parameters the pattern reads, in stored units.
struct StandardParams : testing::CommonPatternParams {
    float length = 1000, lengthR = 1000, lengthS = 0.5f;
    bool lengthLock = true;
    float width = 70, widthR = 70, widthS = 0.5f;
    bool widthLock = true;
    float groutLength = 0.2f, groutWidth = 0.2f;
    bool groutLock = true;
    float minRow = 0.2f, maxRow = 0.2f;
    bool rowLock = true;
    bool randomU = true, randomV = true;
};

// A Standard board has no base angle: its rotation is its random turn.
struct StandardBoard : testing::RefBoard<4> {
    bool rotated = false;  // rotation is on, and the board stores its turn
    float u = 0, v = 0;
};

using StandardLayout = testing::RefLayout<StandardBoard>;

// An independent reading of the layout: the same formulas, written out once more, drawing from
// a private copy of the sequence.
StandardLayout ReferenceStandard(const StandardParams& p, const Box3& box, std::uint32_t seed) {
    StandardLayout out;
    Lcg g(seed);
    const float s = p.scale;
    const float maxW = p.width * s, minW = p.widthLock ? maxW : p.widthR * s;
    const float maxL = p.length * s, minL = p.lengthLock ? maxL : p.lengthR * s;
    const float gl = p.groutLength * s;
    const float gw = p.groutLock ? p.groutLength * s : p.groutWidth * s;
    const float P = gl + maxL;
    const float rowMax = p.rowLock ? p.minRow : p.maxRow;
    const float G = (rowMax + p.minRow) * 0.5f;
    const float ax = p.overlap * s + gl, ay = p.overlap * s + gw;
    const RefJitterBounds jitterBounds = testing::RefJitterBoundsFor(p, ax, ay);

    const float boxW = box.pmax.x - box.pmin.x, boxH = box.pmax.y - box.pmin.y;
    const float limitY = (boxH + maxW) + gw, limitX = boxW + P;
    float rowY = (-maxW - gw) + p.objY * (-s);
    for (int J = 0; limitY > rowY; ++J) {
        ++out.rows;
        const float Lw = RefSkewedDraw(g, minW, maxW, p.widthS);
        float dev = 0.0f;
        if (!p.rowLock) dev = g.Uniform() * (rowMax - p.minRow) + p.minRow - G;
        float x = std::fmod((static_cast<float>(J) * G + dev) * (-P), P) + (p.objX * (-s) - P);
        while (limitX > x) {
            StandardBoard b;
            const float Q = RefSkewedDraw(g, minL, maxL, p.lengthS);
            const RefJitter j = RefDrawJitter(g, jitterBounds);
            const float dx = x - j.x, dy = rowY - j.y;
            const float x0 = box.pmin.x + dx, x1 = (dx + Q) + box.pmin.x;
            const float y0 = box.pmin.y + dy, y1 = (dy + Lw) + box.pmin.y;
            b.corners[0] = Point3(x0, y0, 0);
            b.corners[1] = Point3(x1, y0, 0);
            b.corners[2] = Point3(x1, y1, 0);
            b.corners[3] = Point3(x0, y1, 0);
            b.centre = Point3((Q * 0.5f + dx) + box.pmin.x, box.pmin.y + (dy + Lw * 0.5f), 0);
            b.u = RefDrawTextureOffset(g, maxL, Q);
            b.v = RefDrawTextureOffset(g, maxW, Lw);
            b.rotated = p.maxRotation > testing::kRefOffThreshold;
            RefDrawTurnAndTilt(g, p, b, 0.0f, Q, Lw, ax, ay, j);
            out.boards.push_back(b);
            x = x + (Q + gl);
        }
        rowY = rowY + (Lw + gw);
    }
    out.after = g;
    return out;
}

class StandardPatternTest : public testing::PatternFixture<Standard> {
  protected:
    void Apply(const StandardParams& p) {
        ApplyParams(p,
                    {{Length_L, p.lengthLock},
                     {Width_L, p.widthLock},
                     {Grout_L, p.groutLock},
                     {RowOffset_L, p.rowLock}},
                    [&] {
                        Set(Length, p.length), Set(Length_R, p.lengthR), Set(Length_S, p.lengthS);
                        Set(Width, p.width), Set(Width_R, p.widthR), Set(Width_S, p.widthS);
                        Set(GroutLength, p.groutLength), Set(GroutWidth, p.groutWidth);
                        Set(MinRowOffset, p.minRow), Set(MaxRowOffset, p.maxRow);
                        SetInt(RandomOffsetU, p.randomU), SetInt(RandomOffsetV, p.randomV);
                    });
    }
};

StandardParams Varied() {
    StandardParams p;
    testing::VaryCommonParams(p);
    p.length = 300, p.lengthR = 120, p.lengthS = 0.3f, p.lengthLock = false;
    p.width = 40, p.widthR = 25, p.widthS = 0.6f, p.widthLock = false;
    p.groutLength = 1.5f, p.groutWidth = 2.5f, p.groutLock = false;
    p.minRow = 0.1f, p.maxRow = 0.6f, p.rowLock = false;
    return p;
}

using NamedCase = testing::NamedCase<StandardParams>;

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", StandardParams()});
    cases.push_back({"everything varied", Varied()});
    StandardParams p = Varied();
    p.maxRotation = 0, p.tilt = 0, p.randomU = false, p.randomV = false;
    cases.push_back({"rotation, tilt and offsets off", p});
    p = Varied();
    p.lengthLock = p.widthLock = p.groutLock = p.rowLock = p.offLock = true;
    cases.push_back({"all locks on", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 0;
    cases.push_back({"full rotation without overlap", p});
    return cases;
}

TEST_F(StandardPatternTest, MatchesAnIndependentComputationOfTheDraws) {
    const Box3 box(Point3(-100, -50, 0), Point3(900, 400, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(box, 4242);
        StandardLayout ref = ReferenceStandard(c.params, box, 4242);

        ASSERT_NO_FATAL_FAILURE(AssertBoardsMatch(ref.boards, 4u));
        for (std::size_t b = 0; b < ref.boards.size(); ++b) {
            const StandardBoard& r = ref.boards[b];
            if (c.params.randomU) {
                ASSERT_EQ(boards.uOffsets[b], r.u);
            }
            if (c.params.randomV) {
                ASSERT_EQ(boards.vOffsets[b], r.v);
            }
            if (r.rotated) {
                ASSERT_EQ(boards.rotations[b], r.rotation);
            }
        }
        // Vectors the options leave out stay empty.
        EXPECT_EQ(boards.uOffsets.empty(), !c.params.randomU);
        EXPECT_EQ(boards.vOffsets.empty(), !c.params.randomV);
        EXPECT_EQ(boards.rotations.empty(), !(c.params.maxRotation > 0.00001f));
        EXPECT_EQ(boards.tiltDirections.empty(), !(c.params.tilt > 0.0f));
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Vectors that already hold entries get each board's values at the board's index, as a store by
// board does: the entries before are overwritten, those beyond the last board kept, and a
// shorter vector grown. Boards and draws are those of empty vectors.
TEST_F(StandardPatternTest, VectorsWithEntriesAreStoredByBoard) {
    const Box3 box(Point3(-100, -50, 0), Point3(900, 400, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(box, 99);
        const BoardSet fresh = boards;
        const int after = runtime::rand();
        const std::size_t n = fresh.centres.size();
        ASSERT_GT(n, 10u);

        BoardSet held;
        held.centres.assign(n + 3, Point3(7, 7, 7));  // longer than the boards
        held.rotations.assign(2, 5.0f);               // shorter
        held.vOffsets.assign(n, -1.0f);               // as long
        Mesh heldMesh;
        runtime::srand(99);
        mod->BuildStandardPattern(box, heldMesh, held.centres, held.rotations, held.tiltDirections,
                                  held.tiltAmounts, held.tiltMins, held.tiltExtents, held.uOffsets,
                                  held.vOffsets);
        EXPECT_EQ(runtime::rand(), after);
        EXPECT_EQ(heldMesh.verts, mesh.verts);

        std::vector<Point3> centres = fresh.centres;
        centres.insert(centres.end(), 3, Point3(7, 7, 7));
        EXPECT_EQ(held.centres, centres);
        EXPECT_EQ(held.rotations,
                  fresh.rotations.empty() ? std::vector<float>(2, 5.0f) : fresh.rotations);
        EXPECT_EQ(held.uOffsets, fresh.uOffsets);
        EXPECT_EQ(held.vOffsets,
                  fresh.vOffsets.empty() ? std::vector<float>(n, -1.0f) : fresh.vOffsets);
    }
}

TEST_F(StandardPatternTest, LockedHalfRowOffsetAlternatesRows) {
    StandardParams p;
    p.minRow = 0.5f;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(3000, 300, 0));
    Build(box, 1);
    const float P = 0.2f + 1000.0f;
    const float startX = -P;
    // The first board of each row, found by its lower edge.
    std::vector<float> firstX;
    float lastY = -1e30f;
    for (int b = 0; b < mesh.getNumVerts() / 4; ++b) {
        float y0 = mesh.verts[4 * b].y;
        if (y0 != lastY) firstX.push_back(mesh.verts[4 * b].x), lastY = y0;
    }
    ASSERT_GE(firstX.size(), 4u);
    for (std::size_t row = 0; row < firstX.size(); ++row) {
        const float expected = std::fmod(static_cast<float>(row) * 0.5f * -P, P) + startX;
        EXPECT_EQ(firstX[row], expected) << "row " << row;
        EXPECT_NEAR(firstX[row], row % 2 ? startX - P / 2 : startX, 1e-2f) << "row " << row;
        EXPECT_LT(firstX[row], 0.0f);  // every row starts left of the box
    }
}

TEST_F(StandardPatternTest, ZeroSizedBoxStillGetsBoards) {
    Apply(StandardParams());
    Build(Box3(Point3(5, 5, 0), Point3(5, 5, 0)), 3);
    EXPECT_GT(mesh.getNumFaces(), 0);
    for (const Point3& v : mesh.verts) {
        EXPECT_LT(v.x, 5.0f + 1000.2f + 1000.0f);
        EXPECT_LT(v.y, 5.0f + 70.2f + 70.0f);
    }
}

// Layouts whose steps can never move them on (no step above 0, or none that changes the
// position in single precision) end at once.
TEST_F(StandardPatternTest, LoopsThatCannotAdvanceEnd) {
    std::vector<NamedCase> cases;
    StandardParams p;
    p.length = -500, p.lengthR = -500;
    cases.push_back({"negative length from a script", p});
    p = StandardParams();
    p.objX = 1e12f;
    cases.push_back({"shift too large for the step", p});
    p = StandardParams();
    p.width = -70, p.widthR = -70;
    cases.push_back({"negative width from a script", p});
    p = StandardParams();
    p.width = 0, p.widthR = 0, p.groutLength = 0;
    cases.push_back({"rows of width 0 without grout", p});
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(mesh.getNumFaces(), 2000);
    }
}

// Steps of 0 that a rare draw breaks (a minimum length or width of 0 with skew 0 and no grout:
// only the output 32767 gives the maximum) end by themselves, and lay every board the steps
// give: 647,988 boards on a 100 x 100 box.
TEST_F(StandardPatternTest, LayoutsOfZeroStepsThatEndLayEveryBoard) {
    std::vector<NamedCase> cases;
    StandardParams p;
    p.lengthLock = false, p.lengthR = 0, p.lengthS = 0, p.groutLength = 0;
    cases.push_back({"boards of length 0 but for a rare one", p});
    p = StandardParams();
    p.widthLock = false, p.widthR = 0, p.widthS = 0, p.groutLength = 0;
    cases.push_back({"rows of width 0 but for a rare one", p});
    const Box3 box(Point3(0, 0, 0), Point3(100, 100, 0));
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(box, 5);
        const StandardLayout ref = ReferenceStandard(c.params, box, 5);
        EXPECT_EQ(mesh.getNumFaces(), static_cast<int>(2 * ref.boards.size()));
        EXPECT_GT(ref.boards.size(), 64u);
        EXPECT_EQ(runtime::rand(), Lcg(ref.after).Next());
    }
}

// A spread beyond its range (from a preset) steps backwards now and then by far more than the
// rows or boards move on between: the layout drifts back for ever. It stops at the board limit
// with every board before it as the steps give it.
TEST_F(StandardPatternTest, LayoutsThatDriftBackStopAtTheBoardLimit) {
    std::vector<NamedCase> cases;
    StandardParams p;
    p.widthLock = false, p.widthR = 10, p.widthS = -0.05f;
    cases.push_back({"width spread below 0", p});
    p = StandardParams();
    p.lengthLock = false, p.lengthR = 100, p.lengthS = -0.05f;
    cases.push_back({"length spread below 0", p});
    const Box3 box(Point3(0, 0, 0), Point3(5000, 4000, 0));
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        mod->boardLimit = 3000;
        Build(box, 3);
        EXPECT_EQ(mesh.getNumFaces(), 2 * 3000);
        // The boards laid are the first of what the steps give.
        mod->boardLimit = 1000;
        const Mesh first = (Build(box, 3), mesh);
        mod->boardLimit = 3000;
        Build(box, 3);
        for (int v = 0; v < first.getNumVerts(); ++v) ASSERT_EQ(mesh.getVert(v), first.getVert(v));
    }
}

TEST_F(StandardPatternTest, NoPitchGivesNoBoardsButRowsStillDraw) {
    StandardParams p;
    p.length = 0, p.lengthR = 0, p.groutLength = 0;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(100, 100, 0));
    Build(box, 11);
    EXPECT_EQ(mesh.getNumFaces(), 0);
    StandardLayout ref = ReferenceStandard(p, box, 11);
    EXPECT_EQ(ref.boards.size(), 0u);
    EXPECT_GT(ref.rows, 1);
    EXPECT_EQ(runtime::rand(), ref.after.Next());
}

}  // namespace
}  // namespace plankset
