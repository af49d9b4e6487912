// Matrix3: the host's affine transform. Points are row vectors and are transformed as p * M:
// rows 0 to 2 are the images of the X, Y and Z axes, row 3 the translation. In a product A * B
// the left factor is applied first. Angles are in radians; a positive angle about an axis
// turns counter-clockwise as seen from the tip of the axis (right-handed).
#pragma once

#include "host/geom/point3.h"

class Quat;
class AngAxis;

class Matrix3 {
  public:
    // A default matrix is the identity.
    Matrix3() { IdentityMatrix(); }
    explicit Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) {
        m[0] = r0;
        m[1] = r1;
        m[2] = r2;
        m[3] = r3;
    }

    Matrix3& IdentityMatrix();
    bool IsIdentity() const;

    const Point3& GetRow(int i) const { return m[i]; }
    void SetRow(int i, const Point3& p) { m[i] = p; }
    Point3& operator[](int i) { return m[i]; }
    const Point3& operator[](int i) const { return m[i]; }

    Point3 GetTrans() const { return m[3]; }
    void SetTrans(const Point3& p) { m[3] = p; }
    void NoTrans() { m[3] = Point3(0.0f, 0.0f, 0.0f); }
    // Adds p to the translation row.
    void Translate(const Point3& p) { m[3] += p; }

    // The rotation by angle about the unit axis, without translation. A zero axis gives
    // cos(angle) times the identity, so the angle 0 always gives the identity.
    void SetAngleAxis(const Point3& axis, float angle);
    // The same rotation as SetAngleAxis(aa.axis, aa.angle).
    void SetRotate(const AngAxis& aa);
    // A pure scale by s, without translation.
    void SetScale(const Point3& s);
    // Scales the three axis rows column-wise by s (an incremental scale applied after the
    // matrix); with trans true the translation row is scaled too.
    void Scale(const Point3& s, bool trans = false);

    // p times the 3x3 part (no translation). Inline: callers run it once per vertex.
    Point3 VectorTransform(const Point3& p) const {
        return Point3(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x,
                      p.x * m[0].y + p.y * m[1].y + p.z * m[2].y,
                      p.x * m[0].z + p.y * m[1].z + p.z * m[2].z);
    }
    // p times the whole matrix.
    Point3 PointTransform(const Point3& p) const { return VectorTransform(p) + m[3]; }
    // Full transform of count points from src into dst (which may be src); the strides are in
    // bytes, 12 for a packed Point3 array.
    void TransformPoints(const Point3* src, Point3* dst, int count, int srcStride = 12,
                         int dstStride = 12) const;

    // This matrix applied first, then b.
    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
    bool operator==(const Matrix3& b) const;
    bool operator!=(const Matrix3& b) const { return !(*this == b); }

  private:
    Point3 m[4];
};

inline Point3 operator*(const Point3& p, const Matrix3& mat) { return mat.PointTransform(p); }
inline Point3 VectorTransform(const Matrix3& mat, const Point3& p) {
    return mat.VectorTransform(p);
}
// The full inverse of an affine matrix (a singular 3x3 part gives non-finite entries).
Matrix3 Inverse(const Matrix3& mat);
// The pure translation by p.
Matrix3 TransMatrix(const Point3& p);
// The pure rotation about X, Y or Z.
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
// The pure scale by s.
Matrix3 ScaleMatrix(const Point3& s);
