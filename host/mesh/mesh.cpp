#include "host/mesh/mesh.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "host/geom/lanes.h"

namespace {

std::size_t ToSize(int n) { return n < 0 ? 0 : static_cast<std::size_t>(n); }

bool ValidChannel(int mp) { return mp >= 0 && mp < MAX_MESHMAPS; }

// Walks an array, giving each element as convert makes it, so that a channel's entries can be
// made from the mesh's own in one allocation, each written once (vector::assign over a forward
// range), instead of filled first and then overwritten.
template <typename From, typename Convert>
struct ConvertingWalk {
    using value_type = std::invoke_result_t<const Convert&, const From&>;
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    const From* at;
    Convert convert;

    value_type operator*() const { return convert(*at); }
    ConvertingWalk& operator++() {
        ++at;
        return *this;
    }
    ConvertingWalk operator++(int) {
        ConvertingWalk before = *this;
        ++at;
        return before;
    }
    bool operator==(const ConvertingWalk& other) const { return at == other.at; }
};

template <typename T, typename From, typename Convert>
void AssignConverted(std::vector<T>& to, const std::vector<From>& from, const Convert& convert) {
    using Walk = ConvertingWalk<From, Convert>;
    to.assign(Walk{from.data(), convert}, Walk{from.data() + from.size(), convert});
}

// A map face on the same corners as the face.
struct CornersOf {
    TVFace operator()(const Face& face) const {
        TVFace t;
        t.setTVerts(face.v[0], face.v[1], face.v[2]);
        return t;
    }
};

// The planar map vertex in a box with extent both ways, taken in float: planar_map::Coordinate's
// common case, with the same operations.
struct PlanarOf {
    float loX;
    float loY;
    float sizeX;
    float sizeY;

    UVVert operator()(const Point3& p) const {
        return UVVert((p.x - loX) / sizeX, (p.y - loY) / sizeY, 0.0f);
    }
};

// The x and y bounds of packed points as Box3 would grow them, four points at a time; false
// (and the bounds unset) when some coordinate of some point is not finite or there is no point.
// Lanes keep their own bounds with Box3's selection (a bound moves only for a value strictly
// beyond it); merged, they give the same values. Only the sign of a zero bound could depend on
// the order in which equal values were met, so a zero bound is taken from the first point that
// holds it, as Box3 would take it.
struct BoundsXY {
    float loX, loY, hiX, hiY;
};

float FirstEqual(const std::vector<Point3>& verts, float value, int axis) {
    for (const Point3& p : verts) {
        const float c = axis == 0 ? p.x : p.y;
        if (c == value) return c;
    }
    return value;
}

bool FiniteBoundsXY(const std::vector<Point3>& verts, BoundsXY& out) {
    using lanes::F4;
    using lanes::I4;
    const std::size_t n = verts.size();
    if (n == 0) return false;
    const auto* at = reinterpret_cast<const unsigned char*>(verts.data());
    // Lanes of vector k hold the components x y z x, y z x y and z x y z for k = 0, 1, 2.
    F4 lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = lanes::Splat(FLT_MAX);
        hi[k] = lanes::Splat(-FLT_MAX);
    }
    I4 notFinite = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, at += 48) {
        for (int k = 0; k < 3; ++k) {
            const I4 loaded = reinterpret_cast<I4>(lanes::Load(at + 16 * k));
            // Lanes whose exponent bits are all set: an infinity or no number.
            const I4 bad = (loaded & 0x7f800000) == 0x7f800000;
            notFinite |= bad;
            // A lane that is not finite compares as +0: a NaN would raise the invalid
            // exception in the comparisons, and such a box is not used.
            const F4 v = reinterpret_cast<F4>(loaded & ~bad);
            // The bound first: of two equal values the bound stays, which only a zero's sign
            // could tell apart, and a zero bound is taken from the points again below.
            lo[k] = lo[k] < v ? lo[k] : v;
            hi[k] = hi[k] > v ? hi[k] : v;
        }
    }
    // The lanes that hold x and y in each vector.
    float loX = FLT_MAX, loY = FLT_MAX, hiX = -FLT_MAX, hiY = -FLT_MAX;
    const auto take = [](float& bound, float v, bool below) {
        if (below ? v < bound : v > bound) bound = v;
    };
    const int xLanes[3][2] = {{0, 3}, {2, 2}, {1, 1}};
    const int yLanes[3][2] = {{1, 1}, {0, 3}, {2, 2}};
    for (int k = 0; k < 3; ++k) {
        for (int l : xLanes[k]) {
            take(loX, lo[k][l], true);
            take(hiX, hi[k][l], false);
        }
        for (int l : yLanes[k]) {
            take(loY, lo[k][l], true);
            take(hiY, hi[k][l], false);
        }
    }
    if ((notFinite[0] | notFinite[1] | notFinite[2] | notFinite[3]) != 0) return false;
    for (; i < n; ++i) {
        const Point3& p = verts[i];
        if (!IsFinite(p)) return false;
        take(loX, p.x, true);
        take(hiX, p.x, false);
        take(loY, p.y, true);
        take(hiY, p.y, false);
    }
    if (loX == 0.0f) loX = FirstEqual(verts, loX, 0);
    if (hiX == 0.0f) hiX = FirstEqual(verts, hiX, 0);
    if (loY == 0.0f) loY = FirstEqual(verts, loY, 1);
    if (hiY == 0.0f) hiY = FirstEqual(verts, hiY, 1);
    out = BoundsXY{loX, loY, hiX, hiY};
    return true;
}

// Each point p of tv[0, n) becomes its map vertex ((x - loX) / sizeX, (y - loY) / sizeY, 0),
// four at a time: planar_map::Coordinate's operations in a box with extent both ways. The z
// lanes divide z by 1 (finite: no exception) and are then cleared to +0.
void WritePlanar(UVVert* tv, std::size_t n, const BoundsXY& b, float sizeX, float sizeY) {
    using lanes::F4;
    using lanes::I4;
    const F4 lo[3] = {
        {b.loX, b.loY, 0.0f, b.loX}, {b.loY, 0.0f, b.loX, b.loY}, {0.0f, b.loX, b.loY, 0.0f}};
    const F4 size[3] = {
        {sizeX, sizeY, 1.0f, sizeX}, {sizeY, 1.0f, sizeX, sizeY}, {1.0f, sizeX, sizeY, 1.0f}};
    const I4 keep[3] = {{-1, -1, 0, -1}, {-1, 0, -1, -1}, {0, -1, -1, 0}};
    auto* at = reinterpret_cast<unsigned char*>(tv);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, at += 48) {
        for (int k = 0; k < 3; ++k) {
            const F4 q = (lanes::Load(at + 16 * k) - lo[k]) / size[k];
            lanes::Store(at + 16 * k, reinterpret_cast<F4>(reinterpret_cast<I4>(q) & keep[k]));
        }
    }
    const PlanarOf planar{b.loX, b.loY, sizeX, sizeY};
    for (; i < n; ++i) tv[i] = planar(tv[i]);
}

// v becomes n zero entries. The entries of a map channel are floats or indices, whose zero is
// all bits clear, so the entries kept in place are cleared as bytes (a channel is commonly
// resized to the count it already has, and then wholly cleared).
template <typename T>
void SetAllZero(std::vector<T>& v, std::size_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (n > v.size()) {
        v.clear();
        v.resize(n);
        return;
    }
    v.resize(n);
    if (n > 0) std::memset(static_cast<void*>(v.data()), 0, n * sizeof(T));
}

}  // namespace

// Channels 0 (vertex colours) and 1 (the default texture channel) always exist, unsupported
// until someone switches them on.
Mesh::Mesh() : maps(2) {}

bool Mesh::setNumVerts(int n, bool keep) {
    if (keep) {
        verts.resize(ToSize(n));
    } else {
        verts.assign(ToSize(n), Point3::Origin);
    }
    vertSel.SetSize(n, keep ? 1 : 0);
    InvalidateGeomCache();
    return true;
}

bool Mesh::setNumFaces(int n, bool keep) {
    if (keep) {
        faces.resize(ToSize(n));
    } else {
        faces.assign(ToSize(n), Face());
    }
    faceSel.SetSize(n, keep ? 1 : 0);
    edgeSel.SetSize(3 * static_cast<int>(ToSize(n)), keep ? 1 : 0);
    // A supported channel keeps one map face per face.
    for (MeshMap& map : maps) {
        if (!map.supported) continue;
        if (keep) {
            map.tf.resize(ToSize(n));
        } else {
            map.tf.assign(ToSize(n), TVFace());
        }
    }
    InvalidateTopologyCache();
    return true;
}

void Mesh::FreeAll() { *this = Mesh(); }

void Mesh::buildNormals() {
    const std::size_t count = faces.size();
    faceNormals.resize(count);
    // A zero-area face has a zero cross product, which Normalize keeps at zero.
    for (std::size_t f = 0; f < count; ++f) faceNormals[f] = FaceNormal(static_cast<int>(f), true);
    normalsValid = true;
}

Point3 Mesh::FaceNormal(int f, bool normalize) const {
    const Face& face = faces[ToSize(f)];
    const Point3& v0 = verts[face.v[0]];
    const Point3& v1 = verts[face.v[1]];
    const Point3& v2 = verts[face.v[2]];
    const Point3 n = (v1 - v0) ^ (v2 - v1);
    return normalize ? n.Normalize() : n;
}

Point3 Mesh::FaceCenter(int f) const {
    const Face& face = faces[ToSize(f)];
    return (verts[face.v[0]] + verts[face.v[1]] + verts[face.v[2]]) / 3.0f;
}

Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
    Box3 box;
    if (tm) {
        for (const Point3& p : verts) box += tm->PointTransform(p);
    } else {
        for (const Point3& p : verts) box += p;
    }
    return box;
}

void Mesh::InvalidateGeomCache() {
    normalsValid = false;
    faceNormals.clear();
}

// The face normals depend on the topology as well.
void Mesh::InvalidateTopologyCache() {
    InvalidateGeomCache();
    setBoundary.reset();
    everyVertexUsed = false;
}

void Mesh::setNumMaps(int n, bool keep) {
    if (n < 0) n = 0;
    if (n > MAX_MESHMAPS) n = MAX_MESHMAPS;
    if (keep) {
        maps.resize(ToSize(n));
    } else {
        maps.assign(ToSize(n), MeshMap());
    }
}

bool Mesh::mapSupport(int mp) const {
    return mp >= 0 && ToSize(mp) < maps.size() && maps[ToSize(mp)].supported;
}

void Mesh::setMapSupport(int mp, bool support) {
    if (!ValidChannel(mp)) return;
    if (!support) {
        if (ToSize(mp) < maps.size()) maps[ToSize(mp)] = MeshMap();
        return;
    }
    if (ToSize(mp) >= maps.size()) maps.resize(ToSize(mp) + 1);
    MeshMap& map = maps[ToSize(mp)];
    if (map.supported) return;
    map.supported = true;
    map.tv.assign(1, UVVert(0.0f, 0.0f, 0.0f));
    map.tf.assign(faces.size(), TVFace());
}

int Mesh::getNumMapVerts(int mp) const {
    return mapSupport(mp) ? static_cast<int>(maps[ToSize(mp)].tv.size()) : 0;
}

void Mesh::setNumMapVerts(int mp, int n, bool keep) {
    if (!mapSupport(mp)) return;
    std::vector<UVVert>& tv = maps[ToSize(mp)].tv;
    if (keep) {
        tv.resize(ToSize(n));
    } else {
        SetAllZero(tv, ToSize(n));
    }
}

void Mesh::setNumMapFaces(int mp, int n, bool keep, int /*oldCt*/) {
    if (!mapSupport(mp)) return;
    std::vector<TVFace>& tf = maps[ToSize(mp)].tf;
    if (keep) {
        tf.resize(ToSize(n));
    } else {
        SetAllZero(tf, ToSize(n));
    }
}

UVVert* Mesh::mapVerts(int mp) { return mapSupport(mp) ? maps[ToSize(mp)].tv.data() : nullptr; }

TVFace* Mesh::mapFaces(int mp) { return mapSupport(mp) ? maps[ToSize(mp)].tf.data() : nullptr; }

void Mesh::DeleteIsoVerts() {
    // An extrusion that showed every vertex used leaves nothing to look for.
    if (EveryVertexKnownUsed()) return;
    const std::size_t numVerts = verts.size();
    std::vector<char> used(numVerts, 0);
    char* const mark = used.data();
    const Face* at = faces.data();
    const Face* const end = at + faces.size();
    // Four faces a round: a finished board has many faces, and the loop's own steps are a
    // good part of the work.
    const auto markFace = [mark, numVerts](const Face& f) {
        assert(f.v[0] < numVerts && f.v[1] < numVerts && f.v[2] < numVerts &&
               "face refers to a missing vertex");
        (void)numVerts;
        mark[f.v[0]] = 1;
        mark[f.v[1]] = 1;
        mark[f.v[2]] = 1;
    };
    for (; end - at >= 4; at += 4) {
        markFace(at[0]);
        markFace(at[1]);
        markFace(at[2]);
        markFace(at[3]);
    }
    for (; at != end; ++at) markFace(*at);
    // Nothing isolated: the common case, looked for a block of bytes at a time.
    if (numVerts == 0 || !std::memchr(used.data(), 0, numVerts)) return;
    // Compact the vertices in order; remap[old] is the new index of a kept vertex.
    std::vector<DWORD> remap(numVerts, 0);
    DWORD next = 0;
    BitArray newSel;
    for (std::size_t v = 0; v < numVerts; ++v) {
        if (used[v]) remap[v] = next++;
    }
    newSel.SetSize(static_cast<int>(next));
    for (std::size_t v = 0; v < numVerts; ++v) {
        if (!used[v]) continue;
        const DWORD to = remap[v];
        verts[to] = verts[v];
        if (static_cast<int>(v) < vertSel.GetSize() && vertSel[static_cast<int>(v)]) {
            newSel.Set(static_cast<int>(to));
        }
    }
    verts.resize(next);
    vertSel = newSel;
    for (Face& face : faces) {
        for (DWORD& v : face.v) v = remap[v];
    }
    InvalidateTopologyCache();
}

void Mesh::MakeMapPlanar(int mp) {
    if (!ValidChannel(mp)) return;
    if (ToSize(mp) >= maps.size()) maps.resize(ToSize(mp) + 1);
    MeshMap& map = maps[ToSize(mp)];
    // Every map vertex and map face is written below: the channel is switched on here without
    // the default content setMapSupport would give it first.
    map.supported = true;
    // The common case (every vertex finite, a box with a finite extent both ways) four vertices
    // at a time, with the same operations as planar_map::Coordinate's.
    BoundsXY b;
    if (FiniteBoundsXY(verts, b)) {
        const float sizeX = b.hiX - b.loX;
        const float sizeY = b.hiY - b.loY;
        if (sizeX > 0.0f && sizeY > 0.0f && std::isfinite(sizeX) && std::isfinite(sizeY)) {
            // The positions are copied in as a block and mapped in place: sizing the channel
            // would first fill it with zeros element by element.
            map.tv.assign(verts.begin(), verts.end());
            WritePlanar(map.tv.data(), map.tv.size(), b, sizeX, sizeY);
            AssignConverted(map.tf, faces, CornersOf{});
            return;
        }
    }
    // The box of the finite vertices: a vertex that is not finite (an overflow, which the caller
    // may still leave out) would make every other coordinate no number; it maps to 0 itself.
    Box3 box;
    for (const Point3& p : verts) {
        if (IsFinite(p)) box += p;
    }
    const planar_map::Extent extent(box);
    map.tv.clear();
    map.tv.reserve(verts.size());
    for (const Point3& p : verts) map.tv.push_back(planar_map::Coordinate(p, box, extent));
    // Sized once and each map face written once.
    AssignConverted(map.tf, faces, CornersOf{});
}

namespace planar_map {

// A mesh without (finite) vertices has an empty box, whose width would overflow. A flat extent
// (all vertices on one line, or a single vertex) maps to 0 instead of dividing by zero.
Extent::Extent(const Box3& box)
    : size(box.IsEmpty() ? Point3::Origin : box.Width()),
      spanX(size.x > 0.0f),
      spanY(size.y > 0.0f),
      finite(std::isfinite(size.x) && std::isfinite(size.y)) {}

UVVert Coordinate(const Point3& p, const Box3& box, const Extent& extent) {
    if (!IsFinite(p)) return UVVert(0.0f, 0.0f, 0.0f);
    // A box wider than the largest float takes its ratios in double.
    const auto ratio = [](float v, float lo, float hi, float span) {
        if (std::isfinite(span)) return (v - lo) / span;
        return static_cast<float>((static_cast<double>(v) - static_cast<double>(lo)) /
                                  (static_cast<double>(hi) - static_cast<double>(lo)));
    };
    return UVVert(extent.spanX ? ratio(p.x, box.pmin.x, box.pmax.x, extent.size.x) : 0.0f,
                  extent.spanY ? ratio(p.y, box.pmin.y, box.pmax.y, extent.size.y) : 0.0f, 0.0f);
}

}  // namespace planar_map
