// Base meshes for evaluation tests.
#pragma once

#include <cmath>

#include "host/mesh/mesh.h"

namespace plankset::testing {

// A w x h rectangle at height z in the XY plane, facing +Z (two triangles).
inline Mesh Rectangle(float w, float h, float z = 0.0f, float x0 = 0.0f, float y0 = 0.0f) {
    Mesh m;
    m.setNumVerts(4);
    m.verts = {Point3(x0, y0, z), Point3(x0 + w, y0, z), Point3(x0 + w, y0 + h, z),
               Point3(x0, y0 + h, z)};
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 3);
    return m;
}

// Two rectangles side by side; the second turned up by degrees about their common edge.
inline Mesh Folded(float degrees) {
    Mesh m = Rectangle(100, 100);
    const float a = degrees * 3.14159265f / 180.0f;
    const int base = m.getNumVerts();
    m.setNumVerts(base + 2, true);
    m.verts[static_cast<std::size_t>(base)] = Point3(100 + 100 * std::cos(a), 0, 100 * std::sin(a));
    m.verts[static_cast<std::size_t>(base) + 1] =
        Point3(100 + 100 * std::cos(a), 100, 100 * std::sin(a));
    m.setNumFaces(4, true);
    m.faces[2].setVerts(1, static_cast<DWORD>(base), static_cast<DWORD>(base) + 1);
    m.faces[3].setVerts(1, static_cast<DWORD>(base) + 1, 2);
    return m;
}

}  // namespace plankset::testing
