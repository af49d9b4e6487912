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
            Face f{};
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

// The vertices are checked four at a time, then the rest one by one: a coordinate that is not
// finite is found wherever it stands, and the largest float is finite wherever it stands.
TEST(LeaveOutNonFiniteBoards, FoundAtEveryPlaceOfTheScan) {
    // Vertex 0 is used by no face; the boards' 280 vertices follow it, so that the scan by
    // fours leaves a rest.
    constexpr int kBoards = 70;
    Mesh base;
    base.verts.push_back(Point3(1, 1, 1));
    for (int b = 0; b < kBoards; ++b) {
        const float x = static_cast<float>(b) * 10.0f;
        for (Point3 p :
             {Point3(x, 0, 0), Point3(x + 8, 0, 0), Point3(x + 8, 2, 0), Point3(x, 2, 0)}) {
            base.verts.push_back(p);
        }
        const DWORD v = static_cast<DWORD>(4 * b + 1);
        for (DWORD second : {v + 1, v + 2}) {
            Face f{};
            f.setVerts(v, second, second + 1);
            f.setMatID(static_cast<MtlID>(b));
            base.faces.push_back(f);
        }
    }
    const float largest = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int vertex : {1, 3, 4, 130, 276, 279, 280}) {
        for (int coordinate = 0; coordinate < 3; ++coordinate) {
            SCOPED_TRACE(testing::Message()
                         << "vertex " << vertex << ", coordinate " << coordinate);
            Mesh finite = base;
            finite.verts[static_cast<std::size_t>(vertex)][coordinate] = -largest;
            LeaveOutNonFiniteBoards(finite);
            EXPECT_EQ(finite.getNumFaces(), 2 * kBoards);
            for (float bad : {inf, -nan}) {
                Mesh m = base;
                m.verts[static_cast<std::size_t>(vertex)][coordinate] = bad;
                LeaveOutNonFiniteBoards(m);
                ASSERT_EQ(m.getNumFaces(), 2 * (kBoards - 1));
                ASSERT_EQ(m.getNumVerts(), 4 * (kBoards - 1));
                for (const Face& f : m.faces) EXPECT_NE(f.getMatID(), (vertex - 1) / 4);
            }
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

// Three boards of one triangle each (material ids 0, 1, 2), with a map channel whose map
// vertex i is (i, 10 i, 0) and whose map faces point at the faces' own vertices.
Mesh ThreeMappedTriangles() {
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
    Mesh m = ThreeMappedTriangles();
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

TEST(LeaveOutNonFiniteBoards, FiniteMeshKeepsItsUnusedMapVertices) {
    Mesh m = ThreeMappedTriangles();
    m.setNumMapVerts(2, 10, true);  // an unused map vertex, not the function's business
    LeaveOutNonFiniteBoards(m);
    EXPECT_EQ(m.getNumFaces(), 3);
    EXPECT_EQ(m.getNumVerts(), 9);
    EXPECT_EQ(m.getNumMapVerts(2), 10);
}

}  // namespace
}  // namespace plankset
