// Integer geometry of the flat boolean (MNMesh::MakeBoolean): the grid that float coordinates
// map to, the outline of a set of triangles, and the cut of outline loops down to what matters
// inside a rectangle.
//
// Loops are closed paths of grid points without a repeated end point. A set of loops stands for
// the region where its winding number is positive, so loops may touch, overlap or run back over
// themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <polyclipping/clipper.hpp>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace meshbool {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// An axis-aligned rectangle of grid points, its bounds included.
struct GridRect {
    cInt x0 = 0, y0 = 0, x1 = -1, y1 = -1;

    bool Empty() const { return x1 < x0 || y1 < y0; }
    void Add(const IntPoint& p) {
        if (Empty()) {
            x0 = x1 = p.X;
            y0 = y1 = p.Y;
            return;
        }
        if (p.X < x0) x0 = p.X;
        if (p.X > x1) x1 = p.X;
        if (p.Y < y0) y0 = p.Y;
        if (p.Y > y1) y1 = p.Y;
    }
    void Add(const GridRect& r) {
        if (r.Empty()) return;
        Add(IntPoint(r.x0, r.y0));
        Add(IntPoint(r.x1, r.y1));
    }
    GridRect Grown(cInt d) const { return GridRect{x0 - d, y0 - d, x1 + d, y1 + d}; }
    bool Overlaps(const GridRect& r) const {
        return !(r.x0 > x1 || r.x1 < x0 || r.y0 > y1 || r.y1 < y0);
    }
};

// The integer grid of the boolean. One unit is the spacing of floats at the largest magnitude in
// the scene, so every grid point of the scene converts back to a float exactly, and a float
// coordinate keeps its value wherever that spacing resolves it; finer detail near the origin is
// rounded to the grid. Magnitudes stay below 2^24 units (2^25 with the margins the clipping adds),
// far inside the range where the clipper multiplies coordinates in 64-bit integers.
class FloatGrid {
  public:
    // extent: the largest coordinate magnitude, finite and above 0.
    explicit FloatGrid(float extent);

    // Rounds half away from zero; the scaled value is exact, and adding one half is too.
    cInt ToGrid(float v) const {
        const double g = static_cast<double>(v) * toGrid;
        return static_cast<cInt>(g + (g >= 0.0 ? 0.5 : -0.5));
    }
    float ToFloat(cInt g) const { return static_cast<float>(static_cast<double>(g) * unit); }
    IntPoint ToGrid(float x, float y) const { return IntPoint(ToGrid(x), ToGrid(y)); }
    // The box {x0, y0, x1, y1}, each clamped to [-limit, limit] (limit > 0, and the clamped
    // values within 2^31 grid units), on the grid: what ToGrid(std::clamp(v, -limit, limit))
    // gives for each, four at a time where the machine has SSE2.
    GridRect ToGridClamped(const float (&box)[4], float limit) const {
#if defined(__SSE2__)
        const __m128 v = _mm_loadu_ps(box);
        // For a limit above 0 these give std::clamp's value and bits (-0 stays -0).
        const __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-limit)), _mm_set1_ps(limit));
        const __m128d scale = _mm_set1_pd(toGrid);
        const __m128d signBit = _mm_set1_pd(-0.0);
        const __m128d half = _mm_set1_pd(0.5);
        // g + 0.5 with 0.5 taking g's sign: the same sum as ToGrid's for every g but -0, whose
        // sum -0.5 truncates to the same 0.
        const auto round = [&](__m128 pair) {
            const __m128d g = _mm_mul_pd(_mm_cvtps_pd(pair), scale);
            return _mm_cvttpd_epi32(_mm_add_pd(g, _mm_or_pd(_mm_and_pd(g, signBit), half)));
        };
        alignas(16) std::int32_t low[4], high[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(low), round(c));
        _mm_store_si128(reinterpret_cast<__m128i*>(high), round(_mm_movehl_ps(c, c)));
        return GridRect{low[0], low[1], high[0], high[1]};
#else
        const auto at = [&](float v) { return ToGrid(std::clamp(v, -limit, limit)); };
        return GridRect{at(box[0]), at(box[1]), at(box[2]), at(box[3])};
#endif
    }

  private:
    double toGrid = 1.0;  // grid units per scene unit, a power of two
    double unit = 1.0;    // scene units per grid unit
};

// Twice the signed area of the triangle o, a, b: positive when it turns counter-clockwise.
// Exact for grid coordinates (products below 2^54).
inline std::int64_t Cross(const IntPoint& o, const IntPoint& a, const IntPoint& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// The outline of triangles given as three ids per triangle into points (distinct grid points),
// each triangle counter-clockwise with positive area. An edge shared by two triangles in
// opposite directions cancels, so the loops are the region's boundary, not the triangles'; their
// winding number at a point not on them is the number of triangles over it.
Paths OutlineOfTriangles(const std::vector<IntPoint>& points, const std::vector<int>& triangles);

// The same for a few triangles given by their corners (three per triangle, counter-clockwise,
// positive area), without building ids; sets out to the loops, reusing its paths' storage.
void OutlineOfFewTriangles(const IntPoint* corners, int triangleCount, Paths& out);

// Replaces every part of the loops that lies wholly outside rect by a short detour just outside
// it, keeping the edges that reach into rect as they are (no point is moved or rounded). The
// winding number at every point of rect stays what it was; outside rect it is undefined. Loops
// wholly beyond one side of rect are dropped.
void CutLoopsToRect(const Paths& loops, const GridRect& rect, Paths& out);

// The winding number of the loops at (x, y), a point on none of their edges.
int WindingNumber(const Paths& loops, double x, double y);

// Whether the triangles (three corners each, counter-clockwise, positive area) are the two
// halves of one axis-aligned rectangle, which is then set in rect.
bool TrianglesFormRect(const IntPoint* corners, int triangleCount, GridRect& rect);

// What the region of the loops keeps of rect where a single straight edge parallel to an axis
// runs through it from side to side (a board cut by a straight run of a room's outline), or a
// run of such edges one after another along one line in one loop: nothing, all of it, or the
// part set in kept. kUnsure when the loops meet rect in any other way (no edge, edges of more
// than one line or loop, a slanted one) or keep both sides of the edge; the caller then clips in
// full.
enum class RectCut { kUnsure, kNothing, kAll, kPart };
RectCut CutRectByStraightEdge(const Paths& loops, const GridRect& rect, GridRect& kept);

// The same for a strictly convex counter-clockwise ring of at most eight points (a turned
// board): nothing, or the part the region keeps set in kept, point for point the ring the
// clipper gives for the intersection (from the point after its lowest, of those the one of
// highest x, counter-clockwise). kUnsure where the clipper's rounding could take another way:
// a corner on the line, the edge rounding onto the line on a scan line the clipper uses, a part
// that is not strictly convex once rounded.
RectCut CutConvexByStraightEdge(const Path& ring, const Paths& loops, Path& kept);

// A rectangle as the clipper gives one: from the corner of highest x and y, counter-clockwise.
Path RectContour(const GridRect& r);

}  // namespace meshbool
