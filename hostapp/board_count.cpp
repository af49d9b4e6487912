#include "hostapp/board_count.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace hostapp {

int CountBoards(const Mesh& mesh) {
    // Vertices joined by the faces' edges, whatever the ids; a piece is then a (joined set,
    // material id) pair.
    std::vector<DWORD> parent(mesh.verts.size());
    std::iota(parent.begin(), parent.end(), DWORD{0});
    auto root = [&](DWORD v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    const DWORD numVerts = static_cast<DWORD>(parent.size());
    auto valid = [&](const Face& f) {
        return f.v[0] < numVerts && f.v[1] < numVerts && f.v[2] < numVerts;
    };
    for (const Face& f : mesh.faces) {
        if (!valid(f)) continue;  // a dangling corner joins nothing
        const DWORD r = root(f.v[0]);
        parent[root(f.v[1])] = r;
        parent[root(f.v[2])] = root(f.v[0]);
    }
    // One key per run of faces with the same piece, which is how a board's faces lie.
    std::vector<std::uint64_t> pieces;
    std::uint64_t last = ~std::uint64_t{0};
    for (const Face& f : mesh.faces) {
        if (!valid(f)) continue;
        const std::uint64_t key = (std::uint64_t{root(f.v[0])} << 16) | f.getMatID();
        if (key == last) continue;
        pieces.push_back(key);
        last = key;
    }
    std::sort(pieces.begin(), pieces.end());
    return static_cast<int>(std::unique(pieces.begin(), pieces.end()) - pieces.begin());
}

}  // namespace hostapp
