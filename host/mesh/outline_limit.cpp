#include "host/mesh/outline_limit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/geom/lanes.h"
#include "host/mesh/mesh_temp_data.h"
#include "host/mesh/mesh_topology.h"

namespace {

using namespace lanes;

// Halvings of a share when searching the largest one that leaves a face unfolded: the share
// then lies within 2^-24 of that limit, the resolution of a float share.
constexpr int kShareSearchSteps = 24;
// Rounds of shortening before any face still folded gets its vertices' moves dropped outright
// (which always unfolds it). A fold is undone in one round nearly always; a second round mends
// what shortening one vertex did to a face beside it.
constexpr int kMaxShorteningRounds = 8;
// Passes that drop the moves of faces still folded before every move is dropped.
constexpr int kMaxDropPasses = 4;
// A cap face counts as folded only when its far corner lies beyond its base line by more than
// one float step at the face's coordinates: the positions are floats, and a sliver of a cap
// thinner than that (an ear that the triangulation cut along a straight side, say) has no side
// that rounding could not turn; limiting moves for it would change boards that do not fold.
constexpr double kCapAllowanceSteps = 1.0;
// A chamfer face must stand at least this many float steps of its coordinates off vertical,
// or exactly vertical: later steps (the board mapping turns every vertex back and forth by the
// floor's direction) round the positions again, and would turn over a face left within a
// rounding of vertical. Exactly vertical faces stay so, as a vertex and its copy above it round
// alike.
constexpr double kChamferMarginSteps = 4.0;

// A vertex at p moved by the given share of its outline move, as MeshDelta::Bevel moves it: the
// shortened direction times the outline.
Point3 Moved(const Point3& p, const Point3& dir, float share, float outline) {
    return p + (dir * share) * outline;
}

// One face whose orientation the moves must keep, as three vertices and the plane's normal.
// A cap face has all three moved; a chamfer face stands on a boundary edge a -> b of a cap and
// has the moved copies of b (lower triangle a, b, b') or of b and a (upper triangle a, b', a'),
// as the extrusion builds its side quads. Heights are signed distances of the third corner
// from the line through the first two, positive on the side the normal makes counter-clockwise.
struct KeptFace {
    std::array<DWORD, 3> v;
    std::array<bool, 3> moved;
    Point3 normal{};
    // The least height the face may be left with after its moves are shortened.
    double least = 0.0;
    // Below least, what rounding alone may do before the face counts as folded.
    double allowance = 0.0;
};

class OutlineMoves {
  public:
    OutlineMoves(const Mesh& m, float amount, const Tab<Point3>& directions)
        : mesh(m), outline(amount), dirs(directions), share(m.verts.size(), 1.0f) {}

    // The vertex where it lands with the given share of its move.
    Point3 At(DWORD v, bool moved, float s) const {
        const Point3& p = mesh.verts[v];
        // Without its move a vertex stays exactly where it is, whatever the direction holds.
        if (!moved || s == 0.0f || v >= static_cast<DWORD>(dirs.Count())) return p;
        return Moved(p, dirs.data()[v], s, outline);
    }

    // The face's height (twice its area against its normal over its longest edge) with its
    // moved vertices at share * scale. In double: the sign of a thin face's area is lost to
    // rounding in single precision, while differences and products of floats are near exact.
    double Height(const KeptFace& f, float scale) const {
        double p[3][3];
        for (int i = 0; i < 3; ++i) {
            const Point3 q = At(f.v[i], f.moved[i], share[f.v[i]] * scale);
            p[i][0] = static_cast<double>(q.x);
            p[i][1] = static_cast<double>(q.y);
            p[i][2] = static_cast<double>(q.z);
        }
        double longest = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double* a = p[i];
            const double* b = p[(i + 1) % 3];
            const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
        // Corners that meet in one point have no side at all.
        if (longest == 0.0) return 0.0;
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double area2 = (u[1] * w[2] - u[2] * w[1]) * static_cast<double>(f.normal.x) +
                             (u[2] * w[0] - u[0] * w[2]) * static_cast<double>(f.normal.y) +
                             (u[0] * w[1] - u[1] * w[0]) * static_cast<double>(f.normal.z);
        return area2 / longest;
    }

    // Whether the face, with the moves as they stand, has not folded. A face of no area in
    // the plane (a vertical chamfer face, or one whose moved vertices stay put) has not.
    bool Kept(const KeptFace& f) const {
        if (Unmoved(f)) return true;
        const double h = Height(f, 1.0f);
        return h == 0.0 || h >= f.least - f.allowance;
    }
    // Whether the face is sound with its moved vertices' shares scaled by scale (with none
    // of their moves it is as it was, and counts as sound).
    bool Sound(const KeptFace& f, float scale) const {
        if (scale == 0.0f) return true;
        const double h = Height(f, scale);
        return h == 0.0 || h >= f.least;
    }

    // A float step at the face's corners, as they lie before any move.
    double FloatStep(const KeptFace& f) const {
        float largest = 0.0f;
        for (DWORD v : f.v) {
            const Point3& p = mesh.verts[v];
            largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        }
        return static_cast<double>(largest) *
               static_cast<double>(std::numeric_limits<float>::epsilon());
    }

    // The largest scale of the face's moved vertices' shares that leaves it sound.
    float LargestSoundScale(const KeptFace& f) const {
        float sound = 0.0f, folded = 1.0f;
        for (int i = 0; i < kShareSearchSteps; ++i) {
            const float mid = (sound + folded) * 0.5f;
            (Sound(f, mid) ? sound : folded) = mid;
        }
        return sound;
    }

    // Whether none of the face's moved vertices keeps any of its move: it is as it was.
    bool Unmoved(const KeptFace& f) const {
        for (int i = 0; i < 3; ++i) {
            if (f.moved[i] && share[f.v[i]] != 0.0f) return false;
        }
        return true;
    }

    void DropAll() { std::fill(share.begin(), share.end(), 0.0f); }

    void Scale(const KeptFace& f, float scale) {
        for (int i = 0; i < 3; ++i) {
            if (f.moved[i]) share[f.v[i]] *= scale;
        }
    }

    float Share(std::size_t v) const { return share[v]; }

  private:
    const Mesh& mesh;
    float outline;
    const Tab<Point3>& dirs;
    std::vector<float> share;  // per vertex, the part of its full move it keeps
};

// The faces (the caps) whose include bit is set, with the two chamfer triangles on each of
// their boundary edges, in the order of the caps. selected and boundary are the selected faces
// and their boundary edges, as MeshTempData::OutlineDir and the extrusion see them.
std::vector<KeptFace> FacesToKeep(const Mesh& m, const OutlineMoves& moves,
                                  const std::vector<int>& selected,
                                  const std::vector<unsigned char>& boundary,
                                  const std::vector<char>& include) {
    std::vector<KeptFace> faces;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        if (!include[k]) continue;
        const int f = selected[k];
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        const Point3 n = m.FaceNormal(f, true);
        // A face without area has no plane to keep a side of.
        if (n == Point3::Origin) continue;
        KeptFace cap{{face.v[0], face.v[1], face.v[2]}, {true, true, true}, n};
        // A cap face already turned (or without height) only has to get no worse.
        cap.least = std::min(moves.Height(cap, 0.0f), 0.0);
        cap.allowance = kCapAllowanceSteps * moves.FloatStep(cap);
        faces.push_back(cap);
        for (int i = 0; i < 3; ++i) {
            if (!(boundary[k] & (1u << i))) continue;
            const DWORD a = face.v[i];
            const DWORD b = face.v[(i + 1) % 3];
            KeptFace lower{{a, b, b}, {false, false, true}, n};
            KeptFace upper{{a, b, a}, {false, true, true}, n};
            lower.least = kChamferMarginSteps * moves.FloatStep(lower);
            upper.least = kChamferMarginSteps * moves.FloatStep(upper);
            faces.push_back(lower);
            faces.push_back(upper);
        }
    }
    return faces;
}

// The boundary edges of the selected faces: the ones the mesh keeps from the extrusion that made
// them caps, else found now.
std::vector<unsigned char> SelectedBoundary(const Mesh& m, const std::vector<int>& selected) {
    if (const auto& kept = m.KeptSetBoundary(); kept && kept->faces == selected) {
        return kept->edges;
    }
    return mesh_topology::BoundaryEdges(m, selected);
}

// Twice the area of the triangle p against the unit normal n, and the square of its longest
// side, in double as OutlineMoves::Height works them out.
struct Extent {
    double area2;
    double longestSquared;
};
Extent TriangleExtent(const Point3 (&q)[3], const Point3& n) {
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        p[i][0] = static_cast<double>(q[i].x);
        p[i][1] = static_cast<double>(q[i].y);
        p[i][2] = static_cast<double>(q[i].z);
    }
    double longest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double* a = p[i];
        const double* b = p[(i + 1) % 3];
        const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        longest = std::max(longest, dx * dx + dy * dy + dz * dz);
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double area2 = (u[1] * w[2] - u[2] * w[1]) * static_cast<double>(n.x) +
                         (u[2] * w[0] - u[0] * w[2]) * static_cast<double>(n.y) +
                         (u[0] * w[1] - u[1] * w[0]) * static_cast<double>(n.z);
    return {area2, longest};
}

// The largest magnitude of a corner's coordinates.
float Largest(const Point3& p) {
    return std::max(std::max(std::abs(p.x), std::abs(p.y)), std::abs(p.z));
}

// The least height of the chamfer faces on an edge whose ends' largest magnitudes are given:
// their corners before any move are the edge's two ends.
double ChamferLeast(float largestA, float largestB) {
    return kChamferMarginSteps * (static_cast<double>(std::max(largestA, largestB)) *
                                  static_cast<double>(std::numeric_limits<float>::epsilon()));
}

double ChamferLeast(const Point3& a, const Point3& b) {
    return ChamferLeast(Largest(a), Largest(b));
}

// Whether a chamfer face of the given twice-area and longest side squared is kept, as
// OutlineMoves::Kept decides: no height at all, or at least the least one.
bool ChamferKept(double area2, double longestSquared, double least) {
    if (area2 == 0.0 || longestSquared == 0.0) return true;
    return area2 / std::sqrt(longestSquared) >= least;
}

// ChamferKept of two faces at once, one per lane: whether both are kept.
bool BothChamfersKept(D2 area2, D2 longestSquared, double least) {
    const D2i flat = (area2 == 0.0) | (longestSquared == 0.0);
    // A lane without sides divides by 1, so that it raises no division by zero.
    const D2 length = Sqrt(longestSquared == 0.0 ? D2{1.0, 1.0} : longestSquared);
    const D2i kept = flat | (area2 / length >= least);
    return kept[0] && kept[1];
}

D2 Low(D2 a, D2 b) { return __builtin_shufflevector(a, b, 0, 2); }
D2 High(D2 a, D2 b) { return __builtin_shufflevector(a, b, 1, 3); }

// KeptWithFullMoves for a face in a plane of constant z whose normal is (0, 0, nz): every z term
// of the heights is exactly zero, and the values are those of TriangleExtent without them. Each
// corner's x and y (where it is and where it moves) are one pair of doubles; the two chamfer
// faces of an edge are decided together, one per lane.
bool KeptInLevel(const F4 (&at)[3], const F4 (&moved)[3], float nz, unsigned boundary) {
    const D2 a[3] = {LowToDouble(at[0]), LowToDouble(at[1]), LowToDouble(at[2])};
    const D2 m[3] = {LowToDouble(moved[0]), LowToDouble(moved[1]), LowToDouble(moved[2])};
    const double z = static_cast<double>(nz);
    // ((mx1 - mx0) * (my2 - my0) - (my1 - my0) * (mx2 - mx0)) * z
    const D2 across = (m[1] - m[0]) * __builtin_shufflevector(m[2] - m[0], m[2] - m[0], 1, 0);
    if (!((across[0] - across[1]) * z >= 0.0)) return false;
    float largest[3];
    for (int i = 0; i < 3; ++i) {
        const F4 size = Abs(at[i]);
        largest[i] = std::max(std::max(size[0], size[1]), size[2]);
    }
    for (int i = 0; i < 3; ++i) {
        if (!(boundary & (1u << i))) continue;
        const int j = i == 2 ? 0 : i + 1;
        const double least = ChamferLeast(largest[i], largest[j]);
        // The lower chamfer face (a, b, b') has the sides a -> b (e), b -> b' (d) and a -> b'
        // (w); the upper one (a, b', a') the sides a -> b' (w), b' -> a' (c) and a -> a' (t).
        const D2 e = a[j] - a[i], d = m[j] - a[j], w = m[j] - a[i];
        const D2 t = m[i] - a[i], c = m[i] - m[j];
        // Lane 0 the lower face, lane 1 the upper: twice the areas, ex * wy - ey * wx and
        // wx * ty - wy * tx, and the longest sides, the largest of e, d, w and of w, c, t
        // (squares summed x first; none is a NaN, as every corner is finite).
        const D2 area2 = (Low(e, w) * High(w, t) - High(e, w) * Low(w, t)) * z;
        const D2 ee = e * e, cc = c * c, dd = d * d, tt = t * t, ww = w * w;
        const D2 ec = Low(ee, cc) + High(ee, cc);
        const D2 dt = Low(dd, tt) + High(dd, tt);
        const double w2 = ww[0] + ww[1];
        const D2 sides = ec > dt ? ec : dt;
        const D2 longest = sides > w2 ? sides : D2{w2, w2};
        if (!BothChamfersKept(area2, longest, least)) return false;
    }
    return true;
}

// Whether the selected face k, its chamfer faces included, surely keeps its side with every
// vertex's full move: a sufficient test, exact where it says yes. A face it cannot clear (one
// that folds, or a number out of range) is left to the full search.
bool KeptWithFullMoves(const Mesh& mesh, float outline, const Tab<Point3>& dirs, int f,
                       const Point3& n, unsigned boundary) {
    const Face& face = mesh.faces[static_cast<std::size_t>(f)];
    // The full search skips a face without area.
    if (n == Point3::Origin) return true;
    const DWORD numDirs = static_cast<DWORD>(dirs.Count());
    const F4 largestFinite = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    F4 at[3], moved[3];
    for (int i = 0; i < 3; ++i) {
        const DWORD v = face.v[i];
        at[i] = LoadPoint(mesh.verts[v]);
        // Moved(at, dir, 1, outline), three coordinates at once.
        moved[i] = v < numDirs ? at[i] + (LoadPoint(dirs.data()[v]) * 1.0f) * outline : at[i];
        // Corners out of range give heights and margins that are no number: the search then
        // decides. A corner that is no finite number moves to none either, so its moved copy
        // tells for both.
        if (!AllLanes(Abs(moved[i]) <= largestFinite)) return false;
    }
    if (n.x == 0.0f && n.y == 0.0f && at[1][2] == at[0][2] && at[2][2] == at[0][2] &&
        moved[0][2] == at[0][2] && moved[1][2] == at[0][2] && moved[2][2] == at[0][2]) {
        return KeptInLevel(at, moved, n.z, boundary);
    }
    Point3 p[3], q[3];
    for (int i = 0; i < 3; ++i) {
        StorePoint(p[i], at[i]);
        StorePoint(q[i], moved[i]);
    }
    // A cap face whose area keeps its sign (or is none) has not folded, whatever its allowance.
    const Extent cap = TriangleExtent(q, n);
    if (!(cap.area2 >= 0.0)) return false;
    for (int i = 0; i < 3; ++i) {
        if (!(boundary & (1u << i))) continue;
        const int j = (i + 1) % 3;
        const double least = ChamferLeast(p[i], p[j]);
        // The lower chamfer face (a, b, b') and the upper one (a, b', a').
        const Point3 lower[3] = {p[i], p[j], q[j]};
        const Point3 upper[3] = {p[i], q[j], q[i]};
        for (const Point3(*tri)[3] : {&lower, &upper}) {
            const Extent e = TriangleExtent(*tri, n);
            if (!ChamferKept(e.area2, e.longestSquared, least)) return false;
        }
    }
    return true;
}

F4 Max(F4 a, F4 b) { return a > b ? a : b; }

// Twice the area p - q of a triangle, from the products p and q of its sides' coordinates in
// single precision, is at least the given height times its sides' bound, by a margin that
// covers the rounding of the products and of the differences they were made of (each within
// 2^-24 of its value, so p - q within 4 * 2^-24 * (|p| + |q|) of the area): the area then has
// that sign and at least that height in any precision. 2^-100 more covers products too small
// for a relative bound. Per lane.
I4 SurelyAtLeast(F4 p, F4 q, F4 height, F4 bound) {
    const F4 rounding = Splat(0x1p-18f) * (Abs(p) + Abs(q));
    return p - q >= rounding + height * bound + Splat(0x1p-100f);
}

// Whether the unit normal is (0, 0, 1), a zero of either sign in x and y.
bool FacesUp(const Point3& n) {
    // x and y zeros when their bits but the signs are clear.
    std::uint64_t xy;
    std::memcpy(&xy, &n.x, sizeof xy);
    return (xy & 0x7fffffff7fffffffu) == 0 && n.z == 1.0f;
}

// KeptWithFullMoves of both selected faces (a, b, c) and (a, c, d), level caps with the unit
// normal (0, 0, 1) whose boundary edges are a-b, b-c (the first) and c-d, d-a (the second), as
// a floor's board is: true only where it is true for both. Its level branch for both faces at
// once, in single precision: the corners and their moved copies (as it moves them), the two
// caps in two lanes and the chamfer faces of the four edges in four, each held to twice its
// least height with the longest side bounded by the sum of its two sides' |x| + |y| (the third
// side is their difference). Every coordinate within 2^60, so that no product overflows; a
// quad that is not surely kept is left to the face by face test.
// everyDir: dirs has an entry for every vertex of the mesh, and so for every corner.
bool LevelQuadKept(const Mesh& mesh, float outline, const Tab<Point3>& dirs, bool everyDir, DWORD a,
                   DWORD b, DWORD c, DWORD d) {
    if (!everyDir && std::max({a, b, c, d}) >= static_cast<DWORD>(dirs.Count())) return false;
    const Point3* p = mesh.verts.data();
    const Point3* dir = dirs.data();
    F4 x, y, z, dx, dy, dz;
    Transpose(LoadPoint(p[a]), LoadPoint(p[b]), LoadPoint(p[c]), LoadPoint(p[d]), x, y, z);
    Transpose(LoadPoint(dir[a]), LoadPoint(dir[b]), LoadPoint(dir[c]), LoadPoint(dir[d]), dx, dy,
              dz);
    // Moved(at, dir, 1, outline), as the screen moves each corner.
    const F4 mx = x + (dx * 1.0f) * outline;
    const F4 my = y + (dy * 1.0f) * outline;
    const F4 mz = z + (dz * 1.0f) * outline;
    const F4 range = Splat(0x1p60f);
    const F4 largest = Max(Max(Abs(x), Abs(y)), Abs(z));
    if (!AllLanes((largest <= range) & (Abs(mx) <= range) & (Abs(my) <= range) &
                  (z == Splat(z[0])) & (mz == z))) {
        return false;
    }
    // The caps: lane 1 the first (b' - a' across c' - a'), lane 2 the second (c' - a' across
    // d' - a').
    const F4 ux = mx - Splat(mx[0]), uy = my - Splat(my[0]);
    const F4 vx = __builtin_shufflevector(ux, ux, 0, 2, 3, 3);
    const F4 vy = __builtin_shufflevector(uy, uy, 0, 2, 3, 3);
    const I4 caps = SurelyAtLeast(ux * vy, uy * vx, F4{}, F4{});
    if (!(caps[1] && caps[2])) return false;
    // Lane i: the edge from corner i (at a, moved to a') to corner i + 1 (at b, moved to b').
    // The lower chamfer face (a, b, b') has the sides e = b - a and w = b' - a, the upper one
    // (a, b', a') w and t = a' - a.
    const F4 ex = __builtin_shufflevector(x, x, 1, 2, 3, 0) - x;
    const F4 ey = __builtin_shufflevector(y, y, 1, 2, 3, 0) - y;
    const F4 wx = __builtin_shufflevector(mx, mx, 1, 2, 3, 0) - x;
    const F4 wy = __builtin_shufflevector(my, my, 1, 2, 3, 0) - y;
    const F4 tx = mx - x, ty = my - y;
    const F4 sizeE = Abs(ex) + Abs(ey), sizeW = Abs(wx) + Abs(wy), sizeT = Abs(tx) + Abs(ty);
    // Twice the least height (ChamferLeast of the edge's ends), kept above the range where a
    // float of it would round.
    const F4 ends = Max(largest, __builtin_shufflevector(largest, largest, 1, 2, 3, 0));
    constexpr float kTwiceLeast =
        2.0f * static_cast<float>(kChamferMarginSteps) * std::numeric_limits<float>::epsilon();
    const F4 height = Max(ends * Splat(kTwiceLeast), Splat(0x1p-120f));
    return AllLanes(SurelyAtLeast(ex * wy, ey * wx, height, sizeE + sizeW) &
                    SurelyAtLeast(wx * ty, wy * tx, height, sizeW + sizeT));
}

// Marks the selected faces that share a vertex, through any chain of selected faces, with one
// that is marked already: the moves of one such group never reach a face outside it.
void SpreadOverSharedVertices(const Mesh& m, const std::vector<int>& selected,
                              std::vector<char>& marked) {
    // Union-find over the vertices, joined along the selected faces.
    std::vector<DWORD> parent(m.verts.size());
    for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = static_cast<DWORD>(v);
    auto root = [&parent](DWORD v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (int f : selected) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        const DWORD r0 = root(face.v[0]);
        for (int i = 1; i < 3; ++i) {
            const DWORD r = root(face.v[i]);
            if (r != r0) parent[r] = r0;
        }
    }
    std::vector<char> markedRoot(m.verts.size(), 0);
    for (std::size_t k = 0; k < selected.size(); ++k) {
        if (marked[k]) markedRoot[root(m.faces[static_cast<std::size_t>(selected[k])].v[0])] = 1;
    }
    for (std::size_t k = 0; k < selected.size(); ++k) {
        marked[k] = markedRoot[root(m.faces[static_cast<std::size_t>(selected[k])].v[0])];
    }
}

// The search for the largest shares that fold nothing, over the given faces.
void LimitMoves(OutlineMoves& moves, const std::vector<KeptFace>& faces) {
    // Almost every face keeps its side with the full moves; only the folded ones, and then
    // faces beside them, take shares from their vertices. The chamfer faces go first: an edge
    // that the inset runs out of length folds its two chamfer faces and the cap faces on it,
    // and shortening the moves of its two ends unfolds them all, where shortening a cap face's
    // three would also take from a corner far from the fold.
    bool folded = true;
    for (int round = 0; folded && round < kMaxShorteningRounds; ++round) {
        folded = false;
        for (bool caps : {false, true}) {
            for (const KeptFace& f : faces) {
                if (f.moved[0] != caps || moves.Kept(f)) continue;
                folded = true;
                moves.Scale(f, moves.LargestSoundScale(f));
            }
        }
    }
    // What the rounds left folded loses its moves: a face whose moved vertices stay put is as
    // it was. Dropping moves can fold a face beside; after a few passes the caps keep no move at
    // all (each chamfer then stands vertical), which nothing can fold.
    for (int pass = 0; folded; ++pass) {
        if (pass == kMaxDropPasses) {
            moves.DropAll();
            break;
        }
        folded = false;
        for (const KeptFace& f : faces) {
            if (moves.Kept(f)) continue;
            folded = true;
            moves.Scale(f, 0.0f);
        }
    }
}

void ApplyShares(const Mesh& mesh, const OutlineMoves& moves, Tab<Point3>& dirs) {
    const std::size_t count = std::min(mesh.verts.size(), static_cast<std::size_t>(dirs.Count()));
    for (std::size_t v = 0; v < count; ++v) {
        if (moves.Share(v) < 1.0f) dirs.data()[v] = dirs.data()[v] * moves.Share(v);
    }
}

// Only an inset can fold a cap. An inset beyond single precision moves every vertex to no
// number; the floor leaves such boards out, and there is nothing to limit.
bool InsetToLimit(float outline) { return outline < 0.0f && std::isfinite(outline); }

// LimitOutlineDirs over the selected faces of the mesh, their unit normals (as
// Mesh::FaceNormal gives them) and their boundary edges (as FaceSetBoundary::edges). allUp:
// every normal is known to be (0, 0, 1) (FacesUp), as MeshTempData finds while gathering them.
void LimitOverSelected(const Mesh& mesh, const std::vector<int>& selected,
                       const std::vector<Point3>& normals,
                       const std::vector<unsigned char>& boundary, bool allUp, float outline,
                       Tab<Point3>& dirs) {
    // A face that keeps its side with every full move, among faces that all do, is never
    // touched by the search; only the groups of faces joined by shared vertices to one that may
    // fold go through it. Their moves never reach a vertex outside the group, so the result is
    // the search's over every face.
    // A floor's boards, level caps of two faces each, are screened two faces at a time.
    std::vector<char> search;
    const Face* faces = mesh.faces.data();
    const bool everyDir = mesh.verts.size() <= static_cast<std::size_t>(dirs.Count());
    for (std::size_t k = 0; k < selected.size();) {
        if (k + 1 < selected.size() && boundary[k] == 3u && boundary[k + 1] == 6u &&
            (allUp || (FacesUp(normals[k]) && FacesUp(normals[k + 1])))) {
            const Face& first = faces[selected[k]];
            const Face& second = faces[selected[k + 1]];
            if (second.v[0] == first.v[0] && second.v[1] == first.v[2] &&
                LevelQuadKept(mesh, outline, dirs, everyDir, first.v[0], first.v[1], first.v[2],
                              second.v[2])) {
                k += 2;
                continue;
            }
        }
        if (!KeptWithFullMoves(mesh, outline, dirs, selected[k], normals[k], boundary[k])) {
            if (search.empty()) search.assign(selected.size(), 0);
            search[k] = 1;
        }
        ++k;
    }
    if (search.empty()) return;
    SpreadOverSharedVertices(mesh, selected, search);

    OutlineMoves moves(mesh, outline, dirs);
    LimitMoves(moves, FacesToKeep(mesh, moves, selected, boundary, search));
    ApplyShares(mesh, moves, dirs);
}

}  // namespace

void LimitOutlineDirs(const Mesh& mesh, float outline, Tab<Point3>& dirs) {
    if (!InsetToLimit(outline)) return;
    const std::vector<int> selected = mesh_topology::SetFaces(mesh, mesh.faceSel);
    std::vector<Point3> normals(selected.size());
    for (std::size_t k = 0; k < selected.size(); ++k)
        normals[k] = mesh.FaceNormal(selected[k], true);
    LimitOverSelected(mesh, selected, normals, SelectedBoundary(mesh, selected), false, outline,
                      dirs);
}

void LimitOutlineDirs(MeshTempData& temp, float outline, Tab<Point3>& dirs) {
    if (!InsetToLimit(outline) || !temp.GetMesh()) return;
    LimitOverSelected(*temp.GetMesh(), temp.SelectedFaces(), temp.SelectedNormals(),
                      temp.SelectedBoundary(), temp.SelectedFacesUp(), outline, dirs);
}

void LimitOutlineDirsOverEveryFace(const Mesh& mesh, float outline, Tab<Point3>& dirs) {
    if (!InsetToLimit(outline)) return;
    const std::vector<int> selected = mesh_topology::SetFaces(mesh, mesh.faceSel);
    const std::vector<char> all(selected.size(), 1);
    OutlineMoves moves(mesh, outline, dirs);
    LimitMoves(moves, FacesToKeep(mesh, moves, selected,
                                  mesh_topology::BoundaryEdges(mesh, selected), all));
    ApplyShares(mesh, moves, dirs);
}
