// Convex polygons in the plane, in double precision, for tests of the gaps between boards: the
// outline of a board (four corners, six for a hexagon tile), how deep two overlap and how far
// apart they are.
#pragma once

#include <algorithm>
#include <cmath>

namespace plankset::testing {

template <int N>
struct Polygon {
    double x[N], y[N];
};
using Quad = Polygon<4>;

// The distance from (px, py) to the segment from (ax, ay) to (bx, by).
inline double PointSegmentDistance(double px, double py, double ax, double ay, double bx,
                                   double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// How deep two convex polygons overlap (separating axes): 0 or less when they do not.
template <int N>
double OverlapDepth(const Polygon<N>& a, const Polygon<N>& b) {
    double depth = 1e300;
    for (const Polygon<N>* poly : {&a, &b}) {
        for (int e = 0; e < N; ++e) {
            const int f = (e + 1) % N;
            double nx = -(poly->y[f] - poly->y[e]), ny = poly->x[f] - poly->x[e];
            const double len = std::hypot(nx, ny);
            if (len == 0) continue;
            nx /= len, ny /= len;
            double loA = 1e300, hiA = -1e300, loB = 1e300, hiB = -1e300;
            for (int c = 0; c < N; ++c) {
                const double pa = a.x[c] * nx + a.y[c] * ny, pb = b.x[c] * nx + b.y[c] * ny;
                loA = std::min(loA, pa), hiA = std::max(hiA, pa);
                loB = std::min(loB, pb), hiB = std::max(hiB, pb);
            }
            depth = std::min(depth, std::min(hiA, hiB) - std::max(loA, loB));
        }
    }
    return depth;
}

// The largest gap between the projections of two convex polygons on one of their edge normals:
// the overlap depth, negated. Negative when they overlap, else a lower bound of their distance
// that equals it when their closest features are parallel edges (as between neighbouring
// tiles).
template <int N>
double EdgeNormalSeparation(const Polygon<N>& a, const Polygon<N>& b) {
    return -OverlapDepth(a, b);
}

// The distance between two polygons that do not overlap: the shortest from a corner of one to
// an edge of the other.
template <int N>
double PolygonDistance(const Polygon<N>& a, const Polygon<N>& b) {
    double d = 1e300;
    for (int pass = 0; pass < 2; ++pass) {
        const Polygon<N>& p = pass ? b : a;
        const Polygon<N>& q = pass ? a : b;
        for (int c = 0; c < N; ++c) {
            for (int e = 0; e < N; ++e) {
                const int f = (e + 1) % N;
                d = std::min(d,
                             PointSegmentDistance(p.x[c], p.y[c], q.x[e], q.y[e], q.x[f], q.y[f]));
            }
        }
    }
    return d;
}

}  // namespace plankset::testing
