// Boards with a vertex that is not finite are left out whole; a mesh whose vertices are all
// finite is left exactly as it is.
#include "plankset/finite_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace plankset {
namespace {

// Three boards of two triangles each over their own four vertices, board i with material id i,
// and map channel 1 with one map face per face.
Mesh ThreeBoards() {
    Mesh m;
    for (int b = 0; b < 3; ++b) {
        const float x = static_cast<float>(b) * 10.0f;
        for (Point3 p :
             {Point3(x, 0, 0), Point3(x + 8, 0, 0), Point3(x + 8, 2, 0), Point3(x, 2, 0)}) {
            m.verts.push_back(p);
        }
        const DWORD v = static_cast<DWORD>(4 * b);
        for (DWORD second : {v + 1, v + 2}) {
            Face f;
            f.setVerts(v, second, second + 1);
            f.setMatID(static_cast<MtlID>(b));
            m.faces.push_back(f);
        }
    }
    m.setNumVerts(static_cast<int>(m.verts.size()), 1);
    m.setNumFaces(static_cast<int>(m.faces.size()), 1);
    m.setNumMaps(2);
    m.setMapSupport(1, true);
    m.setNumMapVerts(1, m.getNumVerts());
    m.setNumMapFaces(1, m.getNumFaces());
    for (int f = 0; f < m.getNumFaces(); ++f) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        m.mapFaces(1)[f].setTVerts(face.v[0], face.v[1], face.v[2]);
    }
    return m;
}

bool SameVerts(const Mesh& a, const Mesh& b) {
    return a.verts.size() == b.verts.size() &&
           std::memcmp(a.verts.data(), b.verts.data(), a.verts.size() * sizeof(Point3)) == 0;
}

TEST(LeaveOutNonFiniteBoards, AllFiniteLeavesTheMeshAsItIs) {
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    Mesh m = ThreeBoards();
    // The largest and the least floats are finite.
    m.verts[1] = Point3(big, -big, tiny);
    m.verts[6] = Point3(-tiny, big, -big);
    const Mesh before = m;
    LeaveOutNonFiniteBoards(m);
    EXPECT_TRUE(SameVerts(m, before));
    EXPECT_EQ(m.getNumFaces(), before.getNumFaces());
    EXPECT_EQ(m.Map(1).tf.size(), before.Map(1).tf.size());
}

// Whichever coordinate of whichever vertex is infinite or no number, that board goes, with its
// map faces and its vertices, and the others stay.
TEST(LeaveOutNonFiniteBoards, ABoardWithAVertexNotFiniteGoesWhole) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan}) {
        for (int coordinate = 0; coordinate < 3; ++coordinate) {
            SCOPED_TRACE(testing::Message() << bad << " in coordinate " << coordinate);
            Mesh m = ThreeBoards();
            // Vertex 6 belongs to board 1.
            m.verts[6][coordinate] = bad;
            LeaveOutNonFiniteBoards(m);
            ASSERT_EQ(m.getNumFaces(), 4);
            EXPECT_EQ(m.faces[0].getMatID(), 0);
            EXPECT_EQ(m.faces[3].getMatID(), 2);
            EXPECT_EQ(m.getNumVerts(), 8);
            EXPECT_EQ(m.Map(1).tf.size(), 4u);
            for (const Point3& p : m.verts) EXPECT_TRUE(Finite(p));
        }
    }
}

// A vertex that no face uses belongs to no board: nothing is left out for it.
TEST(LeaveOutNonFiniteBoards, AnUnusedVertexLeavesOutNothing) {
    Mesh m = ThreeBoards();
    m.verts.push_back(Point3(std::numeric_limits<float>::infinity(), 0, 0));
    m.setNumVerts(static_cast<int>(m.verts.size()), 1);
    LeaveOutNonFiniteBoards(m);
    EXPECT_EQ(m.getNumFaces(), 6);
}

}  // namespace
}  // namespace plankset
