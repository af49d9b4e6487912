// Internal to the mesh operations: the faces of a set and which of them meet at each vertex,
// for the extrusion and the outline directions that both work on the boundary of a set of
// faces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"

namespace mesh_topology {

// The faces whose bits are set, in index order (bits beyond the mesh's faces ignored): one
// scan of the set, so that the loops after it visit only these faces.
inline std::vector<int> SetFaces(const Mesh& m, const BitArray& faces) {
    const int numFaces = std::min(m.getNumFaces(), faces.GetSize());
    std::vector<int> set;
    set.reserve(static_cast<std::size_t>(faces.NumberSet()));
    for (int f = 0; f < numFaces; ++f) {
        if (faces[f]) set.push_back(f);
    }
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

}  // namespace mesh_topology
