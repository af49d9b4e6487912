#include "host/geom/quat.h"

#include <cmath>

Quat::Quat(const AngAxis& aa) {
    const float half = aa.angle * 0.5f;
    const float s = std::sin(half);
    x = aa.axis.x * s;
    y = aa.axis.y * s;
    z = aa.axis.z * s;
    w = std::cos(half);
}

void Quat::MakeMatrix(Matrix3& mat, bool flag) const {
    // Dividing by the squared norm makes a quaternion that drifted from unit length still give a
    // pure rotation; the zero quaternion has no rotation and gives the identity.
    const float n = x * x + y * y + z * z + w * w;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xs = x * s, ys = y * s, zs = z * s;
    const float wx = w * xs, wy = w * ys, wz = w * zs;
    const float xx = x * xs, xy = x * ys, xz = x * zs;
    const float yy = y * ys, yz = y * zs, zz = z * zs;
    // The rows are the images of the axes (the transpose of the column-vector form), which
    // turns in the same sense as Matrix3::SetAngleAxis.
    mat.SetRow(0, Point3(1.0f - (yy + zz), xy + wz, xz - wy));
    mat.SetRow(1, Point3(xy - wz, 1.0f - (xx + zz), yz + wx));
    mat.SetRow(2, Point3(xz + wy, yz - wx, 1.0f - (xx + yy)));
    if (!flag) mat.NoTrans();
}
