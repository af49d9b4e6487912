#include "plankset/finite_boards.h"

#include <gtest/gtest.h>

#include <limits>

namespace plankset {
namespace {

// Three boards of one triangle each (material ids 0, 1, 2), with a map channel whose map
// vertex i is (i, 10 i, 0) and whose map faces point at the faces' own vertices.
Mesh ThreeBoards() {
    Mesh m;
    m.setNumVerts(9);
    for (int i = 0; i < 9; ++i) m.verts[static_cast<std::size_t>(i)] = Point3(i, i % 3, 0);
    m.setNumFaces(3);
    for (int f = 0; f < 3; ++f) {
        const DWORD v = static_cast<DWORD>(3 * f);
        m.faces[static_cast<std::size_t>(f)].setVerts(v, v + 1, v + 2);
        m.faces[static_cast<std::size_t>(f)].setMatID(static_cast<MtlID>(f));
    }
    m.setMapSupport(2);
    m.setNumMapVerts(2, 9);
    for (int i = 0; i < 9; ++i) m.mapVerts(2)[i] = UVVert(i, 10.0f * i, 0);
    for (int f = 0; f < 3; ++f) {
        const DWORD v = static_cast<DWORD>(3 * f);
        m.mapFaces(2)[f].setTVerts(v, v + 1, v + 2);
    }
    return m;
}

TEST(LeaveOutNonFiniteBoards, DropsTheBoardWithItsMapVerticesAndKeepsTheOthersMapped) {
    Mesh m = ThreeBoards();
    const float inf = std::numeric_limits<float>::infinity();
    m.verts[4].x = inf;                    // a corner of board 1
    m.mapVerts(2)[4] = UVVert(inf, 0, 0);  // its map vertex holds no number either
    LeaveOutNonFiniteBoards(m);

    ASSERT_EQ(m.getNumFaces(), 2);
    EXPECT_EQ(m.faces[0].getMatID(), 0);
    EXPECT_EQ(m.faces[1].getMatID(), 2);
    EXPECT_EQ(m.getNumVerts(), 6);
    ASSERT_EQ(m.getNumMapVerts(2), 6);
    for (int i = 0; i < m.getNumMapVerts(2); ++i) {
        EXPECT_TRUE(std::isfinite(m.mapVerts(2)[i].x)) << i;
    }
    // Every kept corner still finds the map vertex it had: (i, 10 i) of its old vertex i, whose
    // x the vertex itself still holds.
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_LT(m.mapFaces(2)[f].t[c], 6u) << f << " " << c;
            const Point3 p = m.verts[m.faces[static_cast<std::size_t>(f)].v[c]];
            const UVVert uv = m.mapVerts(2)[m.mapFaces(2)[f].t[c]];
            EXPECT_EQ(uv.x, p.x) << f << " " << c;
            EXPECT_EQ(uv.y, 10.0f * p.x) << f << " " << c;
        }
    }
}

TEST(LeaveOutNonFiniteBoards, FiniteMeshStaysExactlyAsItIs) {
    Mesh m = ThreeBoards();
    m.setNumMapVerts(2, 10, true);  // an unused map vertex, not the function's business
    LeaveOutNonFiniteBoards(m);
    EXPECT_EQ(m.getNumFaces(), 3);
    EXPECT_EQ(m.getNumVerts(), 9);
    EXPECT_EQ(m.getNumMapVerts(2), 10);
}

}  // namespace
}  // namespace plankset
