#include "plankset/board_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/runtime/runtime_rand.h"
#include "plankset/board_set.h"
#include "plankset/testing/lcg.h"

namespace plankset {
namespace {

using testing::Lcg;
using testing::SeedWithFirstOutput;

// Number of outputs that fn drew: the generator's next output is compared with the sequence.
template <typename Fn>
int DrawsTaken(Fn fn, std::uint32_t seed = 777) {
    runtime::srand(seed);
    fn();
    int next = runtime::rand();
    Lcg g(seed);
    for (int n = 0; n < 64; ++n) {
        if (g.Next() == next) return n;
    }
    return -1;
}

TEST(SkewCurve, FixedPoints) {
    struct Case {
        float x, r, expected;
    };
    const Case cases[] = {
        {0.000005f, 0.3f, 0.0f},   {0.000005f, 1.0f, 0.0f}, {0.999995f, 0.0f, 1.0f},
        {0.999995f, 0.7f, 1.0f},   {0.5f, 0.5f, 0.5f},      {0.25f, 0.5f, 0.16666667f},
        {0.75f, 0.5f, 0.8333333f}, {0.5f, 0.0f, 0.0f},      {0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SkewCurve(c.x, c.r), c.expected) << "x " << c.x << " r " << c.r;
    }
}

TEST(SkewCurve, BranchesMeetAtOneMinusR) {
    for (float r : {0.1f, 0.3f, 0.5f, 0.9f}) {
        EXPECT_NEAR(SkewCurve(1.0f - r, r), 1.0f - r, 1e-6f);
        EXPECT_NEAR(SkewCurve(1.0f - r - 1e-4f, r), 1.0f - r, 1e-3f);
        EXPECT_NEAR(SkewCurve(1.0f - r + 1e-4f, r), 1.0f - r, 1e-3f);
    }
}

TEST(RandomSkewed, SkewZeroAndOneReachTheOtherEndOnlyAtTheExtremeOutput) {
    const std::uint32_t top = SeedWithFirstOutput(32767);
    const std::uint32_t bottom = SeedWithFirstOutput(0);
    const std::uint32_t middle = SeedWithFirstOutput(20000);
    auto draw = [](std::uint32_t seed, float c) {
        runtime::srand(seed);
        return RandomSkewed(10.0f, 20.0f, c);
    };
    EXPECT_EQ(draw(middle, 0.0f), 10.0f);
    EXPECT_EQ(draw(top, 0.0f), 20.0f);
    EXPECT_EQ(draw(middle, 1.0f), 20.0f);
    EXPECT_EQ(draw(bottom, 1.0f), 10.0f);
    EXPECT_EQ(draw(middle, 0.4f), draw(middle, 0.4f));
    runtime::srand(middle);
    EXPECT_EQ(RandomSkewed(7.0f, 7.0f, 0.3f), 7.0f);
    EXPECT_EQ(DrawsTaken([] { RandomSkewed(1.0f, 2.0f, 0.5f); }), 1);
}

// A draw tells the curve's flat ends from the output itself: over every output and a table of
// skews (inside [0, 1], beyond it, at no number) and ranges, the value is the curve's on the
// uniform value, bit for bit, and a seeded draw gives the same.
TEST(RandomSkewed, EveryOutputGivesTheCurvesValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float skews[] = {0.0f, -0.0f, 1e-6f, 0.3f, 0.5f, 0.99999f, 1.0f, -0.7f, 1.8f, 40.0f, nan,
                           inf, -inf,
                           // 1 - u of an output: the curve's two branches meet there.
                           1.0f - 20000.0f / kRandMax, 1.0f - 3.0f / kRandMax};
    struct Range {
        float a, b;
    };
    const Range ranges[] = {
        {10.0f, 20.0f}, {20.0f, 10.0f}, {-3.0f, 0.0f}, {5.0f, 5.0f}, {0.0f, nan}};
    const auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const float c : skews) {
        for (const Range& r : ranges) {
            for (int k = 0; k <= runtime::RAND_MAX_VALUE; ++k) {
                const float u = static_cast<float>(k) / kRandMax;
                const float expected = (r.b - r.a) * SkewCurve(u, c) + r.a;
                ASSERT_EQ(bits(SkewedFromOutput(k, r.a, r.b, c)), bits(expected))
                    << "output " << k << " skew " << c << " range " << r.a << ".." << r.b;
            }
        }
    }
    for (const int k : {0, 1, 2, 16383, 32766, 32767}) {
        runtime::srand(SeedWithFirstOutput(k));
        EXPECT_EQ(bits(RandomSkewed(1.0f, 4.0f, 0.25f)),
                  bits(SkewedFromOutput(k, 1.0f, 4.0f, 0.25f)))
            << k;
    }
}

// The mean over every output of the generator: skews 0 and 1 reach the other end at one
// output of 32768; a skew below 0 steps far below the low end now and then, enough to take the
// mean below it; no number gives none.
TEST(MeanSkewed, OverEveryOutput) {
    EXPECT_DOUBLE_EQ(MeanSkewed(10.0f, 20.0f, 0.0f), 10.0 + 10.0 / 32768.0);
    EXPECT_DOUBLE_EQ(MeanSkewed(10.0f, 20.0f, 1.0f), 20.0 - 10.0 / 32768.0);
    EXPECT_EQ(MeanSkewed(7.0f, 7.0f, 0.3f), 7.0);
    EXPECT_LT(MeanSkewed(10.0f, 70.0f, -0.05f), 0.0);
    EXPECT_TRUE(std::isnan(MeanSkewed(10.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f)));
    EXPECT_EQ(DrawsTaken([] { MeanSkewed(1.0f, 2.0f, 0.5f); }), 0);
}

TEST(RandomInRange, ProductThenSum) {
    runtime::srand(99);
    Lcg g(99);
    float u = g.Uniform();
    EXPECT_EQ(RandomInRange(-3.0f, 5.0f), u * (5.0f - -3.0f) + -3.0f);
}

TEST(MaxRotationForFit, Limits) {
    // Room to spare: every angle fits.
    EXPECT_EQ(MaxRotationForFit(2.0f, 2.0f, 1.0f), 3.1415927f);
    // A square with no room cannot turn.
    EXPECT_NEAR(MaxRotationForFit(2.0f, 2.0f, 0.0f), 0.0f, 1e-6f);
    // The limit keeps (a/2) cos t + (b/2) sin t at (a + c)/2.
    const float a = 100.0f, b = 10.0f, c = 0.4f;
    const float t = MaxRotationForFit(a, b, c);
    EXPECT_GT(t, 0.0f);
    EXPECT_NEAR(a / 2 * std::cos(t) + b / 2 * std::sin(t), (a + c) / 2, 1e-3f);
    // No room left at all gives a negative angle.
    EXPECT_LT(MaxRotationForFit(a, b, -1.0f), 0.0f);
}

TEST(RandomBoardRotation, DrawsAndSign) {
    EXPECT_EQ(DrawsTaken([] {
                  EXPECT_EQ(RandomBoardRotation(0.0f, 0.0f, 0.5f, 100, 10, 1, 1, 0, 0), 0.0f);
              }),
              1);
    EXPECT_EQ(DrawsTaken([] { RandomBoardRotation(0.5f, 0.1f, 0.5f, 100, 10, 1, 1, 0, 0); }), 2);
    EXPECT_EQ(DrawsTaken([] { RandomBoardRotation(NAN, 0.1f, 0.5f, 100, 10, 1, 1, 0, 0); }), 1);

    // The coin is the second draw: odd gives a positive angle.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        Lcg g(seed);
        g.Next();
        bool odd = (g.Next() & 1) != 0;
        runtime::srand(seed);
        float v = RandomBoardRotation(1.0f, 1.0f, 0.5f, 100.0f, 10.0f, 2.0f, 2.0f, 0.0f, 0.0f);
        EXPECT_EQ(v > 0.0f, odd) << seed;
        // The smaller of the two limits at the full fraction.
        float l = MaxRotationForFit(10.0f, 100.0f, 2.0f);
        float m = MaxRotationForFit(100.0f, 10.0f, 2.0f);
        EXPECT_FLOAT_EQ(std::fabs(v), std::fmin(l, m));
    }
}

TEST(JitterBounds, HalfTheAllowanceAtMost) {
    JitterParams p;
    p.s = 2.0f;
    p.offsetX = 1.0f;
    p.offsetXR = 0.25f;
    p.offsetXS = 0.3f;
    p.offsetY = 10.0f;
    p.offsetYR = 0.5f;
    p.offsetYS = 0.8f;
    p.offsetLock = false;
    JitterBounds b = MakeJitterBounds(p, 3.0f, 100.0f);
    EXPECT_EQ(b.xMax, 1.5f);  // min(3 * 0.5, 1 * 2)
    EXPECT_EQ(b.xMin, 0.5f);
    EXPECT_FLOAT_EQ(b.xSkew, 0.7f);
    EXPECT_EQ(b.yMax, 20.0f);  // min(100 * 0.5, 10 * 2)
    EXPECT_EQ(b.yMin, 1.0f);
    EXPECT_FLOAT_EQ(b.ySkew, 0.2f);

    p.offsetLock = true;  // the x values serve both directions
    b = MakeJitterBounds(p, 3.0f, 100.0f);
    EXPECT_EQ(b.yMax, 2.0f);
    EXPECT_EQ(b.yMin, 0.5f);
    EXPECT_FLOAT_EQ(b.ySkew, 0.7f);
}

TEST(DrawBoardJitter, FourDrawsAndSignedZeros) {
    JitterBounds zero;
    EXPECT_EQ(DrawsTaken([&] {
                  Jitter j = DrawBoardJitter(zero);
                  EXPECT_EQ(j.x, 0.0f);
                  EXPECT_EQ(j.y, 0.0f);
              }),
              4);
    // Signs come from the third and fourth draws.
    JitterBounds b;
    b.xMax = b.xMin = 1.0f;
    b.yMax = b.yMin = 2.0f;
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        Lcg g(seed);
        g.Skip(2);
        bool flipX = (g.Next() & 1) != 0;
        bool flipY = (g.Next() & 1) != 0;
        runtime::srand(seed);
        Jitter j = DrawBoardJitter(b);
        EXPECT_EQ(j.x, flipX ? -1.0f : 1.0f);
        EXPECT_EQ(j.y, flipY ? -2.0f : 2.0f);
    }
}

// GCC 12 at -O3 follows the inlined append into the empty vector's storage and warns about
// a write it can never reach; the warnings stay on everywhere else.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wnull-dereference"
TEST(StoreForBoard, AppendsInOrderFillsGapsWithZeroAndOverwrites) {
    std::vector<float> v;
    StoreForBoard(v, 0, 1.0f);
    StoreForBoard(v, 1, 2.0f);
    EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f}));
    StoreForBoard(v, 4, 5.0f);  // boards 2 and 3 stored nothing
    EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f, 5.0f}));
    StoreForBoard(v, 1, 7.0f);
    StoreForBoard(v, 5, 6.0f);
    EXPECT_EQ(v, (std::vector<float>{1.0f, 7.0f, 0.0f, 0.0f, 5.0f, 6.0f}));
}
#pragma GCC diagnostic pop

TEST(AddQuadBoard, MaterialIdIsTheBoardTruncatedTo16Bits) {
    Mesh mesh;
    MeshDelta edit(mesh);
    const int boards[] = {0, 1, 65535, 65536, 65537};
    for (int b : boards) {
        AddQuadBoard(edit, Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0), b);
    }
    edit.Apply(mesh);
    ASSERT_EQ(mesh.getNumFaces(), 10);
    const MtlID expected[] = {0, 1, 65535, 0, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(mesh.faces[2 * k].getMatID(), expected[k]);
        EXPECT_EQ(mesh.faces[2 * k + 1].getMatID(), expected[k]);
    }
    // Corners keep their order: the first board's vertices are 0..3.
    EXPECT_EQ(mesh.verts[2], Point3(1, 1, 0));
}

TEST(AddHexagonBoard, SixVerticesFourTriangles) {
    Mesh mesh;
    Point3 p[6]{};
    for (int k = 0; k < 6; ++k) {
        float a = static_cast<float>(k) * 1.0471976f;
        p[k] = Point3(std::cos(a), std::sin(a), 0.0f);
    }
    EXPECT_EQ(AddHexagonBoard(mesh, p, 3), 0u);
    EXPECT_EQ(AddHexagonBoard(mesh, p, 4), 6u);
    ASSERT_EQ(mesh.getNumVerts(), 12);
    ASSERT_EQ(mesh.getNumFaces(), 8);
    EXPECT_EQ(mesh.faces[0].getMatID(), 3);
    EXPECT_EQ(mesh.faces[7].getMatID(), 4);
}

class TiltTest : public ::testing::Test {
  protected:
    std::vector<float> dirs, amounts, mins, extents;
};

TEST_F(TiltTest, OffDrawsTwiceAndStoresNothing) {
    Mesh mesh;
    MeshDelta edit(mesh);
    DWORD v =
        AddQuadBoard(edit, Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 1, 0), Point3(0, 1, 0), 0);
    EXPECT_EQ(DrawsTaken([&] {
                  SetupBoardTilt(edit, Point3(2, 0.5f, 0), v, 0, 0.0f, 0.0f, 0.5f, dirs, amounts,
                                 mins, extents);
              }),
              2);
    EXPECT_TRUE(dirs.empty() && amounts.empty() && mins.empty() && extents.empty());
}

TEST_F(TiltTest, SpanOfTheCornersInTheTiltFrame) {
    Mesh mesh;
    MeshDelta edit(mesh);
    const Point3 centre(2, 0.5f, 0);
    DWORD v =
        AddQuadBoard(edit, Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 1, 0), Point3(0, 1, 0), 0);
    DWORD w = AddQuadBoard(edit, centre, centre, centre, centre, 2);
    EXPECT_EQ(
        DrawsTaken([&] {
            SetupBoardTilt(edit, centre, v, 0, 3.0f, 1.0f, 0.5f, dirs, amounts, mins, extents);
            SetupBoardTilt(edit, centre, w, 2, 3.0f, 1.0f, 0.5f, dirs, amounts, mins, extents);
        }),
        4);
    ASSERT_EQ(dirs.size(), 3u);
    // Board 0: the corners seen along the direction span the rectangle's projection.
    const float d = dirs[0];
    const float c = std::cos(d), s = std::sin(d);
    const float half = 2.0f * std::fabs(c) + 0.5f * std::fabs(s);
    EXPECT_NEAR(mins[0], -half, 1e-4f);
    EXPECT_NEAR(extents[0], 2.0f * half, 1e-4f);
    EXPECT_GE(amounts[0], 1.0f);
    EXPECT_LE(amounts[0], 3.0f);
    EXPECT_GE(d, 0.0f);
    EXPECT_LE(d, 6.2831855f);
    // Board 1 was skipped by the board-indexed store: zeros.
    EXPECT_EQ(dirs[1], 0.0f);
    // Board 2: all corners on the centre.
    EXPECT_EQ(mins[2], 0.0f);
    EXPECT_EQ(extents[2], 1.1754944e-38f);
}

TEST(RotateBoard, ZeroLeavesBitsAndQuarterTurnIsCounterClockwise) {
    Mesh mesh;
    MeshDelta edit(mesh);
    const Point3 centre(0.3f, 0.7f, 0.0f);
    DWORD v = AddQuadBoard(edit, Point3(0.1f, 0.2f, 0), Point3(0.9f, 0.2f, 0),
                           Point3(0.9f, 1.3f, 0), Point3(0.1f, 1.3f, 0), 0);
    Point3 before[4]{};
    for (int k = 0; k < 4; ++k) before[k] = edit.vClone[k];
    RotateBoard(edit, v, centre, 0.0f);
    RotateBoard(edit, v, centre, -0.0f);
    EXPECT_EQ(std::memcmp(before, edit.vClone.data(), sizeof(before)), 0);

    RotateBoard(edit, v, centre, 1.5707964f);
    // (0.9, 0.2) is (0.6, -0.5) from the centre; a quarter turn gives (0.5, 0.6).
    EXPECT_NEAR(edit.vClone[1].x, 0.3f + 0.5f, 1e-5f);
    EXPECT_NEAR(edit.vClone[1].y, 0.7f + 0.6f, 1e-5f);
    EXPECT_THROW(RotateBoard(edit, v + 1, centre, 0.5f), TabOutOfRangeException);
}

TEST(LayoutStep, EndsOnlyARunOfStalledSteps) {
    LayoutStep step;
    float x = 0.0f;
    EXPECT_TRUE(step.Advance(x, 0.0f));  // one zero step is harmless
    EXPECT_TRUE(step.Advance(x, 1.0f));
    for (int k = 1; k < LayoutStep::kMaxStalledSteps; ++k) EXPECT_TRUE(step.Advance(x, 0.0f));
    EXPECT_FALSE(step.Advance(x, 0.0f));

    LayoutStep huge;
    float far = 1e9f;
    bool going = true;
    int n = 0;
    while (going && n < 100) going = huge.Advance(far, 1.0f), ++n;
    EXPECT_EQ(n, LayoutStep::kMaxStalledSteps);  // 1 is lost at 1e9 in single precision
}

}  // namespace
}  // namespace plankset
