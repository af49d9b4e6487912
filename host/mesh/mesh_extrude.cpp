// Face extrusion and bevel of MeshDelta: the selected faces become caps on copies of their
// vertices, joined to the faces' old boundary by side quads; the bevel then moves vertices
// along per-vertex directions.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <vector>

#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_topology.h"

namespace {

constexpr DWORD kNoVertex = std::numeric_limits<DWORD>::max();

}  // namespace

void MeshDelta::ExtrudeFaces(Mesh& m, const BitArray& faces, void* /*edgeList*/) {
    // The boundary of the set: kept by the mesh when an earlier extrusion made these faces its
    // caps, else found now.
    caps = mesh_topology::SetBoundary(m, mesh_topology::SetFaces(m, faces));
    // (SetFaces' list is a temporary: the boundary keeps its own copy of it.)
    const std::vector<int>& capFaces = caps->faces;
    const std::vector<unsigned char>& boundary = caps->edges;
    const std::size_t numVerts = m.verts.size();

    // One copy per vertex that a face of the set uses, in vertex order, at the same position.
    fRemapVerts.assign(numVerts, kNoVertex);
    int copies = 0;
    // The span of the vertices the set uses: the only ones the copying visits.
    DWORD low = static_cast<DWORD>(numVerts), high = 0;
    for (int f : capFaces) {
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) {
            copies += fRemapVerts[v] == kNoVertex;
            fRemapVerts[v] = 0;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    DWORD next = static_cast<DWORD>(inVNum + vClone.Count());
    const int firstCopy = vClone.Count();
    vClone.SetCount(firstCopy + copies);
    Point3* copy = vClone.data() + firstCopy;
    for (std::size_t v = low; v <= high && v < numVerts; ++v) {
        if (fRemapVerts[v] == kNoVertex) continue;
        *copy++ = m.verts[v];
        fRemapVerts[v] = next++;
    }

    std::size_t sides = 0;
    for (unsigned char edges : boundary) sides += static_cast<std::size_t>(std::popcount(edges));

    bool anyMap = false;
    for (int c = 0; c < m.getNumMaps(); ++c) anyMap = anyMap || m.mapSupport(c);
    std::size_t created = fCreate.size();
    fCreate.resize(created + 2 * sides);
    if (anyMap) mapSources.reserve(mapSources.size() + 2 * sides);
    for (std::size_t k = 0; k < capFaces.size(); ++k) {
        const unsigned edges = boundary[k];
        if (edges == 0) continue;
        const int f = capFaces[k];
        const Face& cap = m.faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 3; ++i) {
            if (!(edges & (1u << i))) continue;
            const int j = (i + 1) % 3;
            const DWORD a = cap.v[i];
            const DWORD b = cap.v[j];
            // The quad (a, b, b', a') runs along the cap's edge a -> b and back over the copies,
            // so that it faces away from the cap's interior and meets the cap's edge b' -> a'
            // the other way. Its two triangles split it along a - b', as FCreateQuad does, and
            // take the cap's smoothing group and material id.
            Face& lower = fCreate[created];
            lower.setVerts(a, b, fRemapVerts[b]);
            lower.setEdgeVisFlags(1, 1, 0);
            Face& upper = fCreate[created + 1];
            upper.setVerts(a, fRemapVerts[b], fRemapVerts[a]);
            upper.setEdgeVisFlags(0, 1, 1);
            for (Face* side : {&lower, &upper}) {
                side->setSmGroup(cap.getSmGroup());
                side->setMatID(cap.getMatID());
            }
            // Cap corners under the triangles' corners: (i, j, j) and (i, j, i).
            if (anyMap) {
                const int side = static_cast<int>(created);
                mapSources.push_back({side, f, {i, j, j}});
                mapSources.push_back({side + 1, f, {i, j, i}});
            }
            created += 2;
        }
    }
}

void MeshDelta::Bevel(Mesh& /*m*/, const BitArray& verts, float outline, Tab<Point3>* odir,
                      float height, Tab<Point3>* hdir) {
    const int count = std::min(verts.GetSize(), outVNum());
    const int heights = hdir ? hdir->Count() : 0;
    const int outlines = odir ? odir->Count() : 0;
    const Point3* heightDirs = hdir ? hdir->data() : nullptr;
    const Point3* outlineDirs = odir ? odir->data() : nullptr;
    // The moves are appended here rather than through Move, one call per vertex being most of
    // the cost of a bevel of every cap vertex.
    vMove.reserve(vMove.size() + static_cast<std::size_t>(verts.NumberSet()));
    verts.ForEachSet(count, [&](int v) {
        Point3 offset = Point3::Origin;
        if (v < heights) offset += heightDirs[v] * height;
        if (v < outlines) offset += outlineDirs[v] * outline;
        vMove.emplace_back(v, offset);
    });
}
