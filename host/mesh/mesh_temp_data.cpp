#include "host/mesh/mesh_temp_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "host/geom/lanes.h"
#include "host/mesh/mesh_topology.h"

namespace {

using namespace lanes;

// Point3::Normalize of each lane's vector (x, y, z): the length's square summed left to right,
// and a vector of no length left at 0.
// A lane of no length divides by 1 instead, so that no lane raises the division by zero (or the
// 0 / 0) that the scalar code never performs.
void Normalize(F4& x, F4& y, F4& z) {
    const F4 len = Sqrt(x * x + y * y + z * z);
    const I4 some = len != 0.0f;
    const F4 divisor = some ? len : F4{1.0f, 1.0f, 1.0f, 1.0f};
    x = (F4)((I4)(x / divisor) & some);
    y = (F4)((I4)(y / divisor) & some);
    z = (F4)((I4)(z / divisor) & some);
}

// For a face's three edge bits, the lanes of the edges they set (lane 3 follows lane 0).
constexpr I4 kEdgeLanes[8] = {{0, 0, 0, 0},  {-1, 0, 0, -1},  {0, -1, 0, 0},  {-1, -1, 0, -1},
                              {0, 0, -1, 0}, {-1, 0, -1, -1}, {0, -1, -1, 0}, {-1, -1, -1, -1}};

// Mesh::FaceNormal(f, true) of the face on corners a, b, c: ((b - a) ^ (c - b)).Normalize(),
// the same operations in the same order, the cross product's three components at once (and 0
// in the fourth lane).
F4 UnitNormal(const Point3& a, const Point3& b, const Point3& c) {
    const F4 u = LoadPoint(b) - LoadPoint(a);
    const F4 w = LoadPoint(c) - LoadPoint(b);
    const F4 cross =
        __builtin_shufflevector(u, u, 1, 2, 0, 3) * __builtin_shufflevector(w, w, 2, 0, 1, 3) -
        __builtin_shufflevector(u, u, 2, 0, 1, 3) * __builtin_shufflevector(w, w, 1, 2, 0, 3);
    const F4 squares = cross * cross;
    const F4 len = Sqrt(Splat(squares[0] + squares[1] + squares[2]));
    if (len[0] == 0.0f) return F4{};
    return cross / len;
}

// The miter of a corner whose unit edge normals sum to s: the vector d with d.n1 = d.n2 = 1,
// which is 2 s / |s|^2 (as |s|^2 = 2 (1 + n1.n2)), of length 2 / |s|. Below this |s|^2 the
// miter would be longer than kMaxMiterLength.
constexpr float kMinMiterSumSquared =
    4.0f / (MeshTempData::kMaxMiterLength * MeshTempData::kMaxMiterLength);

// The outline directions of the corners a, b, c, d of a board's cap: the selected faces
// (a, b, c) and (a, c, d), both with the unit normal (0, 0, 1), whose boundary is the loop
// a b c d and whose corners no other selected face uses. These are the directions the face by
// face gathering and the corner pass give them, for the four corners at once. With that normal
// an edge (dx, dy, dz) has the outward normal (dy, -dx, 0) / |(dx, dy)|: the z terms are dz or
// a coordinate times a zero, and a face whose normal rounds to (0, 0, 1) has no z difference
// out of range (its corners' z lie within a rounding of its plane). They differ at most in the
// sign of a zero, which no sum from +0 keeps; each corner's two edge normals are summed so, in
// either order (a sum of two numbers), and the corner is the miter of the sum. (The faces are
// not each other turned over: d is not b.) False, with nothing written, where the corners take
// another branch (an edge without a direction, a corner too sharp for its miter) or an edge's
// length is out of range.
bool QuadCorners(Point3* dir, const Point3* p, DWORD a, DWORD b, DWORD c, DWORD d) {
    F4 x, y, z;
    Transpose(LoadPoint(p[a]), LoadPoint(p[b]), LoadPoint(p[c]), LoadPoint(p[d]), x, y, z);
    (void)z;
    // Lane i: the edge from corner i to corner i + 1, the last back to the first.
    const F4 dx = __builtin_shufflevector(x, x, 1, 2, 3, 0) - x;
    const F4 dy = __builtin_shufflevector(y, y, 1, 2, 3, 0) - y;
    // The length's square as Normalize sums it (x, y, then z, which is 0 here); every edge of
    // some finite length.
    const F4 lengthSquared = dy * dy + dx * dx;
    const F4 largest = Splat(std::numeric_limits<float>::max());
    if (!AllLanes((lengthSquared <= largest) & (lengthSquared != 0.0f))) return false;
    const F4 length = Sqrt(lengthSquared);
    const F4 ox = dy / length;
    const F4 oy = (F4{} - dx) / length;
    // Corner i: the edge out of it (lane i) and the edge into it (lane i - 1).
    const F4 sx = (F4{} + ox) + __builtin_shufflevector(ox, ox, 3, 0, 1, 2);
    const F4 sy = (F4{} + oy) + __builtin_shufflevector(oy, oy, 3, 0, 1, 2);
    const F4 sumSquared = sx * sx + sy * sy;
    if (!AllLanes(sumSquared > kMinMiterSumSquared)) return false;
    const F4 scale = Splat(2.0f) / sumSquared;
    const F4 mx = sx * scale, my = sy * scale;
    const F4 low = __builtin_shufflevector(mx, my, 0, 4, 1, 5);   // x0 y0 x1 y1
    const F4 high = __builtin_shufflevector(mx, my, 2, 6, 3, 7);  // x2 y2 x3 y3
    const F4 zero{};
    StorePoint(dir[a], __builtin_shufflevector(low, zero, 0, 1, 4, 4));
    StorePoint(dir[b], __builtin_shufflevector(low, zero, 2, 3, 4, 4));
    StorePoint(dir[c], __builtin_shufflevector(high, zero, 0, 1, 4, 4));
    StorePoint(dir[d], __builtin_shufflevector(high, zero, 2, 3, 4, 4));
    return true;
}

// The unit direction of the boundary edge of the selected faces that runs into v.
Point3 EdgeInto(const Mesh& m, const mesh_topology::SelectedFacesByVertex& around, DWORD v) {
    for (int f : around.FacesAround(v)) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 3; ++i) {
            const DWORD a = face.v[i];
            if (face.v[(i + 1) % 3] != v || a == v || around.EdgeShared(m, f, a, v)) continue;
            return (m.verts[v] - m.verts[a]).Normalize();
        }
    }
    return Point3::Origin;
}

}  // namespace

MeshTempData::~MeshTempData() = default;

void MeshTempData::SetMesh(Mesh* m) {
    mesh = m;
    freeAll();
}

void MeshTempData::freeAll() {
    faceExtDir.reset();
    outlineDir.reset();
    selectedFaces.clear();
    selectedNormals.clear();
    spanLow = 1;
    spanHigh = 0;
    spanFound = false;
    gathered = false;
    allUp = false;
    boundary.reset();
}

void MeshTempData::GatherSelected() {
    if (gathered) return;
    gathered = true;
    if (!mesh) return;
    const Mesh& m = *mesh;
    // The selected faces a run of set bits at a time.
    const int numFaces = m.getNumFaces();
    selectedFaces.resize(static_cast<std::size_t>(std::min(m.faceSel.NumberSet(), numFaces)));
    std::size_t count = 0;
    m.faceSel.ForEachRun(numFaces, [&](int first, int run) {
        for (int f = first; f < first + run; ++f) selectedFaces[count++] = f;
    });
    selectedFaces.resize(count);
    selectedNormals.resize(count);
    const Point3* p = m.verts.data();
    const Face* faces = m.faces.data();
    // Whether every normal so far is (0, 0, 1), its fourth lane 0; per lane over the faces
    // taken four at a time.
    const F4 upward = {0.0f, 0.0f, 1.0f, 0.0f};
    bool up = true;
    I4 upLanes = {-1, -1, -1, -1};
    const auto normals = [&](auto faceAt) {
        // Four faces at a time, lane i the face k + i: UnitNormal's operations lane by lane.
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            const Face& f0 = faceAt(k);
            const Face& f1 = faceAt(k + 1);
            const Face& f2 = faceAt(k + 2);
            const Face& f3 = faceAt(k + 3);
            F4 corner[3][3];  // corner i's x, y and z
            for (int i = 0; i < 3; ++i) {
                Transpose(LoadPoint(p[f0.v[i]]), LoadPoint(p[f1.v[i]]), LoadPoint(p[f2.v[i]]),
                          LoadPoint(p[f3.v[i]]), corner[i][0], corner[i][1], corner[i][2]);
            }
            const F4 ux = corner[1][0] - corner[0][0], uy = corner[1][1] - corner[0][1],
                     uz = corner[1][2] - corner[0][2];
            const F4 wx = corner[2][0] - corner[1][0], wy = corner[2][1] - corner[1][1],
                     wz = corner[2][2] - corner[1][2];
            F4 nx = uy * wz - uz * wy;
            F4 ny = uz * wx - ux * wz;
            F4 nz = ux * wy - uy * wx;
            Normalize(nx, ny, nz);
            StoreFour(selectedNormals.data() + k, nx, ny, nz);
            upLanes &= (nx == 0.0f) & (ny == 0.0f) & (nz == 1.0f);
        }
        for (; k < count; ++k) {
            const Face& face = faceAt(k);
            const DWORD a = face.v[0], b = face.v[1], c = face.v[2];
            const F4 n = UnitNormal(p[a], p[b], p[c]);
            StorePoint(selectedNormals[k], n);
            up &= AllLanes(n == upward);
        }
    };
    // Selected faces that are the first count faces (the caps an extrusion leaves at the front)
    // are read in place.
    if (count == 0 || selectedFaces[count - 1] == static_cast<int>(count) - 1) {
        normals([faces](std::size_t k) -> const Face& { return faces[k]; });
    } else {
        normals([this, faces](std::size_t k) -> const Face& { return faces[selectedFaces[k]]; });
    }
    allUp = up && AllLanes(upLanes);
}

void MeshTempData::FindSpan() {
    if (spanFound) return;
    spanFound = true;
    const Face* faces = mesh->faces.data();
    DWORD low = static_cast<DWORD>(mesh->verts.size()), high = 0;
    for (int f : selectedFaces) {
        const DWORD a = faces[f].v[0], b = faces[f].v[1], c = faces[f].v[2];
        low = std::min(low, std::min(a, std::min(b, c)));
        high = std::max(high, std::max(a, std::max(b, c)));
    }
    if (low <= high) {
        spanLow = low;
        spanHigh = high;
    }
}

const std::vector<unsigned char>& MeshTempData::SelectedBoundary() {
    static const std::vector<unsigned char> none;
    GatherSelected();
    if (!mesh) return none;
    // The boundary as the extrusion that made these faces caps left it, else found now.
    if (!boundary) boundary = mesh_topology::SetBoundary(*mesh, selectedFaces);
    return boundary->edges;
}

Tab<Point3>* MeshTempData::FaceExtDir(int /*extrusionType*/) {
    if (faceExtDir) return faceExtDir.get();
    faceExtDir = std::make_unique<Tab<Point3>>();
    if (!mesh) return faceExtDir.get();
    const Mesh& m = *mesh;
    faceExtDir->SetCount(m.getNumVerts());
    Point3* dir = faceExtDir->data();
    GatherSelected();
    const Face* faces = m.faces.data();
    if (allUp) {
        // Every sum is (0, 0, k) for the k selected faces at its vertex (a zero of either sign
        // added to +0 leaves +0), which normalizes to (0, 0, 1).
        for (int f : selectedFaces) {
            for (DWORD v : faces[f].v) dir[v] = Point3(0.0f, 0.0f, 1.0f);
        }
        return faceExtDir.get();
    }
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const Point3& n = selectedNormals[k];
        const Face& face = faces[selectedFaces[k]];
        dir[face.v[0]] += n;
        dir[face.v[1]] += n;
        dir[face.v[2]] += n;
    }
    FindSpan();
    // Only the span of vertices the selected faces use can hold a sum. A sum of no length
    // normalizes to +0 in each component, which is what it holds: sums that start at +0 never
    // reach -0. Four vertices at a time, the last few one by one.
    std::size_t v = spanLow;
    const std::size_t end = static_cast<std::size_t>(spanHigh) + 1;
    for (; v + 4 <= end; v += 4) {
        F4 x, y, z;
        LoadFour(dir + v, x, y, z);
        Normalize(x, y, z);
        StoreFour(dir + v, x, y, z);
    }
    for (; v < end; ++v) dir[v] = dir[v].Normalize();
    return faceExtDir.get();
}

Tab<Point3>* MeshTempData::OutlineDir(int /*extrusionType*/) {
    if (outlineDir) return outlineDir.get();
    outlineDir = std::make_unique<Tab<Point3>>();
    if (!mesh) return outlineDir.get();
    const Mesh& m = *mesh;
    outlineDir->SetCount(m.getNumVerts());
    Point3* dir = outlineDir->data();
    const std::vector<unsigned char>& edges = SelectedBoundary();
    if (selectedFaces.empty()) return outlineDir.get();

    // Per vertex: the sum of the unit outward normals of its boundary edges, gathered in dir
    // itself, and how many of them run into it and out of it (counted up to 2). Made on the
    // first face gathered so: a floor's boards go as quads, which need none. The least and the
    // greatest vertex given a link bound the corner pass.
    struct Links {
        std::uint8_t ins = 0, outs = 0;
    };
    static_assert(sizeof(Links) == 2);
    std::vector<Links> links;
    Links* link = nullptr;
    DWORD linkedLow = ~DWORD{0}, linkedHigh = 0;
    const Point3* p = m.verts.data();
    const Face* faces = m.faces.data();
    const auto gatherFace = [&](std::size_t k) {
        const unsigned bits = edges[k];
        if (bits == 0) return;
        const Point3& n = selectedNormals[k];
        // A zero-area face has no plane and no outward side.
        if (n == Point3::Origin) return;
        if (links.empty()) {
            links.resize(m.verts.size());
            link = links.data();
        }
        const Face& face = faces[selectedFaces[k]];
        linkedLow = std::min(linkedLow, std::min(face.v[0], std::min(face.v[1], face.v[2])));
        linkedHigh = std::max(linkedHigh, std::max(face.v[0], std::max(face.v[1], face.v[2])));
        // Lane i holds the edge from corner i to corner i + 1 (lane 3 repeats lane 0); the
        // lanes of edges not on the boundary hold 0, so that they raise nothing.
        const I4 on = kEdgeLanes[bits & 7u];
        const F4 a = LoadPoint(p[face.v[0]]), b = LoadPoint(p[face.v[1]]),
                 c = LoadPoint(p[face.v[2]]);
        const F4 xy = __builtin_shufflevector(a, b, 0, 4, 1, 5);  // xa xb ya yb
        const F4 zz = __builtin_shufflevector(a, b, 2, 6, 2, 6);  // za zb za zb
        const F4 x = __builtin_shufflevector(xy, c, 0, 1, 4, 0);
        const F4 y = __builtin_shufflevector(xy, c, 2, 3, 5, 2);
        const F4 z = __builtin_shufflevector(zz, c, 0, 1, 6, 0);
        const F4 dx = (F4)((I4)__builtin_shufflevector(x, x, 1, 2, 0, 1) & on) - (F4)((I4)x & on);
        const F4 dy = (F4)((I4)__builtin_shufflevector(y, y, 1, 2, 0, 1) & on) - (F4)((I4)y & on);
        const F4 dz = (F4)((I4)__builtin_shufflevector(z, z, 1, 2, 0, 1) & on) - (F4)((I4)z & on);
        // Whichever way the face winds, edge x normal points away from its interior.
        F4 ox = dy * n.z - dz * n.y;
        F4 oy = dz * n.x - dx * n.z;
        F4 oz = dx * n.y - dy * n.x;
        Normalize(ox, oy, oz);
        // A zero-length edge between distinct vertices has no direction either.
        const I4 none = (ox == 0.0f) & (oy == 0.0f) & (oz == 0.0f);
        const F4 lowXy = __builtin_shufflevector(ox, oy, 0, 4, 1, 5);   // x0 y0 x1 y1
        const F4 highXy = __builtin_shufflevector(ox, oy, 2, 6, 3, 7);  // x2 y2 x3 y3
        const F4 outward[3] = {__builtin_shufflevector(lowXy, oz, 0, 1, 4, 4),
                               __builtin_shufflevector(lowXy, oz, 2, 3, 5, 5),
                               __builtin_shufflevector(highXy, oz, 0, 1, 6, 6)};
        for (int i = 0; i < 3; ++i) {
            if (!(bits & (1u << i)) || none[i]) continue;
            const DWORD from = face.v[i];
            const DWORD to = face.v[i == 2 ? 0 : i + 1];
            StorePoint(dir[from], LoadPoint(dir[from]) + outward[i]);
            StorePoint(dir[to], LoadPoint(dir[to]) + outward[i]);
            link[from].outs = static_cast<std::uint8_t>(link[from].outs + (link[from].outs < 2));
            link[to].ins = static_cast<std::uint8_t>(link[to].ins + (link[to].ins < 2));
        }
    };

    // Boards first as quads where they are level caps of two faces on four corners of their
    // own, in the order of the faces: a quad's corners lie above every vertex of the faces
    // before it, and every face after it must lie above its corners, else the whole table is
    // gathered face by face after all.
    const std::size_t count = selectedFaces.size();
    bool quads = allUp;
    if (quads) {
        std::int64_t before = -1;    // the greatest vertex of the faces so far
        std::int64_t lastQuad = -1;  // the greatest corner of the last quad
        for (std::size_t k = 0; k < count;) {
            const Face& face = faces[selectedFaces[k]];
            if (k + 1 < count && edges[k] == 3u && edges[k + 1] == 6u) {
                const Face& next = faces[selectedFaces[k + 1]];
                const DWORD a = face.v[0], b = face.v[1], c = face.v[2], d = next.v[2];
                if (next.v[0] == a && next.v[1] == c && std::min({a, b, c, d}) > before &&
                    QuadCorners(dir, p, a, b, c, d)) {
                    before = lastQuad = std::max({a, b, c, d});
                    k += 2;
                    continue;
                }
            }
            if (std::min({face.v[0], face.v[1], face.v[2]}) <= lastQuad) {
                quads = false;
                break;
            }
            gatherFace(k);
            before = std::max<std::int64_t>(before, std::max({face.v[0], face.v[1], face.v[2]}));
            ++k;
        }
        if (!quads) {
            FindSpan();
            std::fill(dir + spanLow, dir + spanHigh + 1, Point3::Origin);
            std::fill(links.begin(), links.end(), Links{});
        }
    }
    if (!quads) {
        for (std::size_t k = 0; k < count; ++k) gatherFace(k);
    }
    if (links.empty()) return outlineDir.get();

    std::optional<mesh_topology::SelectedFacesByVertex> around;
    const auto corner = [&](DWORD v) {
        const Links l = link[v];
        if (l.ins == 0 && l.outs == 0) return;  // inside the region, or not in it
        const Point3 sum = dir[v];
        if (l.ins != 1 || l.outs != 1) {
            // Regions meeting at this vertex: no single corner to miter.
            dir[v] = sum.Normalize();
            return;
        }
        const float sumSquared = sum % sum;
        if (sumSquared > kMinMiterSumSquared) {
            dir[v] = sum * (2.0f / sumSquared);
            return;
        }
        // A corner too sharp for its miter: the longest allowed along its bisector. When the
        // edges fold back onto each other the corner is the tip of a spike, which points along
        // the edge running into it.
        Point3 bisector = sum.Normalize();
        if (bisector == Point3::Origin) {
            // Rare: the faces around each vertex are gathered only for such a tip.
            if (!around) around.emplace(m, selectedFaces);
            bisector = EdgeInto(m, *around, v);
        }
        dir[v] = bisector * kMaxMiterLength;
    };
    // Four vertices at a time where all four are plain corners (one edge in, one out) with
    // room for their miters, as along the outline of a cap; the rest one by one.
    constexpr std::uint64_t kFourCorners = 0x0101010101010101u;
    std::size_t v = linkedLow;
    const std::size_t end = static_cast<std::size_t>(linkedHigh) + 1;
    for (; v + 4 <= end; v += 4) {
        std::uint64_t four;
        std::memcpy(&four, link + v, sizeof four);
        if (four == 0) continue;
        if (four == kFourCorners) {
            F4 x, y, z;
            LoadFour(dir + v, x, y, z);
            const F4 sumSquared = x * x + y * y + z * z;
            if (AllLanes(sumSquared > kMinMiterSumSquared)) {
                const F4 scale = 2.0f / sumSquared;
                StoreFour(dir + v, x * scale, y * scale, z * scale);
                continue;
            }
        }
        for (std::size_t j = v; j < v + 4; ++j) corner(static_cast<DWORD>(j));
    }
    for (; v < end; ++v) corner(static_cast<DWORD>(v));
    return outlineDir.get();
}
