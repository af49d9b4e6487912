// Face extrusion and bevel of MeshDelta: the selected faces become caps on copies of their
// vertices, joined to the faces' old boundary by side quads; the bevel then moves vertices
// along per-vertex directions.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/geom/lanes.h"
#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_topology.h"

namespace {

constexpr DWORD kNoVertex = std::numeric_limits<DWORD>::max();

// Boundary edges in a face's three edge bits (a table: a popcount is a library call on the
// processors this builds for).
constexpr int kEdgeCount[8] = {0, 1, 1, 2, 1, 2, 2, 3};

// Four vertex indices in one 16-byte value.
typedef DWORD FourIndices __attribute__((vector_size(16)));

}  // namespace

void MeshDelta::ExtrudeFaces(Mesh& m, const BitArray& faces, void* /*edgeList*/) {
    // The boundary of the set: kept by the mesh when an earlier extrusion made these faces its
    // caps, else found now.
    caps = mesh_topology::SetBoundary(m, mesh_topology::SetFaces(m, faces));
    // (SetFaces' list is a temporary: the boundary keeps its own copy of it.)
    const std::vector<int>& capFaces = caps->faces;
    const std::vector<unsigned char>& boundary = caps->edges;

    // What Apply will add: two side faces per boundary edge, after the faces created so far,
    // and one copy per vertex that a face of the set uses, in vertex order, at the same
    // position. The span of the vertices the caps use bounds the walk that numbers the copies.
    const std::size_t numVerts = m.verts.size();
    fRemapVerts.assign(numVerts, kNoVertex);
    DWORD* copyOf = fRemapVerts.data();
    DWORD low = std::numeric_limits<DWORD>::max(), high = 0;
    int sides = 0;
    for (std::size_t k = 0; k < capFaces.size(); ++k) {
        const Face& cap = m.faces[static_cast<std::size_t>(capFaces[k])];
        assert(cap.v[0] < numVerts && cap.v[1] < numVerts && cap.v[2] < numVerts &&
               "a face uses a missing vertex");
        copyOf[cap.v[0]] = copyOf[cap.v[1]] = copyOf[cap.v[2]] = 0;
        low = std::min({low, cap.v[0], cap.v[1], cap.v[2]});
        high = std::max({high, cap.v[0], cap.v[1], cap.v[2]});
        sides += kEdgeCount[boundary[k] & 7u];
    }
    sidesAt = fCreate.size();
    sideFaces = 2 * sides;
    if (capFaces.empty()) return;

    // The copies go in runs of consecutive vertices (one run when the caps use every vertex of
    // their span), so vClone grows without first being cleared.
    vClone.Resize(vClone.Count() + static_cast<int>(high - low + 1));
    DWORD next = static_cast<DWORD>(inVNum + vClone.Count());
    for (std::size_t v = low; v <= high;) {
        if (copyOf[v] == kNoVertex) {
            ++v;
            continue;
        }
        const std::size_t run = v;
        // Four at a time while all four are marked: a marked entry is still 0 here and an
        // unmarked one all ones, so four are marked when their 16 bytes are all zero.
        for (; v + 3 <= high; v += 4) {
            std::uint64_t four[2];
            std::memcpy(four, copyOf + v, sizeof four);
            if ((four[0] | four[1]) != 0) break;
            const FourIndices numbers = FourIndices{0, 1, 2, 3} + next;
            std::memcpy(copyOf + v, &numbers, sizeof numbers);
            next += 4;
        }
        for (; v <= high && copyOf[v] != kNoVertex; ++v) copyOf[v] = next++;
        vClone.Append(static_cast<int>(v - run), m.verts.data() + run);
    }
}

void MeshDelta::AppendSides(Mesh& m, bool moveCaps) const {
    // The sides are written whole into a small buffer on the stack and appended in blocks, so
    // that the face array grows without first being cleared.
    constexpr std::size_t kBlock = 96;
    Face block[kBlock + 6];
    Face* const blockFull = block + kBlock;
    Face* out = block;
    Face* faces = m.faces.data();
    const int* capFaces = caps->faces.data();
    const std::size_t numCaps = caps->faces.size();
    const unsigned char* boundary = caps->edges.data();
    const DWORD* copies = fRemapVerts.data();
    [[maybe_unused]] const std::size_t oldSize = m.faces.size();
    for (std::size_t k = 0; k < numCaps; ++k) {
        Face& cap = faces[capFaces[k]];
        const DWORD a0 = cap.v[0], a1 = cap.v[1], a2 = cap.v[2];
        const DWORD c0 = copies[a0], c1 = copies[a1], c2 = copies[a2];
        if (moveCaps) cap.setVerts(c0, c1, c2);
        const unsigned edges = boundary[k];
        if (edges == 0) continue;
        // The sides take the cap's smoothing group and material id: each side face's last two
        // fields (smoothing group, flags) are written as one 8-byte value.
        const DWORD matID = cap.flags & FACE_MATID_MASK;
        static_assert(offsetof(Face, flags) == offsetof(Face, smGroup) + sizeof(DWORD) &&
                      std::endian::native == std::endian::little);
        const std::uint64_t smGroup = cap.smGroup;
        const std::uint64_t first = smGroup | std::uint64_t{matID | EDGE_A | EDGE_B} << 32;
        const std::uint64_t second = smGroup | std::uint64_t{matID | EDGE_B | EDGE_C} << 32;
        // The quad (a, b, b', a') runs along the cap's edge a -> b and back over the copies, so
        // that it faces away from the cap's interior and meets the cap's edge b' -> a' the other
        // way. Its two triangles split it along a - b', as FCreateQuad does: (a, b, b') shows
        // its edges a-b and b-b', (a, b', a') its edges b'-a' and a'-a.
        const auto quad = [&](DWORD a, DWORD b, DWORD copyA, DWORD copyB) {
            out[0].setVerts(a, b, copyB);
            std::memcpy(&out[0].smGroup, &first, sizeof first);
            out[1].setVerts(a, copyB, copyA);
            std::memcpy(&out[1].smGroup, &second, sizeof second);
            out += 2;
        };
        if (edges & 1u) quad(a0, a1, c0, c1);
        if (edges & 2u) quad(a1, a2, c1, c2);
        if (edges & 4u) quad(a2, a0, c2, c0);
        if (out >= blockFull) {
            m.faces.insert(m.faces.end(), block, out);
            out = block;
            // (Apply reserves room for every side, but the caps are not read through a pointer
            // that an insert could have moved.)
            faces = m.faces.data();
        }
    }
    m.faces.insert(m.faces.end(), block, out);
    assert(m.faces.size() == oldSize + static_cast<std::size_t>(sideFaces));
}

void MeshDelta::MoveCaps(Mesh& m) const {
    // A corner that a renumbering moved off the vertices the caps used keeps its vertex.
    for (int f : caps->faces) {
        for (DWORD& v : m.faces[static_cast<std::size_t>(f)].v) {
            if (v < fRemapVerts.size() && fRemapVerts[v] != kNoVertex) v = fRemapVerts[v];
        }
    }
}

void MeshDelta::Bevel(Mesh& /*m*/, const BitArray& verts, float outline, Tab<Point3>* odir,
                      float height, Tab<Point3>* hdir) {
    // The offsets are computed now (the tables may be gone by Apply) and kept in the order of
    // the set's vertices, with the runs of consecutive vertices they belong to.
    FlushBevel();
    const int count = std::min(verts.GetSize(), outVNum());
    const int heights = hdir ? hdir->Count() : 0;
    const int outlines = odir ? odir->Count() : 0;
    const Point3* heightDirs = hdir ? hdir->data() : nullptr;
    const Point3* outlineDirs = odir ? odir->data() : nullptr;
    std::size_t moved = 0;
    verts.ForEachRun(count, [&](int first, int n) {
        bevelRuns.push_back({first, n});
        moved += static_cast<std::size_t>(n);
    });
    bevelOffsets.resize(moved);  // every offset is written below
    Point3* out = bevelOffsets.data();
    for (const VertexRun& r : bevelRuns) {
        const int end = r.first + r.count;
        // Where both tables reach, each vertex takes both terms (four floats at a time); past
        // either one, only the other (same sums, in the same order, as with the tests inside the
        // loop).
        const int both = std::max(r.first, std::min({end, heights, outlines}));
        const std::size_t full = static_cast<std::size_t>(both - r.first);
        if (full > 0) {
            lanes::ScaledSum(out, heightDirs + r.first, height, outlineDirs + r.first, outline,
                             full);
            out += full;
        }
        for (int v = both; v < end; ++v) {
            Point3 offset = Point3::Origin;
            if (v < heights) offset += heightDirs[v] * height;
            if (v < outlines) offset += outlineDirs[v] * outline;
            *out++ = offset;
        }
    }
}

void MeshDelta::FlushBevel() {
    std::size_t k = 0;
    for (const VertexRun& run : bevelRuns) {
        for (int i = 0; i < run.count; ++i) vMove.emplace_back(run.first + i, bevelOffsets[k++]);
    }
    bevelRuns.clear();
    bevelOffsets.clear();
}
