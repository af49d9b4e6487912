// Internal to the mesh operations: the faces of a set and which of them meet at each vertex,
// for the extrusion and the outline directions that both work on the boundary of a set of
// faces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"

namespace mesh_topology {

// The faces whose bits are set, in index order (bits beyond the mesh's faces ignored): one
// scan of the set, so that the loops after it visit only these faces.
inline std::vector<int> SetFaces(const Mesh& m, const BitArray& faces) {
    std::vector<int> set;
    set.reserve(static_cast<std::size_t>(faces.NumberSet()));
    faces.ForEachSet(m.getNumFaces(), [&set](int f) { set.push_back(f); });
    return set;
}

// The faces of a set grouped by the vertices they use, built in two linear passes so that the
// faces around a vertex are one contiguous run.
class SelectedFacesByVertex {
  public:
    SelectedFacesByVertex(const Mesh& m, std::span<const int> faces)
        : start(m.verts.size() + 1, 0) {
        for (int f : faces) {
            for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) ++start[v];
        }
        // start[v] becomes the end of v's run; filling each run from its end brings it back to
        // the run's beginning.
        for (std::size_t v = 1; v + 1 < start.size(); ++v) start[v] += start[v - 1];
        const int total = start.size() > 1 ? start[start.size() - 2] : 0;
        start.back() = total;
        list.resize(static_cast<std::size_t>(total));
        for (auto f = faces.rbegin(); f != faces.rend(); ++f) {
            for (DWORD v : m.faces[static_cast<std::size_t>(*f)].v) {
                list[static_cast<std::size_t>(--start[v])] = *f;
            }
        }
    }

    // The faces of the set that use v.
    std::span<const int> FacesAround(DWORD v) const {
        return {list.data() + start[v], list.data() + start[v + 1]};
    }

    // True when a face of the set other than f uses both a and b, in either order: the edge
    // a-b of f then lies inside the set rather than on its boundary.
    bool EdgeShared(const Mesh& m, int f, DWORD a, DWORD b) const {
        for (int k = start[a]; k < start[a + 1]; ++k) {
            const int g = list[static_cast<std::size_t>(k)];
            if (g == f) continue;
            const Face& face = m.faces[static_cast<std::size_t>(g)];
            if (face.v[0] == b || face.v[1] == b || face.v[2] == b) return true;
        }
        return false;
    }

  private:
    // The faces around vertex v are list[start[v]] .. list[start[v + 1] - 1].
    std::vector<int> start;
    std::vector<int> list;
};

// The boundary of a set of faces: which edges of each face of the set no other face of the
// set uses. A mesh keeps the one its last extrusion found while its faces do not change
// (Mesh::KeepSetBoundary), so that the outline directions of the caps and a second extrusion
// of them need no second walk over the faces around each vertex.
struct FaceSetBoundary {
    // The faces of the set, in index order.
    std::vector<int> faces;
    // For faces[k], bit i (0..2) set when the edge from corner i to corner (i + 1) % 3 is on
    // the boundary: no other face of the set uses both its ends, and the ends differ (a
    // collapsed edge encloses nothing).
    std::vector<unsigned char> edges;
};

// Bit i set when corner i of f is a vertex that g uses.
inline unsigned CornersUsedBy(const Face& f, const Face& g) {
    unsigned bits = 0;
    for (int i = 0; i < 3; ++i) {
        const DWORD v = f.v[i];
        bits |= static_cast<unsigned>((v == g.v[0]) | (v == g.v[1]) | (v == g.v[2])) << i;
    }
    return bits;
}

// The edges (bit i: corner i to corner (i + 1) % 3) both of whose corners are set.
inline unsigned EdgesOfCorners(unsigned corners) {
    return corners & ((corners >> 1) | (corners << 2)) & 7u;
}

// FaceSetBoundary::edges of faces[begin, end), a run of the set that shares no vertex with the
// rest of it, by comparing each face with the run's other faces.
inline void RunBoundaryEdges(const Mesh& m, std::span<const int> faces, std::size_t begin,
                             std::size_t end, unsigned char* edges) {
    const Face* all = m.faces.data();
    for (std::size_t k = begin; k < end; ++k) {
        const int f = faces[k];
        const Face& face = all[f];
        // Edges whose ends differ: a collapsed edge encloses nothing.
        unsigned bits = static_cast<unsigned>(face.v[0] != face.v[1]) |
                        static_cast<unsigned>(face.v[1] != face.v[2]) << 1 |
                        static_cast<unsigned>(face.v[2] != face.v[0]) << 2;
        for (std::size_t j = begin; j < end; ++j) {
            if (faces[j] == f) continue;
            bits &= ~EdgesOfCorners(CornersUsedBy(face, all[faces[j]]));
        }
        edges[k] = static_cast<unsigned char>(bits);
    }
}

// FaceSetBoundary::edges when the set falls into short runs of faces, in the set's order, that
// share no vertex with one another: the faces before a run use only vertices below all those
// that the faces from the run on use. Such is a floor's set of boards (each board's few faces
// in a row, on vertices of its own), and then no face needs the faces around each vertex.
// False, with edges left unfinished, when a run is longer than a few faces.
inline bool BoundaryEdgesOfShortRuns(const Mesh& m, std::span<const int> faces,
                                     unsigned char* edges) {
    constexpr std::size_t kLongestRun = 8;
    const std::size_t n = faces.size();
    const Face* all = m.faces.data();
    // The least vertex of the faces from k on.
    std::vector<DWORD> leastFrom(n + 1);
    leastFrom[n] = std::numeric_limits<DWORD>::max();
    for (std::size_t k = n; k-- > 0;) {
        const Face& face = all[faces[k]];
        leastFrom[k] = std::min({leastFrom[k + 1], face.v[0], face.v[1], face.v[2]});
    }
    DWORD greatest = 0;  // of the faces up to k
    std::size_t begin = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Face& face = all[faces[k]];
        greatest = std::max({greatest, face.v[0], face.v[1], face.v[2]});
        if (greatest >= leastFrom[k + 1]) {
            if (k + 1 - begin >= kLongestRun) return false;
            continue;
        }
        RunBoundaryEdges(m, faces, begin, k + 1, edges);
        begin = k + 1;
    }
    return begin == n;
}

// The boundary edges of the set's faces, as FaceSetBoundary::edges.
inline std::vector<unsigned char> BoundaryEdges(const Mesh& m, std::span<const int> faces) {
    std::vector<unsigned char> edges(faces.size(), 0);
    if (BoundaryEdgesOfShortRuns(m, faces, edges.data())) return edges;
    const SelectedFacesByVertex around(m, faces);
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const int f = faces[k];
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        unsigned bits = 0;
        for (int i = 0; i < 3; ++i) {
            const DWORD a = face.v[i];
            const DWORD b = face.v[(i + 1) % 3];
            if (a == b || around.EdgeShared(m, f, a, b)) continue;
            bits |= 1u << i;
        }
        edges[k] = static_cast<unsigned char>(bits);
    }
    return edges;
}

// The boundary of the set that m keeps when it is this set, else a new one, which m then
// keeps.
inline std::shared_ptr<const FaceSetBoundary> SetBoundary(Mesh& m, std::span<const int> faces) {
    if (const auto& kept = m.KeptSetBoundary();
        kept && std::equal(kept->faces.begin(), kept->faces.end(), faces.begin(), faces.end())) {
        return kept;
    }
    auto boundary = std::make_shared<FaceSetBoundary>();
    boundary->edges = BoundaryEdges(m, faces);
    boundary->faces.assign(faces.begin(), faces.end());
    m.KeepSetBoundary(boundary);
    return boundary;
}

}  // namespace mesh_topology
