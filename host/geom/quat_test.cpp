/*
 * Checks Quat's rotation matrices against Matrix3::SetAngleAxis over random axes and angles.
 * Further tests cover the direction of turning, the identity for the default and zero-angle
 * quaternions, how the flag treats the translation row, and that scaling a quaternion leaves its
 * matrix unchanged.
 */
#include "host/geom/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/geom/matrix3.h"

namespace {

constexpr float kPi = 3.14159265f;

// Compares all four rows, the translation row included, element by element.
void ExpectNear(const Matrix3& a, const Matrix3& b, float tol) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
    }
}

// Normal components give a direction uniform over the sphere; near-zero draws are redrawn so
// Normalize never meets the zero vector.
Point3 RandomUnit(std::mt19937& rng) {
    std::normal_distribution<float> d(0.0f, 1.0f);
    for (;;) {
        const Point3 p(d(rng), d(rng), d(rng));
        if (p.Length() > 1e-3f) return p.Normalize();
    }
}

TEST(Quat, MakeMatrixAgreesWithSetAngleAxis) {
    std::mt19937 rng(42);
    // Angles span two full turns either way, so half angles pass pi and w can be negative.
    std::uniform_real_distribution<float> angles(-2.0f * kPi, 2.0f * kPi);
    for (int i = 0; i < 500; ++i) {
        const Point3 axis = RandomUnit(rng);
        const float angle = angles(rng);
        Matrix3 fromQuat;
        Quat(AngAxis(axis, angle)).MakeMatrix(fromQuat);
        Matrix3 direct;
        direct.SetAngleAxis(axis, angle);
        ExpectNear(fromQuat, direct, 2e-6f);
    }
}

TEST(Quat, PositiveAngleAboutZTurnsXTowardY) {
    Matrix3 m;
    Quat(AngAxis(Point3::ZAxis, kPi * 0.5f)).MakeMatrix(m);
    const Point3 y = Point3::XAxis * m;
    EXPECT_NEAR(y.x, 0.0f, 1e-6f);
    EXPECT_NEAR(y.y, 1.0f, 1e-6f);
    EXPECT_NEAR(y.z, 0.0f, 1e-6f);
}

TEST(Quat, DefaultAndZeroAngleGiveIdentity) {
    // Starting from a non-identity matrix shows that MakeMatrix overwrites every row.
    Matrix3 m = RotateXMatrix(1.0f);
    Quat().MakeMatrix(m);
    EXPECT_TRUE(m.IsIdentity());
    Quat(AngAxis(Point3::YAxis, 0.0f)).MakeMatrix(m);
    EXPECT_TRUE(m.IsIdentity());
}

TEST(Quat, MakeMatrixFlagKeepsOrClearsTranslation) {
    const Quat q(AngAxis(Point3::XAxis, 0.4f));
    const Point3 t(1.0f, 2.0f, 3.0f);
    Matrix3 kept = TransMatrix(t);
    q.MakeMatrix(kept, true);
    EXPECT_EQ(kept.GetTrans(), t);
    Matrix3 cleared = TransMatrix(t);
    q.MakeMatrix(cleared, false);
    EXPECT_EQ(cleared.GetTrans(), Point3::Origin);
    Matrix3 plain;
    q.MakeMatrix(plain);
    EXPECT_EQ(plain, cleared);
}

TEST(Quat, NonUnitQuaternionStillGivesARotation) {
    const Quat unit(AngAxis(Normalize(Point3(1.0f, 2.0f, -1.0f)), 0.9f));
    // Scaling all four components by 3 scales the squared norm by 9, which MakeMatrix divides out.
    const Quat scaled(unit.x * 3.0f, unit.y * 3.0f, unit.z * 3.0f, unit.w * 3.0f);
    Matrix3 a, b;
    unit.MakeMatrix(a);
    scaled.MakeMatrix(b);
    ExpectNear(a, b, 1e-6f);
}

}  // namespace
