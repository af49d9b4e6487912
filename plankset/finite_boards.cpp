#include "plankset/finite_boards.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plankset {

namespace {

// Material ids are 16 bits.
constexpr std::size_t kMaterialIds = 1u << 16;
// The exponent field of a single-precision float.
constexpr std::uint32_t kExponentBits = 0x7F800000u;
constexpr std::uint32_t kExponentLsb = 0x00800000u;
constexpr std::uint32_t kSignBit = 0x80000000u;

// Drops the map vertices that no map face uses any more (those of the boards left out, which
// may hold no number), keeping the others in order.
void DropUnusedMapVerts(MeshMap& map) {
    constexpr DWORD kUnused = ~DWORD{0};
    std::vector<DWORD> newIndex(map.tv.size(), kUnused);
    for (const TVFace& tf : map.tf) {
        for (DWORD t : tf.t) {
            if (t < newIndex.size()) newIndex[t] = 0;
        }
    }
    DWORD next = 0;
    for (std::size_t i = 0; i < map.tv.size(); ++i) {
        if (newIndex[i] == kUnused) continue;
        newIndex[i] = next;
        map.tv[next++] = map.tv[i];
    }
    map.tv.resize(next);
    for (TVFace& tf : map.tf) {
        for (DWORD& t : tf.t) {
            if (t < newIndex.size()) t = newIndex[t];
        }
    }
}

// Whether every coordinate of the points is finite. The usual case costs one pass over the
// points and nothing else: a float is infinite or no number exactly when its exponent bits are
// all set, and adding the exponent's lowest bit to the exponent bits alone carries into the
// sign bit exactly then. Four points (twelve words) are read at a time as three vectors of four
// words; the rest word by word.
bool AllFinite(const Point3* points, std::size_t count) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Point3) == 3 * sizeof(std::uint32_t));
    const auto* bytes = reinterpret_cast<const unsigned char*>(points);
    Words carried = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Words a, b, c;
        std::memcpy(&a, bytes + 12 * i, 16);
        std::memcpy(&b, bytes + 12 * i + 16, 16);
        std::memcpy(&c, bytes + 12 * i + 32, 16);
        carried |= (a & kExponentBits) + kExponentLsb;
        carried |= (b & kExponentBits) + kExponentLsb;
        carried |= (c & kExponentBits) + kExponentLsb;
    }
    std::uint32_t rest = carried[0] | carried[1] | carried[2] | carried[3];
    for (std::size_t k = 3 * i; k < 3 * count; ++k) {
        std::uint32_t w;
        std::memcpy(&w, bytes + 4 * k, 4);
        rest |= (w & kExponentBits) + kExponentLsb;
    }
    return (rest & kSignBit) == 0;
}

}  // namespace

void LeaveOutNonFiniteBoards(Mesh& mesh) {
    if (AllFinite(mesh.verts.data(), mesh.verts.size())) return;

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
    for (MeshMap* map : channels) {
        map->tf.resize(kept.size());
        DropUnusedMapVerts(*map);
    }
    mesh.faceSel = newFaceSel;
    mesh.edgeSel = newEdgeSel;
    mesh.InvalidateGeomCache();
    mesh.InvalidateTopologyCache();
    mesh.DeleteIsoVerts();
}

}  // namespace plankset
