#include "host/geom/matrix3.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "host/geom/quat.h"
#include "testing/fp_trap.h"

namespace {

constexpr float kPi = 3.14159265f;
// Single-precision rotations of unit vectors land within a few ulps of 1; this leaves room for
// the cos/sin rounding of the angle as well.
constexpr float kTol = 2e-6f;

void ExpectNear(const Point3& a, const Point3& b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const Matrix3& a, const Matrix3& b, float tol = kTol) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(a[i], b[i], tol);
    }
}

Point3 RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> d(0.0f, 1.0f);
    for (;;) {
        const Point3 p(d(rng), d(rng), d(rng));
        if (p.Length() > 1e-3f) return p.Normalize();
    }
}

// Rodrigues' rotation of v about the unit axis a by angle, in double precision.
void ReferenceRotate(const Point3& a, double angle, const Point3& v, double out[3]) {
    const auto wide = [](float f) { return static_cast<double>(f); };
    const double ax = wide(a.x), ay = wide(a.y), az = wide(a.z);
    const double vx = wide(v.x), vy = wide(v.y), vz = wide(v.z);
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = ax * vx + ay * vy + az * vz;
    const double cx = ay * vz - az * vy, cy = az * vx - ax * vz, cz = ax * vy - ay * vx;
    out[0] = vx * c + cx * s + ax * dot * (1.0 - c);
    out[1] = vy * c + cy * s + ay * dot * (1.0 - c);
    out[2] = vz * c + cz * s + az * dot * (1.0 - c);
}

TEST(Matrix3, DefaultIsIdentity) {
    Matrix3 m;
    EXPECT_TRUE(m.IsIdentity());
    const Point3 p(1.5f, -2.0f, 3.25f);
    EXPECT_EQ(p * m, p);
    m.Translate(Point3(0.0f, 0.0f, 1e-7f));
    EXPECT_FALSE(m.IsIdentity());
    EXPECT_TRUE(m.IdentityMatrix().IsIdentity());
}

TEST(Matrix3, SetAngleAxisTurnsNormalOntoZ) {
    ScopedFpTrap trap;
    std::mt19937 rng(20240601);
    for (int i = 0; i < 2000; ++i) {
        const Point3 n = RandomUnit(rng);
        // Near +Z (and -Z) acos of n.z itself loses the angle's digits, whatever the rotation
        // does with it; the axis-aligned cases are covered below.
        if (std::fabs(n.z) > 0.999f) continue;
        const Point3 axis = Normalize(CrossProd(n, Point3::ZAxis));
        Matrix3 r;
        r.SetAngleAxis(axis, std::acos(n.z));
        SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
        ExpectNear(r.VectorTransform(n), Point3::ZAxis, 1e-5f);
        EXPECT_EQ(r.GetTrans(), Point3::Origin);
    }
}

TEST(Matrix3, SetAngleAxisOnAxisNormals) {
    ScopedFpTrap trap;
    struct Case {
        const char* name;
        Point3 n{};
    };
    const Case cases[] = {
        // n = +Z: n x Z is zero, the angle is 0 and the rotation the identity.
        {"plus z", Point3(0.0f, 0.0f, 1.0f)},
        // n = -Z: the zero axis gives cos(pi) times the identity, which still takes n onto +Z.
        {"minus z", Point3(0.0f, 0.0f, -1.0f)},
        {"plus x", Point3(1.0f, 0.0f, 0.0f)},
        {"minus y", Point3(0.0f, -1.0f, 0.0f)},
        {"diagonal", Normalize(Point3(1.0f, 1.0f, 1.0f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3 axis = Normalize(CrossProd(c.n, Point3::ZAxis));
        Matrix3 r;
        r.SetAngleAxis(axis, std::acos(c.n.z));
        ExpectNear(r.VectorTransform(c.n), Point3::ZAxis, 1e-5f);
    }
    Matrix3 r;
    r.SetAngleAxis(Point3::Origin, 0.0f);
    EXPECT_TRUE(r.IsIdentity());
}

TEST(Matrix3, SetAngleAxisMatchesDoubleReference) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angles(-2.0f * kPi, 2.0f * kPi);
    for (int i = 0; i < 500; ++i) {
        const Point3 axis = RandomUnit(rng);
        const float angle = angles(rng);
        Matrix3 r;
        r.SetAngleAxis(axis, angle);
        const Point3 v = RandomUnit(rng) * 3.0f;
        double ref[3];
        ReferenceRotate(axis, static_cast<double>(angle), v, ref);
        ExpectNear(r.VectorTransform(v),
                   Point3(static_cast<float>(ref[0]), static_cast<float>(ref[1]),
                          static_cast<float>(ref[2])),
                   1e-5f);
        // A rotation keeps lengths and handedness.
        EXPECT_NEAR(r[0] % (r[1] ^ r[2]), 1.0f, 1e-5f);
        Matrix3 viaRotate;
        viaRotate.SetRotate(AngAxis(axis, angle));
        EXPECT_EQ(viaRotate, r);
    }
}

TEST(Matrix3, PositiveAnglesTurnCounterClockwise) {
    const float q = kPi * 0.5f;
    struct Case {
        const char* name;
        Matrix3 m;
        Point3 from{}, to{};
    };
    Matrix3 aboutZ;
    aboutZ.SetAngleAxis(Point3::ZAxis, q);
    Matrix3 aboutX;
    aboutX.SetAngleAxis(Point3::XAxis, q);
    Matrix3 aboutY;
    aboutY.SetAngleAxis(Point3::YAxis, q);
    const Case cases[] = {
        {"SetAngleAxis Z", aboutZ, Point3::XAxis, Point3::YAxis},
        {"SetAngleAxis X", aboutX, Point3::YAxis, Point3::ZAxis},
        {"SetAngleAxis Y", aboutY, Point3::ZAxis, Point3::XAxis},
        {"RotateZMatrix", RotateZMatrix(q), Point3::XAxis, Point3::YAxis},
        {"RotateXMatrix", RotateXMatrix(q), Point3::YAxis, Point3::ZAxis},
        {"RotateYMatrix", RotateYMatrix(q), Point3::ZAxis, Point3::XAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.from * c.m, c.to);
    }
    // The axis-aligned builders and SetAngleAxis agree at any angle.
    ExpectNear(RotateZMatrix(0.7f), [] {
        Matrix3 m;
        m.SetAngleAxis(Point3::ZAxis, 0.7f);
        return m;
    }());
}

TEST(Matrix3, ProductAppliesLeftFactorFirst) {
    const Matrix3 t = TransMatrix(Point3(1.0f, 0.0f, 0.0f));
    const Matrix3 r = RotateZMatrix(kPi * 0.5f);
    const Point3 p(1.0f, 0.0f, 0.0f);
    // Translate to (2, 0, 0), then turn to (0, 2, 0).
    ExpectNear(p * (t * r), Point3(0.0f, 2.0f, 0.0f));
    // Turn to (0, 1, 0), then translate to (1, 1, 0).
    ExpectNear(p * (r * t), Point3(1.0f, 1.0f, 0.0f));

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    for (int i = 0; i < 100; ++i) {
        const Matrix3 a(Point3(d(rng), d(rng), d(rng)), Point3(d(rng), d(rng), d(rng)),
                        Point3(d(rng), d(rng), d(rng)), Point3(d(rng), d(rng), d(rng)));
        const Matrix3 b(Point3(d(rng), d(rng), d(rng)), Point3(d(rng), d(rng), d(rng)),
                        Point3(d(rng), d(rng), d(rng)), Point3(d(rng), d(rng), d(rng)));
        const Point3 q(d(rng), d(rng), d(rng));
        ExpectNear(q * (a * b), (q * a) * b, 1e-4f);
        Matrix3 c = a;
        c *= b;
        EXPECT_EQ(c, a * b);
    }
}

TEST(Matrix3, InverseUndoesAffineMatrices) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    std::uniform_real_distribution<float> s(0.5f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        // Rotation, non-uniform scale and translation: well conditioned, so float suffices.
        Matrix3 rot;
        rot.SetAngleAxis(RandomUnit(rng), d(rng));
        const Matrix3 m = rot * ScaleMatrix(Point3(s(rng), s(rng), s(rng))) *
                          TransMatrix(Point3(d(rng), d(rng), d(rng)));
        ExpectNear(Inverse(m) * m, Matrix3(), 1e-5f);
        ExpectNear(m * Inverse(m), Matrix3(), 1e-5f);
        const Point3 p(d(rng), d(rng), d(rng));
        ExpectNear((p * m) * Inverse(m), p, 1e-5f);
    }
    EXPECT_EQ(Inverse(TransMatrix(Point3(1.0f, -2.0f, 4.0f))),
              TransMatrix(Point3(-1.0f, 2.0f, -4.0f)));
    EXPECT_EQ(Inverse(ScaleMatrix(Point3(2.0f, 4.0f, 0.5f))),
              ScaleMatrix(Point3(0.5f, 0.25f, 2.0f)));
}

TEST(Matrix3, VectorTransformIgnoresTranslation) {
    Matrix3 m = RotateZMatrix(kPi * 0.5f);
    m.SetTrans(Point3(10.0f, 20.0f, 30.0f));
    ExpectNear(m.VectorTransform(Point3::XAxis), Point3::YAxis);
    ExpectNear(VectorTransform(m, Point3::XAxis), Point3::YAxis);
    ExpectNear(m.PointTransform(Point3::XAxis), Point3(10.0f, 21.0f, 30.0f));
    m.NoTrans();
    EXPECT_EQ(m.GetTrans(), Point3::Origin);
}

TEST(Matrix3, ScaleIsAppliedAfterTheMatrix) {
    const Point3 s(2.0f, 3.0f, 4.0f);
    Matrix3 m = RotateZMatrix(0.3f);
    m.SetTrans(Point3(1.0f, 1.0f, 1.0f));
    const Point3 p(0.5f, -1.0f, 2.0f);

    Matrix3 withTrans = m;
    withTrans.Scale(s, true);
    ExpectNear(p * withTrans, (p * m) * ScaleMatrix(s));
    EXPECT_EQ(withTrans, m * ScaleMatrix(s));

    Matrix3 noTrans = m;
    noTrans.Scale(s, false);
    EXPECT_EQ(noTrans.GetTrans(), m.GetTrans());
    const Point3 v = m.VectorTransform(p);
    ExpectNear(noTrans.VectorTransform(p), Point3(v.x * s.x, v.y * s.y, v.z * s.z));

    Matrix3 scale;
    scale.SetTrans(Point3(5.0f, 5.0f, 5.0f));
    scale.SetScale(s);
    EXPECT_EQ(scale, ScaleMatrix(s));
    EXPECT_EQ(Point3(1.0f, 1.0f, 1.0f) * scale, s);
}

TEST(Matrix3, TransformPointsInPlaceAndStrided) {
    const Matrix3 m = RotateZMatrix(kPi * 0.5f) * TransMatrix(Point3(1.0f, 2.0f, 3.0f));
    Point3 pts[3] = {Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f), Point3(1.0f, 1.0f, 1.0f)};
    const Point3 expected[3] = {pts[0] * m, pts[1] * m, pts[2] * m};
    m.TransformPoints(pts, pts, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pts[i], expected[i]);

    // Interleaved records: only the position bytes change, the tags stay.
    struct Record {
        Point3 p{};
        float tag;
    };
    Record recs[3] = {{Point3(1.0f, 0.0f, 0.0f), 7.0f},
                      {Point3(0.0f, 1.0f, 0.0f), 8.0f},
                      {Point3(1.0f, 1.0f, 1.0f), 9.0f}};
    m.TransformPoints(&recs[0].p, &recs[0].p, 3, sizeof(Record), sizeof(Record));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recs[i].p, expected[i]);
        EXPECT_EQ(recs[i].tag, 7.0f + static_cast<float>(i));
    }

    // Separate destination: the source stays untouched.
    const Point3 src[2] = {Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f)};
    Point3 dst[2]{};
    m.TransformPoints(src, dst, 2);
    EXPECT_EQ(dst[0], expected[0]);
    EXPECT_EQ(dst[1], expected[1]);
    EXPECT_EQ(src[0], Point3(1.0f, 0.0f, 0.0f));
}

TEST(Matrix3, PackedTransformIsPointTransformBitForBit) {
    // The packed path works on the three components at once; every point must come out with
    // exactly the bits PointTransform gives it, over magnitudes from tiny to huge.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    auto value = [&] { return std::ldexp(unit(rng), exponent(rng)); };
    for (int round = 0; round < 50; ++round) {
        const Matrix3 m(Point3(value(), value(), value()), Point3(value(), value(), value()),
                        Point3(value(), value(), value()), Point3(value(), value(), value()));
        // Counts on both sides of every multiple of four, into another array or in place.
        std::vector<Point3> pts(static_cast<std::size_t>(round % 13 + (round % 3 == 0 ? 32 : 0)));
        for (Point3& p : pts) p = Point3(value(), value(), value());
        std::vector<Point3> out(pts.size());
        if (round % 2 == 0) {
            m.TransformPoints(pts.data(), out.data(), static_cast<int>(pts.size()));
        } else {
            out = pts;
            m.TransformPoints(out.data(), out.data(), static_cast<int>(out.size()));
        }
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Point3 want = m.PointTransform(pts[i]);
            EXPECT_EQ(std::memcmp(&out[i], &want, sizeof(Point3)), 0) << round << " " << i;
        }
    }
    // An infinite component raises nothing that the single transform does not (with a matrix
    // of no zero entries it gives infinities, not NaN).
    ScopedFpTrap trap;
    const Matrix3 full(Point3(1.0f, 2.0f, 3.0f), Point3(4.0f, 5.0f, 6.0f), Point3(7.0f, 8.0f, 9.0f),
                       Point3(1.0f, 1.0f, 1.0f));
    const float inf = std::numeric_limits<float>::infinity();
    for (int at = 0; at < 5; ++at) {
        std::vector<Point3> five(5, Point3(1.0f, -2.0f, 0.5f));
        five[static_cast<std::size_t>(at)] = Point3(inf, 1.0f, 1.0f);
        full.TransformPoints(five.data(), five.data(), 5);
        EXPECT_EQ(five[static_cast<std::size_t>(at)], full.PointTransform(Point3(inf, 1.0f, 1.0f)));
    }
}

// A matrix that only shifts (its 3x3 part the identity up to the signs of its zeros) takes a
// shorter way for finite points; every point still comes out with PointTransform's bits: zeros
// of either sign against translations of +0, -0 and others, values that do not survive the
// multiplications by 0, and matrices that are only nearly such.
TEST(Matrix3, ShiftOnlyTransformIsPointTransformBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    const float after1 = std::nextafter(1.0f, 2.0f);
    // The identity with one entry changed (the diagonal's to the next float or -1, another to
    // the least float or -0), or none.
    struct Turn {
        int row;
        int column;
        float value;
    };
    std::vector<Turn> turns = {{0, 0, 1.0f}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r == c) {
                turns.push_back({r, c, after1});
                turns.push_back({r, c, -1.0f});
            } else {
                turns.push_back({r, c, tiny});
                turns.push_back({r, c, -0.0f});
            }
        }
    }
    const float shifts[] = {0.0f, -0.0f, 1.0f, -2.5f, tiny, -tiny, big, -big};
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, tiny, -tiny, 3.0e-20f, -7.5f,
                            big,  -big,  2.5f, 1e30f, inf,  -inf,  nan};
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
    // Non-finite values (the last three) only in some of the point sets.
    std::uniform_int_distribution<std::size_t> pickFinite(0, std::size(values) - 4);
    for (const Turn& turn : turns) {
        for (const float shift : shifts) {
            for (int set = 0; set < 6; ++set) {
                Matrix3 m(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1),
                          Point3(shift, set % 2 == 0 ? shift : 1.0f, shift));
                m[turn.row][turn.column] = turn.value;
                // Counts on both sides of a multiple of four.
                std::vector<Point3> pts(static_cast<std::size_t>(9 + set));
                for (Point3& p : pts) {
                    auto v = [&] { return set < 2 ? values[pick(rng)] : values[pickFinite(rng)]; };
                    p = Point3(v(), v(), v());
                }
                std::vector<Point3> out = pts;
                m.TransformPoints(out.data(), out.data(), static_cast<int>(out.size()));
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    const Point3 want = m.PointTransform(pts[i]);
                    for (int k = 0; k < 3; ++k) {
                        // Which of two NaN operands a sum or product passes on is not fixed
                        // (the compiler may swap them): any NaN stands for a NaN.
                        if (std::isnan(out[i][k]) && std::isnan(want[k])) continue;
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i][k]),
                                  std::bit_cast<std::uint32_t>(want[k]))
                            << turn.row << turn.column << " " << turn.value << " " << shift << " "
                            << set << " " << i << " " << k;
                    }
                }
            }
        }
    }
}

TEST(Matrix3, EqualityComparesEveryRow) {
    const Matrix3 a = RotateXMatrix(0.25f);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            Matrix3 b = a;
            b[row][col] += 0.5f;
            EXPECT_NE(a, b) << row << "," << col;
        }
    }
    EXPECT_EQ(a, RotateXMatrix(0.25f));
}

}  // namespace
