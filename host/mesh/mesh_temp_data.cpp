#include "host/mesh/mesh_temp_data.h"

#include <algorithm>
#include <cstddef>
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
    gathered = false;
}

void MeshTempData::GatherSelected() {
    if (gathered) return;
    gathered = true;
    if (!mesh) return;
    selectedFaces = mesh_topology::SetFaces(*mesh, mesh->faceSel);
    selectedNormals.resize(selectedFaces.size());
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        selectedNormals[k] = mesh->FaceNormal(selectedFaces[k], true);
    }
}

Tab<Point3>* MeshTempData::FaceExtDir(int /*extrusionType*/) {
    if (faceExtDir) return faceExtDir.get();
    faceExtDir = std::make_unique<Tab<Point3>>();
    if (!mesh) return faceExtDir.get();
    const Mesh& m = *mesh;
    faceExtDir->SetCount(m.getNumVerts());
    Point3* dir = faceExtDir->data();
    GatherSelected();
    // Only the span of vertices the selected faces use can hold a sum (an extrusion's caps use
    // the copies at the end of the vertex list).
    DWORD low = static_cast<DWORD>(m.getNumVerts()), high = 0;
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const Point3& n = selectedNormals[k];
        for (DWORD v : m.faces[static_cast<std::size_t>(selectedFaces[k])].v) {
            dir[v] += n;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    for (DWORD v = low; v <= high && v < static_cast<DWORD>(m.getNumVerts()); ++v) {
        if (dir[v] != Point3::Origin) dir[v] = dir[v].Normalize();
    }
    return faceExtDir.get();
}

Tab<Point3>* MeshTempData::OutlineDir(int /*extrusionType*/) {
    if (outlineDir) return outlineDir.get();
    outlineDir = std::make_unique<Tab<Point3>>();
    if (!mesh) return outlineDir.get();
    const Mesh& m = *mesh;
    const std::size_t numVerts = m.verts.size();
    outlineDir->SetCount(m.getNumVerts());
    Point3* dir = outlineDir->data();

    // Per vertex: the sum of the unit outward normals of its boundary edges, gathered in dir
    // itself, and how many of them run into it and out of it (counted up to 2).
    std::vector<unsigned char> ins(numVerts, 0), outs(numVerts, 0);
    auto bump = [](unsigned char& count) {
        count = static_cast<unsigned char>(count < 2 ? count + 1 : 2);
    };
    GatherSelected();
    // The boundary as the extrusion that made these faces caps left it, else found now.
    const auto boundary = mesh_topology::SetBoundary(*mesh, selectedFaces);
    // The span of the vertices on the boundary: the only ones the loop after this one visits.
    DWORD low = static_cast<DWORD>(numVerts), high = 0;
    for (std::size_t k = 0; k < selectedFaces.size(); ++k) {
        const unsigned edges = boundary->edges[k];
        if (edges == 0) continue;
        const int f = selectedFaces[k];
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        const Point3& n = selectedNormals[k];
        // A zero-area face has no plane and no outward side.
        if (n == Point3::Origin) continue;
        for (int i = 0; i < 3; ++i) {
            if (!(edges & (1u << i))) continue;
            const DWORD a = face.v[i];
            const DWORD b = face.v[(i + 1) % 3];
            // Whichever way the face winds, edge x normal points away from its interior.
            const Point3 outward = ((m.verts[b] - m.verts[a]) ^ n).Normalize();
            // A zero-length edge between distinct vertices has no direction either.
            if (outward == Point3::Origin) continue;
            dir[a] += outward;
            dir[b] += outward;
            bump(outs[a]);
            bump(ins[b]);
            low = std::min({low, a, b});
            high = std::max({high, a, b});
        }
    }

    std::optional<mesh_topology::SelectedFacesByVertex> around;
    for (std::size_t v = low; v <= high && v < numVerts; ++v) {
        if (ins[v] == 0 && outs[v] == 0) continue;  // inside the region, or not in it
        const Point3 sum = dir[v];
        if (ins[v] != 1 || outs[v] != 1) {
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
            bisector = EdgeInto(m, *around, static_cast<DWORD>(v));
        }
        dir[v] = bisector * kMaxMiterLength;
    }
    return outlineDir.get();
}
