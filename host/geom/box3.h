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
    // Written as selections rather than branches so that they compile to min and max
    // instructions (same result: a NaN or an equal value leaves the bound as it was).
    Box3& operator+=(const Point3& p) {
        pmin.x = p.x < pmin.x ? p.x : pmin.x;
        pmin.y = p.y < pmin.y ? p.y : pmin.y;
        pmin.z = p.z < pmin.z ? p.z : pmin.z;
        pmax.x = p.x > pmax.x ? p.x : pmax.x;
        pmax.y = p.y > pmax.y ? p.y : pmax.y;
        pmax.z = p.z > pmax.z ? p.z : pmax.z;
        return *this;
    }
};
