// Base meshes for evaluation tests.
#pragma once

#include <cmath>
#include <vector>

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

// The L-shaped room with a square hole: the 6000 x 5000 box without its corner beyond
// x = 2500, y = 2500, and without the square from (1000, 1000) to (1800, 1800). Built from
// the cells of a grid through its corners, two triangles a cell, sharing vertices; facing +Z.
struct LShapeWithHole {
    static constexpr float kWidth = 6000.0f, kHeight = 5000.0f, kArm = 2500.0f;
    static constexpr float kHoleMin = 1000.0f, kHoleMax = 1800.0f;

    // Whether p lies over the room, within tolerance of its outline.
    static bool Covers(float x, float y, float tolerance) {
        const bool inBox = x >= -tolerance && x <= kWidth + tolerance && y >= -tolerance &&
                           y <= kHeight + tolerance;
        const bool inCorner = x > kArm + tolerance && y > kArm + tolerance;
        const bool inHole = x > kHoleMin + tolerance && x < kHoleMax - tolerance &&
                            y > kHoleMin + tolerance && y < kHoleMax - tolerance;
        return inBox && !inCorner && !inHole;
    }

    static Mesh Make() {
        const std::vector<float> xs = {0.0f, kHoleMin, kHoleMax, kArm, kWidth};
        const std::vector<float> ys = {0.0f, kHoleMin, kHoleMax, kArm, kHeight};
        const int nx = static_cast<int>(xs.size());
        Mesh m;
        m.setNumVerts(static_cast<int>(xs.size() * ys.size()));
        for (std::size_t j = 0; j < ys.size(); ++j) {
            for (std::size_t i = 0; i < xs.size(); ++i) {
                m.verts[j * xs.size() + i] = Point3(xs[i], ys[j], 0.0f);
            }
        }
        std::vector<Face> faces;
        for (int j = 0; j + 1 < static_cast<int>(ys.size()); ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                const float cx =
                    (xs[static_cast<std::size_t>(i)] + xs[static_cast<std::size_t>(i) + 1]) * 0.5f;
                const float cy =
                    (ys[static_cast<std::size_t>(j)] + ys[static_cast<std::size_t>(j) + 1]) * 0.5f;
                if (!Covers(cx, cy, 0.0f)) continue;
                const auto v = [&](int di, int dj) {
                    return static_cast<DWORD>((j + dj) * nx + i + di);
                };
                Face a{}, b{};
                a.setVerts(v(0, 0), v(1, 0), v(1, 1));
                b.setVerts(v(0, 0), v(1, 1), v(0, 1));
                faces.push_back(a);
                faces.push_back(b);
            }
        }
        m.setNumFaces(static_cast<int>(faces.size()));
        m.faces = faces;
        return m;
    }
};

}  // namespace plankset::testing
