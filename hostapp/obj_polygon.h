// Triangles for one polygon face of an OBJ file: a fan where the polygon is convex, the GLU
// tessellator where it is not, so that a concave room drawn as one n-gon keeps its outline and
// its facing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "host/geom/point3.h"

namespace hostapp {

struct PolygonTriangle {
    std::array<std::size_t, 3> corner;  // indices into the polygon's corners
    std::array<bool, 3> onOutline;      // side k (corner k to k + 1) lies on the outline
};

enum class PolygonResult { kTriangles, kCrossesItself, kFailed };

// Triangulates the polygon whose corners are at the positions given, in order. The triangles
// turn as the polygon does (the same side faces out) and cover it exactly; a polygon of no
// area (all corners on one line) is fanned from its first corner. kCrossesItself when two
// sides of the polygon cross, kFailed when the tessellator reports an error; out then holds
// nothing.
PolygonResult TriangulatePolygon(const std::vector<Point3>& corners,
                                 std::vector<PolygonTriangle>& out);

}  // namespace hostapp
