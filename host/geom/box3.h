// Box3: the host's axis-aligned box. A new box is empty (minimum above maximum) until a point
// is added.
#pragma once

#include <cfloat>

#include "host/geom/point3.h"

class Box3 {
  public:
    Point3 pmin{FLT_MAX, FLT_MAX, FLT_MAX};
    Point3 pmax{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    Box3() = default;
    Box3(const Point3& lo, const Point3& hi) : pmin(lo), pmax(hi) {}

    void Init() { *this = Box3(); }
    bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    const Point3& Min() const { return pmin; }
    const Point3& Max() const { return pmax; }
    Point3 Center() const { return (pmin + pmax) * 0.5f; }
    Point3 Width() const { return pmax - pmin; }
    // Grows the box to hold p.
    Box3& operator+=(const Point3& p) {
        if (p.x < pmin.x) pmin.x = p.x;
        if (p.y < pmin.y) pmin.y = p.y;
        if (p.z < pmin.z) pmin.z = p.z;
        if (p.x > pmax.x) pmax.x = p.x;
        if (p.y > pmax.y) pmax.y = p.y;
        if (p.z > pmax.z) pmax.z = p.z;
        return *this;
    }
};
