// Quat and AngAxis: the host's rotations as a unit quaternion and as axis and angle.
#pragma once

#include "host/geom/matrix3.h"
#include "host/geom/point3.h"

class AngAxis {
  public:
    Point3 axis{0.0f, 0.0f, 1.0f};
    float angle = 0.0f;

    AngAxis() = default;
    AngAxis(const Point3& ax, float ang) : axis(ax), angle(ang) {}
};

class Quat {
  public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    Quat() = default;
    Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
    // The rotation by aa.angle about the unit axis aa.axis, in the sense of Matrix3::SetAngleAxis.
    explicit Quat(const AngAxis& aa);

    // Fills mat with this rotation; with flag false the translation row becomes zero, with
    // flag true it is kept.
    void MakeMatrix(Matrix3& mat, bool flag = false) const;
};
