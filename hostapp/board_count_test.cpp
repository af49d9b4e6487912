#include "hostapp/board_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace hostapp {
namespace {

struct Tri {
    DWORD a, b, c;
    MtlID id;
};

Mesh MakeFloor(int numVerts, const std::vector<Tri>& tris) {
    Mesh mesh;
    mesh.setNumVerts(numVerts);
    mesh.setNumFaces(static_cast<int>(tris.size()));
    for (std::size_t f = 0; f < tris.size(); ++f) {
        mesh.faces[f].setVerts(tris[f].a, tris[f].b, tris[f].c);
        mesh.faces[f].setMatID(tris[f].id);
    }
    return mesh;
}

TEST(CountBoards, PiecesOfOneIdJoinedByVertices) {
    struct Case {
        const char* name;
        int numVerts;
        std::vector<Tri> tris;
        int boards;
    };
    const std::vector<Case> cases = {
        {"no faces", 0, {}, 0},
        {"one board of two triangles", 4, {{0, 1, 2, 5}, {0, 2, 3, 5}}, 1},
        {"two boards, two ids", 8, {{0, 1, 2, 0}, {0, 2, 3, 0}, {4, 5, 6, 1}, {4, 6, 7, 1}}, 2},
        // Beyond 65536 boards board k and board k + 65536 carry the same id.
        {"two boards apart sharing an id", 6, {{0, 1, 2, 9}, {3, 4, 5, 9}}, 2},
        // Welded: two boards meet at a vertex but keep their own ids.
        {"two welded boards", 5, {{0, 1, 2, 3}, {2, 3, 4, 4}}, 2},
        // Welded boards whose faces come in no order of their ids: each id counts once.
        {"three welded boards, faces mixed",
         7,
         {{0, 1, 2, 3}, {2, 3, 4, 4}, {0, 2, 1, 3}, {4, 5, 6, 5}, {2, 4, 3, 4}, {1, 2, 0, 3}},
         3},
        // The base's outline cut one board into two pieces.
        {"a board cut in two", 6, {{0, 1, 2, 7}, {3, 4, 5, 7}, {0, 2, 1, 8}}, 3},
        // A corner beyond the vertices joins nothing and is not counted.
        {"a dangling corner", 3, {{0, 1, 2, 1}, {0, 1, 99, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountBoards(MakeFloor(c.numVerts, c.tris)), c.boards);
    }
}

// More boards than ids: 70000 separate one-triangle boards with ids wrapping at 65536.
TEST(CountBoards, CountsBeyondTheMaterialIds) {
    constexpr int kBoards = 70000;
    std::vector<Tri> tris;
    for (int b = 0; b < kBoards; ++b) {
        const DWORD v = static_cast<DWORD>(3 * b);
        tris.push_back({v, v + 1, v + 2, static_cast<MtlID>(b)});
    }
    EXPECT_EQ(CountBoards(MakeFloor(3 * kBoards, tris)), kBoards);
}

// A large floor whose faces come in no order, so that the faces of a piece are not met in
// one run: 300000 two-triangle boards, ids wrapping at 65536; every 7th board takes the
// id of the board before and shares a corner with it (one piece of the two), every 10th
// otherwise shares a corner with the board before but keeps its own id (two pieces).
TEST(CountBoards, ManyBoardsWithTheirFacesShuffled) {
    constexpr int kBoards = 300000;
    std::vector<Tri> tris;
    int merged = 0;
    for (int b = 0; b < kBoards; ++b) {
        auto v = static_cast<DWORD>(4 * b);
        auto id = static_cast<MtlID>(b);
        DWORD first = v;
        if (b > 0 && b % 7 == 0) {
            id = static_cast<MtlID>(b - 1);
            first = v - 1;  // the last corner of the board before
            ++merged;
        } else if (b > 0 && b % 10 == 0) {
            first = v - 1;
        }
        tris.push_back({first, v + 1, v + 2, id});
        tris.push_back({first, v + 2, v + 3, id});
    }
    std::mt19937 rng(7u);
    std::shuffle(tris.begin(), tris.end(), rng);
    EXPECT_EQ(CountBoards(MakeFloor(4 * kBoards, tris)), kBoards - merged);
}

}  // namespace
}  // namespace hostapp
