#include "host/mesh/mesh_temp_data.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/mesh/mesh_topology.h"

namespace {

// The miter of a corner whose unit edge normals sum to s: the vector d with d.n1 = d.n2 = 1,
// which is 2 s / |s|^2 (as |s|^2 = 2 (1 + n1.n2)), of length 2 / |s|. Below this |s|^2 the
// miter would be longer than kMaxMiterLength.
constexpr float kMinMiterSumSquared =
    4.0f / (MeshTempData::kMaxMiterLength * MeshTempData::kMaxMiterLength);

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
    gathered = false;
    boundary.reset();
}

void MeshTempData::GatherSelected() {
    if (gathered) return;
    gathered = true;
    if (!mesh) return;
    const Mesh& m = *mesh;
    selectedFaces = mesh_topology::SetFaces(m, m.faceSel);
    selectedNormals.resize(selectedFaces.size());
    const Point3* p = m.verts.data();
    const Face* faces = m.faces.data();
    DWORD low = static_cast<DWORD>(m.verts.size()), high = 0;
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const Face& face = faces[selectedFaces[k]];
        const DWORD a = face.v[0], b = face.v[1], c = face.v[2];
        // Mesh::FaceNormal(f, true), written out here: the same operations in the same order.
        selectedNormals[k] = ((p[b] - p[a]) ^ (p[c] - p[b])).Normalize();
        low = std::min({low, a, b, c});
        high = std::max({high, a, b, c});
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
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const Point3& n = selectedNormals[k];
        const Face& face = faces[selectedFaces[k]];
        dir[face.v[0]] += n;
        dir[face.v[1]] += n;
        dir[face.v[2]] += n;
    }
    // Only the span of vertices the selected faces use can hold a sum. A sum of no length
    // normalizes to +0 in each component, which is what it holds: sums that start at +0 never
    // reach -0.
    for (DWORD v = spanLow; v <= spanHigh; ++v) dir[v] = dir[v].Normalize();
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
    if (spanLow > spanHigh) return outlineDir.get();

    // Per vertex of the span: the sum of the unit outward normals of its boundary edges,
    // gathered in dir itself, and how many of them run into it and out of it (counted up to 2).
    struct Links {
        std::uint8_t ins = 0, outs = 0;
    };
    std::vector<Links> links(static_cast<std::size_t>(spanHigh - spanLow) + 1);
    Links* link = links.data() - spanLow;
    const Point3* p = m.verts.data();
    const Face* faces = m.faces.data();
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const unsigned bits = edges[k];
        if (bits == 0) continue;
        const Point3& n = selectedNormals[k];
        // A zero-area face has no plane and no outward side.
        if (n == Point3::Origin) continue;
        const Face& face = faces[selectedFaces[k]];
        for (int i = 0; i < 3; ++i) {
            if (!(bits & (1u << i))) continue;
            const DWORD a = face.v[i];
            const DWORD b = face.v[i == 2 ? 0 : i + 1];
            // Whichever way the face winds, edge x normal points away from its interior.
            const Point3 outward = ((p[b] - p[a]) ^ n).Normalize();
            // A zero-length edge between distinct vertices has no direction either.
            if (outward == Point3::Origin) continue;
            dir[a] += outward;
            dir[b] += outward;
            link[a].outs = static_cast<std::uint8_t>(link[a].outs + (link[a].outs < 2));
            link[b].ins = static_cast<std::uint8_t>(link[b].ins + (link[b].ins < 2));
        }
    }

    std::optional<mesh_topology::SelectedFacesByVertex> around;
    for (DWORD v = spanLow; v <= spanHigh; ++v) {
        const Links l = link[v];
        if (l.ins == 0 && l.outs == 0) continue;  // inside the region, or not in it
        const Point3 sum = dir[v];
        if (l.ins != 1 || l.outs != 1) {
            // Regions meeting at this vertex: no single corner to miter.
            dir[v] = sum.Normalize();
            continue;
        }
        const float sumSquared = sum % sum;
        if (sumSquared > kMinMiterSumSquared) {
            dir[v] = sum * (2.0f / sumSquared);
            continue;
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
    }
    return outlineDir.get();
}
