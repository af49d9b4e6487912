#include "plankset/finite_boards.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plankset {

namespace {

// Material ids are 16 bits.
constexpr std::size_t kMaterialIds = 1u << 16;
// The exponent field of a single-precision float.
constexpr std::uint32_t kExponentBits = 0x7F800000u;

}  // namespace

void LeaveOutNonFiniteBoards(Mesh& mesh) {
    // The usual case, every vertex finite, costs one pass over the vertices and nothing else:
    // a float is infinite or no number exactly when its exponent bits are all set.
    std::uint32_t largest = 0;
    for (const Point3& p : mesh.verts) {
        const std::uint32_t x = std::bit_cast<std::uint32_t>(p.x) & kExponentBits;
        const std::uint32_t y = std::bit_cast<std::uint32_t>(p.y) & kExponentBits;
        const std::uint32_t z = std::bit_cast<std::uint32_t>(p.z) & kExponentBits;
        largest = std::max(largest, std::max(x, std::max(y, z)));
    }
    if (largest != kExponentBits) return;

    std::vector<char> leftOut(kMaterialIds, 0);
    bool any = false;
    for (const Face& face : mesh.faces) {
        for (DWORD v : face.v) {
            if (v < mesh.verts.size() && !Finite(mesh.verts[v])) {
                leftOut[face.getMatID()] = 1;
                any = true;
            }
        }
    }
    if (!any) return;

    // Compact the faces in order, and with them the map faces of every channel that has one
    // per face and the face and edge selections.
    const std::size_t numFaces = mesh.faces.size();
    std::vector<MeshMap*> channels;
    for (int mp = 0; mp < mesh.getNumMaps(); ++mp) {
        MeshMap& map = mesh.Map(mp);
        if (map.supported && map.tf.size() == numFaces) channels.push_back(&map);
    }
    const BitArray faceSel = mesh.faceSel;
    const BitArray edgeSel = mesh.edgeSel;
    std::vector<std::size_t> kept;
    kept.reserve(numFaces);
    for (std::size_t f = 0; f < numFaces; ++f) {
        if (!leftOut[mesh.faces[f].getMatID()]) kept.push_back(f);
    }
    BitArray newFaceSel(static_cast<int>(kept.size()));
    BitArray newEdgeSel(static_cast<int>(3 * kept.size()));
    for (std::size_t to = 0; to < kept.size(); ++to) {
        const std::size_t from = kept[to];
        mesh.faces[to] = mesh.faces[from];
        for (MeshMap* map : channels) map->tf[to] = map->tf[from];
        const int f = static_cast<int>(from);
        if (f < faceSel.GetSize() && faceSel[f]) newFaceSel.Set(static_cast<int>(to));
        for (int e = 0; e < 3; ++e) {
            if (3 * f + e < edgeSel.GetSize() && edgeSel[3 * f + e]) {
                newEdgeSel.Set(static_cast<int>(3 * to) + e);
            }
        }
    }
    mesh.faces.resize(kept.size());
    for (MeshMap* map : channels) map->tf.resize(kept.size());
    mesh.faceSel = newFaceSel;
    mesh.edgeSel = newEdgeSel;
    mesh.InvalidateGeomCache();
    mesh.InvalidateTopologyCache();
    mesh.DeleteIsoVerts();
}

}  // namespace plankset
