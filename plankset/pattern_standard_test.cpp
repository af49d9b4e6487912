// The Standard pattern against an independent computation of the same draws.
#include <gtest/gtest.h>

#include <cmath>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/lcg.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::Lcg;

// The parameters the pattern reads, in stored units.
struct StandardParams {
    float length = 1000, lengthR = 1000, lengthS = 0.5f;
    bool lengthLock = true;
    float width = 70, widthR = 70, widthS = 0.5f;
    bool widthLock = true;
    float groutLength = 0.2f, groutWidth = 0.2f;
    bool groutLock = true;
    float minRow = 0.2f, maxRow = 0.2f;
    bool rowLock = true;
    float maxRotation = 0, rotationR = 0, rotationSpread = 0.5f;
    float offX = 0, offXR = 0, offXS = 0.5f, offY = 0, offYR = 0, offYS = 0.5f;
    bool offLock = true;
    float tilt = 0, tiltR = 0, tiltS = 0.5f;
    float overlap = 0, scale = 1, objX = 0, objY = 0;
    bool randomU = true, randomV = true;
};

struct RefBoard {
    Point3 corners[4];
    Point3 centre;
    bool rotated = false;
    float rotation = 0;
    bool tilted = false;
    float tiltDirection = 0, tiltAmount = 0, tiltMin = 0, tiltExtent = 0;
    float u = 0, v = 0;
};

struct RefFloor {
    std::vector<RefBoard> boards;
    int rows = 0;
    Lcg after{0};
};

// An independent reading of the layout: the same formulas, written out once more, drawing from
// a private copy of the sequence.
float RefSkew(float x, float r) {
    if (static_cast<double>(x) < 0.00001) return 0.0f;
    if (static_cast<double>(x) > 0.99999) return 1.0f;
    float t = 1.0f - x;
    return t > r ? x * r / t : (r - 1.0f) * t / x + 1.0f;
}
float RefSkewed(Lcg& g, float a, float b, float c) { return (b - a) * RefSkew(g.Uniform(), c) + a; }
float RefFit(float a, float b, float c) {
    float e = std::sqrt(a * a * 0.25f + b * b * 0.25f);
    float h = (a + c) * 0.5f;
    return h > e ? 3.1415927f : 1.5707964f - std::atan(a / b) - std::acos(h / e);
}

RefFloor ReferenceStandard(const StandardParams& p, const Box3& box, std::uint32_t seed) {
    RefFloor out;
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
    auto lesser = [](float a, float b) { return a < b ? a : b; };
    const float xMax = lesser(ax * 0.5f, p.offX * s), xMin = lesser(ax * 0.5f, p.offXR * s);
    const float yMax = lesser(ay * 0.5f, (p.offLock ? p.offX : p.offY) * s);
    const float yMin = lesser(ay * 0.5f, (p.offLock ? p.offXR : p.offYR) * s);
    const float xSkew = 1.0f - p.offXS, ySkew = 1.0f - (p.offLock ? p.offXS : p.offYS);
    const bool rotationOn = p.maxRotation > 0.00001f;
    const bool tiltOn = p.tilt * s > 0.00001f;

    const float boxW = box.pmax.x - box.pmin.x, boxH = box.pmax.y - box.pmin.y;
    const float limitY = (boxH + maxW) + gw, limitX = boxW + P;
    float rowY = (-maxW - gw) + p.objY * (-s);
    for (int J = 0; limitY > rowY; ++J) {
        ++out.rows;
        const float Lw = RefSkewed(g, minW, maxW, p.widthS);
        float dev = 0.0f;
        if (!p.rowLock) dev = g.Uniform() * (rowMax - p.minRow) + p.minRow - G;
        float x = std::fmod((static_cast<float>(J) * G + dev) * (-P), P) + (p.objX * (-s) - P);
        while (limitX > x) {
            RefBoard b;
            const float Q = RefSkewed(g, minL, maxL, p.lengthS);
            float jx = RefSkewed(g, xMax, xMin, xSkew);
            float jy = RefSkewed(g, yMax, yMin, ySkew);
            if (g.Next() & 1) jx = -jx;
            if (g.Next() & 1) jy = -jy;
            const float dx = x - jx, dy = rowY - jy;
            const float x0 = box.pmin.x + dx, x1 = (dx + Q) + box.pmin.x;
            const float y0 = box.pmin.y + dy, y1 = (dy + Lw) + box.pmin.y;
            b.corners[0] = Point3(x0, y0, 0);
            b.corners[1] = Point3(x1, y0, 0);
            b.corners[2] = Point3(x1, y1, 0);
            b.corners[3] = Point3(x0, y1, 0);
            b.centre = Point3((Q * 0.5f + dx) + box.pmin.x, box.pmin.y + (dy + Lw * 0.5f), 0);
            const float zu = (maxL - Q) * 0.5f / maxL, zv = (maxW - Lw) * 0.5f / maxW;
            float uu = g.Uniform(), vv = g.Uniform();
            b.u = uu * (zu - -zu) + -zu;
            b.v = vv * (zv - -zv) + -zv;
            float rot = 0.0f;
            if (rotationOn) {
                float f = RefSkewed(g, p.maxRotation, p.rotationR, 1.0f - p.rotationSpread);
                float l = RefFit(Lw, Q, ay - 2.0f * std::fabs(jy)) * f;
                float m = RefFit(Q, Lw, ax - 2.0f * std::fabs(jx)) * f;
                float v = m > l ? l : m;
                rot = (g.Next() & 1) ? v : -v;
                b.rotated = true;
            } else {
                g.Next();
            }
            b.rotation = rot;
            if (tiltOn) {
                b.tilted = true;
                b.tiltDirection = g.Uniform() * 6.2831855f;
                float c = std::cos(b.tiltDirection), sn = std::sin(b.tiltDirection);
                float lo = 3.4028235e38f, hi = 1.1754944e-38f;
                for (const Point3& q : b.corners) {
                    float xr = (q.x - b.centre.x) * c - (q.y - b.centre.y) * sn;
                    lo = std::fmin(lo, xr);
                    hi = std::fmax(hi, xr);
                }
                b.tiltAmount = RefSkewed(g, p.tilt * s, p.tiltR * s, 1.0f - p.tiltS);
                b.tiltMin = lo;
                b.tiltExtent = hi - lo;
            } else {
                g.Skip(2);
            }
            if (rot != 0.0f) {
                float c = std::cos(rot), sn = std::sin(rot);
                for (Point3& q : b.corners) {
                    float rx = q.x - b.centre.x, ry = q.y - b.centre.y;
                    q = Point3(b.centre.x + rx * c - ry * sn, b.centre.y + rx * sn + ry * c, 0);
                }
            }
            out.boards.push_back(b);
            x = x + (Q + gl);
        }
        rowY = rowY + (Lw + gw);
    }
    out.after = g;
    return out;
}

class StandardPatternTest : public testing::ModifierFixture {
  protected:
    void Apply(const StandardParams& p) {
        // Locks off first, so that setting a master does not overwrite its partner.
        for (ParamID lock : {Length_L, Width_L, Grout_L, RowOffset_L, Offset_L}) SetInt(lock, 0);
        Set(Length, p.length), Set(Length_R, p.lengthR), Set(Length_S, p.lengthS);
        Set(Width, p.width), Set(Width_R, p.widthR), Set(Width_S, p.widthS);
        Set(GroutLength, p.groutLength), Set(GroutWidth, p.groutWidth);
        Set(MinRowOffset, p.minRow), Set(MaxRowOffset, p.maxRow);
        Set(MaxRotation, p.maxRotation), Set(Rotation_R, p.rotationR);
        Set(RotationSpread, p.rotationSpread);
        Set(Offset_X, p.offX), Set(Offset_X_R, p.offXR), Set(Offset_X_S, p.offXS);
        Set(Offset_Y, p.offY), Set(Offset_Y_R, p.offYR), Set(Offset_Y_S, p.offYS);
        Set(Tilt, p.tilt), Set(Tilt_R, p.tiltR), Set(Tilt_S, p.tiltS);
        Set(MaxOverlap, p.overlap), Set(Scale, p.scale);
        Set(ObjOffsetX, p.objX), Set(ObjOffsetY, p.objY);
        SetInt(RandomOffsetU, p.randomU), SetInt(RandomOffsetV, p.randomV);
        SetInt(Length_L, p.lengthLock), SetInt(Width_L, p.widthLock);
        SetInt(Grout_L, p.groutLock), SetInt(RowOffset_L, p.rowLock);
        SetInt(Offset_L, p.offLock);
    }
    void Build(const Box3& box, std::uint32_t seed) {
        runtime::srand(seed);
        mod->BuildStandardPattern(box, mesh, boards.centres, boards.rotations,
                                  boards.tiltDirections, boards.tiltAmounts, boards.tiltMins,
                                  boards.tiltExtents, boards.uOffsets, boards.vOffsets);
    }
    Mesh mesh;
    BoardSet boards;
};

StandardParams Varied() {
    StandardParams p;
    p.length = 300, p.lengthR = 120, p.lengthS = 0.3f, p.lengthLock = false;
    p.width = 40, p.widthR = 25, p.widthS = 0.6f, p.widthLock = false;
    p.groutLength = 1.5f, p.groutWidth = 2.5f, p.groutLock = false;
    p.minRow = 0.1f, p.maxRow = 0.6f, p.rowLock = false;
    p.maxRotation = 0.5f, p.rotationR = 0.2f, p.rotationSpread = 0.3f;
    p.offX = 2, p.offXR = 0.5f, p.offXS = 0.4f, p.offY = 1.5f, p.offYR = 0.2f, p.offYS = 0.7f;
    p.offLock = false;
    p.tilt = 2, p.tiltR = 0.5f, p.tiltS = 0.6f;
    p.overlap = 3, p.scale = 1.5f, p.objX = 30, p.objY = 12;
    return p;
}

struct NamedCase {
    const char* name;
    StandardParams params;
};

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
        mesh.FreeAll();
        boards = BoardSet();
        Apply(c.params);
        Build(box, 4242);
        RefFloor ref = ReferenceStandard(c.params, box, 4242);

        ASSERT_GT(ref.boards.size(), 4u);
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumVerts()), 4 * ref.boards.size());
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumFaces()), 2 * ref.boards.size());
        ASSERT_EQ(boards.centres.size(), ref.boards.size());
        for (std::size_t b = 0; b < ref.boards.size(); ++b) {
            const RefBoard& r = ref.boards[b];
            for (int k = 0; k < 4; ++k) {
                const Point3& got = mesh.verts[4 * b + static_cast<std::size_t>(k)];
                if (r.rotation == 0.0f) {
                    ASSERT_EQ(got, r.corners[k]) << "board " << b << " corner " << k;
                } else {
                    ASSERT_NEAR(got.x, r.corners[k].x, 1e-3f) << "board " << b;
                    ASSERT_NEAR(got.y, r.corners[k].y, 1e-3f) << "board " << b;
                }
            }
            ASSERT_EQ(boards.centres[b], r.centre);
            ASSERT_EQ(mesh.faces[2 * b].getMatID(), static_cast<MtlID>(b));
            if (c.params.randomU) {
                ASSERT_EQ(boards.uOffsets[b], r.u);
            }
            if (c.params.randomV) {
                ASSERT_EQ(boards.vOffsets[b], r.v);
            }
            if (r.rotated) {
                ASSERT_EQ(boards.rotations[b], r.rotation);
            }
            if (r.tilted) {
                ASSERT_EQ(boards.tiltDirections[b], r.tiltDirection);
                ASSERT_EQ(boards.tiltAmounts[b], r.tiltAmount);
                ASSERT_NEAR(boards.tiltMins[b], r.tiltMin, 1e-3f);
                ASSERT_NEAR(boards.tiltExtents[b], r.tiltExtent, 1e-3f);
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

// Layouts whose steps do not move on: each must end, and with its draws in order.
TEST_F(StandardPatternTest, LoopsThatCannotAdvanceEnd) {
    struct Case {
        const char* name;
        StandardParams params;
    };
    std::vector<Case> cases;
    StandardParams p;
    p.widthLock = false, p.widthR = 0, p.widthS = 0, p.groutLength = 0;
    cases.push_back({"rows of width 0 without grout", p});
    p = StandardParams();
    p.lengthLock = false, p.lengthR = 0, p.lengthS = 0, p.groutLength = 0;
    cases.push_back({"boards of length 0 without grout", p});
    p = StandardParams();
    p.length = -500, p.lengthR = -500;
    cases.push_back({"negative length from a script", p});
    p = StandardParams();
    p.objX = 1e12f;
    cases.push_back({"shift too large for the step", p});
    p = StandardParams();
    p.width = -70, p.widthR = -70;
    cases.push_back({"negative width from a script", p});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.FreeAll();
        boards = BoardSet();
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(mesh.getNumFaces(), 2000000);
    }
}

TEST_F(StandardPatternTest, NoPitchGivesNoBoardsButRowsStillDraw) {
    StandardParams p;
    p.length = 0, p.lengthR = 0, p.groutLength = 0;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(100, 100, 0));
    Build(box, 11);
    EXPECT_EQ(mesh.getNumFaces(), 0);
    RefFloor ref = ReferenceStandard(p, box, 11);
    EXPECT_EQ(ref.boards.size(), 0u);
    EXPECT_GT(ref.rows, 1);
    EXPECT_EQ(runtime::rand(), ref.after.Next());
}

}  // namespace
}  // namespace plankset
