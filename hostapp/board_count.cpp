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
    // A piece is counted when its first face is met: a joined set's first id in firstId, any
    // further id of the same set (boards that a weld joins) in others, counted once each at the
    // end. Welded floors are rare and short of such faces, so others stays small.
    constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::vector<std::uint32_t> firstId(parent.size(), kNone);
    std::vector<std::uint64_t> others;
    std::size_t pieces = 0;
    std::uint64_t last = ~std::uint64_t{0};
    for (const Face& f : mesh.faces) {
        if (!valid(f)) continue;
        const DWORD r = root(f.v[0]);
        const std::uint32_t id = f.getMatID();
        if (firstId[r] == kNone) {
            firstId[r] = id;
            ++pieces;
        } else if (firstId[r] != id) {
            // One key per run of faces of the same piece, which is how a board's faces lie.
            const std::uint64_t key = (std::uint64_t{r} << 16) | id;
            if (key != last) others.push_back(key);
            last = key;
        }
    }
    std::sort(others.begin(), others.end());
    pieces += static_cast<std::size_t>(std::unique(others.begin(), others.end()) - others.begin());
    return static_cast<int>(pieces);
}

}  // namespace hostapp
