// The extrusion and bevel of MeshDelta against a plain, slow extrusion written from their
// contracts: every vertex, face, selection bit and map face must come out bit for bit the same,
// on meshes that mix shared and lone faces, collapsed edges, selections and map channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_topology.h"

namespace {

BitArray FromBools(const std::vector<bool>& bits) {
    BitArray b(static_cast<int>(bits.size()));
    for (std::size_t i = 0; i < bits.size(); ++i) b.Set(static_cast<int>(i), bits[i]);
    return b;
}

// The extrusion as its contract gives it, one face and one edge at a time.
void PlainExtrude(Mesh& m, const BitArray& set) {
    const int numFaces = m.getNumFaces();
    std::vector<int> caps;
    for (int f = 0; f < numFaces && f < set.GetSize(); ++f) {
        if (set[f]) caps.push_back(f);
    }
    // The faces of the set that use both ends of each vertex pair.
    std::map<std::pair<DWORD, DWORD>, std::set<int>> facesOnPair;
    for (int f : caps) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) facesOnPair[{face.v[i], face.v[j]}].insert(f);
        }
    }
    const int numVerts = m.getNumVerts();
    std::vector<DWORD> copyOf(static_cast<std::size_t>(numVerts), 0);
    std::vector<bool> used(static_cast<std::size_t>(numVerts), false);
    for (int f : caps) {
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) used[v] = true;
    }
    for (int v = 0; v < numVerts; ++v) {
        if (!used[static_cast<std::size_t>(v)]) continue;
        copyOf[static_cast<std::size_t>(v)] = static_cast<DWORD>(m.verts.size());
        m.verts.push_back(m.verts[static_cast<std::size_t>(v)]);
    }
    std::vector<Face> sides;
    std::vector<std::vector<TVFace>> sideMaps(static_cast<std::size_t>(m.getNumMaps()));
    for (int f : caps) {
        const Face cap = m.faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const DWORD a = cap.v[i], b = cap.v[j];
            if (a == b || facesOnPair[{a, b}].size() > 1) continue;
            Face lower{}, upper{};
            lower.setVerts(a, b, copyOf[b]);
            lower.setEdgeVisFlags(1, 1, 0);
            upper.setVerts(a, copyOf[b], copyOf[a]);
            upper.setEdgeVisFlags(0, 1, 1);
            for (Face* side : {&lower, &upper}) {
                side->setSmGroup(cap.getSmGroup());
                side->setMatID(cap.getMatID());
                sides.push_back(*side);
            }
            for (int c = 0; c < m.getNumMaps(); ++c) {
                if (!m.mapSupport(c)) continue;
                const TVFace& t = m.Map(c).tf[static_cast<std::size_t>(f)];
                TVFace lo{}, up{};
                lo.setTVerts(t.t[i], t.t[j], t.t[j]);
                up.setTVerts(t.t[i], t.t[j], t.t[i]);
                sideMaps[static_cast<std::size_t>(c)].push_back(lo);
                sideMaps[static_cast<std::size_t>(c)].push_back(up);
            }
        }
    }
    for (int f : caps) {
        for (DWORD& v : m.faces[static_cast<std::size_t>(f)].v) v = copyOf[v];
    }
    m.faces.insert(m.faces.end(), sides.begin(), sides.end());
    for (int c = 0; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c)) continue;
        auto& tf = m.Map(c).tf;
        tf.insert(tf.end(), sideMaps[static_cast<std::size_t>(c)].begin(),
                  sideMaps[static_cast<std::size_t>(c)].end());
    }
    m.vertSel.SetSize(m.getNumVerts(), 1);
    m.faceSel.SetSize(m.getNumFaces(), 1);
    m.edgeSel.SetSize(3 * m.getNumFaces(), 1);
    for (int f : caps) m.faceSel.Set(f);
}

// The bevel as its contract gives it.
void PlainBevel(Mesh& m, const BitArray& set, float outline, const Tab<Point3>* odir, float height,
                const Tab<Point3>* hdir) {
    for (int v = 0; v < m.getNumVerts() && v < set.GetSize(); ++v) {
        if (!set[v]) continue;
        Point3 offset = Point3::Origin;
        if (hdir && v < hdir->Count()) offset += (*hdir)[v] * height;
        if (odir && v < odir->Count()) offset += (*odir)[v] * outline;
        m.verts[static_cast<std::size_t>(v)] += offset;
    }
}

void ExpectSameMesh(const Mesh& got, const Mesh& want) {
    ASSERT_EQ(got.verts.size(), want.verts.size());
    EXPECT_EQ(std::memcmp(got.verts.data(), want.verts.data(), want.verts.size() * sizeof(Point3)),
              0);
    ASSERT_EQ(got.faces.size(), want.faces.size());
    for (std::size_t f = 0; f < want.faces.size(); ++f) {
        SCOPED_TRACE(f);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got.faces[f].v[k], want.faces[f].v[k]);
        EXPECT_EQ(got.faces[f].smGroup, want.faces[f].smGroup);
        EXPECT_EQ(got.faces[f].flags, want.faces[f].flags);
    }
    EXPECT_TRUE(got.vertSel == want.vertSel);
    EXPECT_TRUE(got.faceSel == want.faceSel);
    EXPECT_TRUE(got.edgeSel == want.edgeSel);
    ASSERT_EQ(got.getNumMaps(), want.getNumMaps());
    for (int c = 0; c < want.getNumMaps(); ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(got.mapSupport(c), want.mapSupport(c));
        const auto& g = got.Map(c).tf;
        const auto& w = want.Map(c).tf;
        ASSERT_EQ(g.size(), w.size());
        for (std::size_t f = 0; f < w.size(); ++f) {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(g[f].t[k], w[f].t[k]) << "map face " << f;
        }
    }
}

// Random smoothing groups, material ids and edge flags on every face; selections sized to the
// mesh, with random vertices selected.
void RandomAttributes(Mesh& m, std::mt19937& rng, std::uniform_int_distribution<int>& small) {
    for (Face& f : m.faces) {
        f.setSmGroup(static_cast<DWORD>(small(rng)));
        f.setMatID(static_cast<MtlID>(small(rng) * 9000));
        f.setEdgeVisFlags(small(rng) & 1, small(rng) & 2, small(rng) & 4);
    }
    const int nv = m.getNumVerts(), nf = m.getNumFaces();
    m.vertSel.SetSize(nv);
    m.faceSel.SetSize(nf);
    m.edgeSel.SetSize(3 * nf);
    for (int v = 0; v < nv; ++v) m.vertSel.Set(v, small(rng) < 2);
}

// A strip of quads along x (neighbours share an edge), a few lone boards, a collapsed face
// and a face whose corners run the other way; random attributes, selections and map faces.
Mesh MixedMesh(std::mt19937& rng, int strip, int lone, bool maps) {
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::uniform_int_distribution<int> small(0, 7);
    Mesh m;
    for (int k = 0; k <= strip; ++k) {
        m.verts.emplace_back(static_cast<float>(k), 0.0f, coord(rng));
        m.verts.emplace_back(static_cast<float>(k), 1.0f, coord(rng));
    }
    for (int k = 0; k < strip; ++k) {
        const DWORD a = static_cast<DWORD>(2 * k);
        m.faces.emplace_back().setVerts(a, a + 2, a + 3);
        m.faces.emplace_back().setVerts(a, a + 3, a + 1);
    }
    for (int b = 0; b < lone; ++b) {
        const DWORD a = static_cast<DWORD>(m.verts.size());
        for (int c = 0; c < 4; ++c) m.verts.emplace_back(coord(rng), coord(rng), coord(rng));
        m.faces.emplace_back().setVerts(a, a + 1, a + 2);
        m.faces.emplace_back().setVerts(a, a + 2, a + 3);
    }
    // A collapsed face (two equal corners) and a clockwise one over the strip's first vertices.
    m.faces.emplace_back().setVerts(0, 1, 1);
    m.faces.emplace_back().setVerts(0, 1, 2);
    // An unused vertex in the middle of the range.
    m.verts.emplace_back(coord(rng), coord(rng), coord(rng));
    RandomAttributes(m, rng, small);
    const int nf = m.getNumFaces();
    for (int e = 0; e < 3 * nf; ++e) m.edgeSel.Set(e, small(rng) < 3);
    if (maps) {
        m.setNumMaps(4, true);
        for (int c : {1, 3}) {
            m.setMapSupport(c);
            m.setNumMapVerts(c, 50);
            for (int f = 0; f < nf; ++f) {
                m.mapFaces(c)[f].setTVerts(static_cast<DWORD>(small(rng) * 6),
                                           static_cast<DWORD>(small(rng) * 6 + 1),
                                           static_cast<DWORD>(small(rng) * 6 + 2));
            }
        }
    }
    return m;
}

// Extrudes the set twice, like a thickness and then a chamfer (the second extrusion extrudes
// the first one's caps, as left selected), and compares each round with the plain extrusion:
// the counts and created positions before Apply, the whole mesh after.
void ExpectTwoExtrusionsAgree(Mesh& got, Mesh& want, const BitArray& set) {
    BitArray gotSet = set, wantSet = set;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MeshDelta d(got);
        d.ExtrudeFaces(got, gotSet);
        Mesh preview = want;
        PlainExtrude(preview, wantSet);
        EXPECT_EQ(d.outVNum(), preview.getNumVerts());
        EXPECT_EQ(d.outFNum(), preview.getNumFaces());
        ASSERT_EQ(d.vClone.Count(), preview.getNumVerts() - want.getNumVerts());
        for (int k = 0; k < d.vClone.Count(); ++k) {
            EXPECT_EQ(d.vClone[k], preview.verts[want.verts.size() + k]);
        }
        d.Apply(got);
        want = preview;
        ExpectSameMesh(got, want);
        gotSet = got.FaceSel();
        wantSet = want.FaceSel();
    }
}

// Boards laid out as a floor's are (each board's faces in a row, on vertices of its own, the
// boards one after the other), in shapes that take the quad writing and shapes beside it.
enum class Shape {
    kQuad,         // (a, a+1, a+2), (a, a+2, a+3): a quad of two triangles on four in a row
    kTurnedQuad,   // the same quad with the first triangle's corners turned: (a+1, a+2, a)
    kOtherSplit,   // the quad split along a+1 - a+3
    kTriangle,     // a lone triangle
    kQuadAndMore,  // a quad and a third face on its last vertex: a run of three faces
    kFan,          // a pentagon as a fan of three triangles
    kDownward,     // a quad whose second face reaches into the board before
    kSharesLast,   // a quad of two triangles on four in a row, the first the board before's last
    kSharesEdge,   // the same on the board before's last two vertices: an edge of both boards
    kHub,          // three triangles around a fourth vertex inside them
};

struct Board {
    Shape shape;
    int gapBefore;  // unused vertices before the board's own
};

Mesh BoardsMesh(std::mt19937& rng, const std::vector<Board>& boards, bool maps) {
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    std::uniform_int_distribution<int> small(0, 7);
    Mesh m;
    const auto vertex = [&]() {
        m.verts.emplace_back(coord(rng), coord(rng), coord(rng));
        return static_cast<DWORD>(m.verts.size() - 1);
    };
    const auto face = [&](DWORD a, DWORD b, DWORD c) { m.faces.emplace_back().setVerts(a, b, c); };
    for (const Board& b : boards) {
        for (int g = 0; g < b.gapBefore; ++g) vertex();
        const std::size_t shared = b.shape == Shape::kSharesLast   ? 1
                                   : b.shape == Shape::kSharesEdge ? 2
                                                                   : 0;
        const DWORD a = shared > 0 && m.verts.size() >= shared
                            ? static_cast<DWORD>(m.verts.size() - shared)
                            : vertex();
        if (shared == 2 && m.verts.size() >= 2) vertex();
        const int more = b.shape == Shape::kTriangle ? 2 : b.shape == Shape::kFan ? 4 : 3;
        for (int v = 0; v < more; ++v) vertex();
        switch (b.shape) {
            case Shape::kQuad:
            case Shape::kSharesLast:
            case Shape::kSharesEdge:
                face(a, a + 1, a + 2);
                face(a, a + 2, a + 3);
                break;
            case Shape::kTurnedQuad:
                face(a + 1, a + 2, a);
                face(a, a + 2, a + 3);
                break;
            case Shape::kOtherSplit:
                face(a, a + 1, a + 3);
                face(a + 1, a + 2, a + 3);
                break;
            case Shape::kTriangle:
                face(a, a + 1, a + 2);
                break;
            case Shape::kQuadAndMore:
                face(a, a + 1, a + 2);
                face(a, a + 2, a + 3);
                face(a + 3, a + 2, a + 1);
                break;
            case Shape::kFan:
                face(a, a + 1, a + 2);
                face(a, a + 2, a + 3);
                face(a, a + 3, a + 4);
                break;
            case Shape::kHub:
                face(a, a + 1, a + 3);
                face(a + 1, a + 2, a + 3);
                face(a + 2, a, a + 3);
                break;
            case Shape::kDownward:
                face(a, a + 1, a + 2);
                face(a, a + 2, a > 0 ? a - 1 : a + 3);
                break;
        }
    }
    RandomAttributes(m, rng, small);
    const int nf = m.getNumFaces();
    if (maps) {
        m.setNumMaps(3, true);
        m.setMapSupport(2);
        m.setNumMapVerts(2, 40);
        for (int f = 0; f < nf; ++f) {
            m.mapFaces(2)[f].setTVerts(static_cast<DWORD>(small(rng) * 5),
                                       static_cast<DWORD>(small(rng) * 5 + 1),
                                       static_cast<DWORD>(small(rng) * 5 + 2));
        }
    }
    return m;
}

// Floors of boards: the quads written eight sides at once and the copies numbered by one shift
// where the caps fill their span, and every way out of either (another shape next to the
// quads, a gap in the span, a selection with holes, a face that reaches back) taken by the
// edge by edge writing or the table of copies, all bit for bit as the plain extrusion.
TEST(ExtrudeFaces, FloorsOfBoardsAgreeWithAPlainExtrusion) {
    const std::vector<Board> quads(7, Board{Shape::kQuad, 0});
    const auto with = [&](std::size_t at, Board b) {
        std::vector<Board> boards = quads;
        boards[at] = b;
        return boards;
    };
    struct Case {
        const char* name;
        std::vector<Board> boards;
        int selectEvery;  // every how many faces are selected (1 for all)
        bool maps;
    };
    const Case cases[] = {
        {"quads", quads, 1, false},
        {"quads, a map channel", quads, 1, true},
        {"one quad", {{Shape::kQuad, 0}}, 1, true},
        {"quads after unused vertices", with(0, {Shape::kQuad, 3}), 1, false},
        {"a gap in the middle", with(3, {Shape::kQuad, 1}), 1, true},
        {"a gap before the last", with(6, {Shape::kQuad, 2}), 1, false},
        {"a turned quad", with(2, {Shape::kTurnedQuad, 0}), 1, true},
        {"a turned quad first", with(0, {Shape::kTurnedQuad, 0}), 1, false},
        {"a quad split the other way", with(4, {Shape::kOtherSplit, 0}), 1, false},
        {"a triangle first", with(0, {Shape::kTriangle, 0}), 1, true},
        {"a triangle last", with(6, {Shape::kTriangle, 0}), 1, false},
        {"a quad and a third face", with(3, {Shape::kQuadAndMore, 0}), 1, true},
        {"a fan", with(5, {Shape::kFan, 0}), 1, false},
        {"a fan with a gap", with(5, {Shape::kFan, 4}), 1, false},
        {"a face reaching back", with(4, {Shape::kDownward, 0}), 1, true},
        {"a quad on the board before's last vertex", with(3, {Shape::kSharesLast, 0}), 1, true},
        {"a quad on a quad's last vertex, last", with(6, {Shape::kSharesLast, 0}), 1, false},
        {"a quad on the board before's last edge", with(2, {Shape::kSharesEdge, 0}), 1, true},
        {"a board with a vertex inside", with(3, {Shape::kHub, 0}), 1, true},
        {"a quad on a triangle's last vertex",
         {{Shape::kQuad, 0}, {Shape::kTriangle, 0}, {Shape::kSharesLast, 0}, {Shape::kQuad, 0}},
         1,
         false},
        {"every other face", quads, 2, true},
        {"every third face", quads, 3, false},
        {"every fourth face", quads, 4, false},
        {"every other face of mixed boards",
         {{Shape::kTriangle, 0}, {Shape::kQuad, 0}, {Shape::kFan, 1}, {Shape::kQuad, 0}},
         2,
         true},
    };
    std::mt19937 rng(18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh start = BoardsMesh(rng, c.boards, c.maps);
        BitArray set(start.getNumFaces());
        for (int f = 0; f < start.getNumFaces(); f += c.selectEvery) set.Set(f);
        Mesh got = start, want = start;
        ExpectTwoExtrusionsAgree(got, want, set);
    }
}

// The boundary found for the set: the quads' edges known at a glance, a run of other faces
// compared face by face and a set whose faces reach back into earlier runs walked around each
// vertex, all giving the edges the plain definition gives.
TEST(ExtrudeFaces, BoundaryOfBoardsAgreesWithThePlainDefinition) {
    const std::vector<std::vector<Board>> floors = {
        {{Shape::kQuad, 0}, {Shape::kQuad, 0}},
        {{Shape::kQuad, 0}, {Shape::kQuadAndMore, 0}, {Shape::kQuad, 2}},
        {{Shape::kTurnedQuad, 0}, {Shape::kOtherSplit, 1}, {Shape::kFan, 0}},
        {{Shape::kQuad, 0}, {Shape::kDownward, 0}, {Shape::kQuad, 0}},
        {{Shape::kQuad, 0}, {Shape::kSharesLast, 0}, {Shape::kQuad, 0}},
        {{Shape::kQuad, 0}, {Shape::kSharesEdge, 0}, {Shape::kQuad, 0}},
    };
    // Whether the faces fall into runs on vertices of their own (else they are walked around
    // each vertex): a quad with a third face on its vertices is one run of three faces, and a
    // quad on a vertex or an edge of the board before makes one run with it.
    const bool runs[] = {true, true, true, false, true, true};
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < floors.size(); ++i) {
        SCOPED_TRACE(i);
        const Mesh m = BoardsMesh(rng, floors[i], false);
        std::vector<int> all(static_cast<std::size_t>(m.getNumFaces()));
        for (std::size_t f = 0; f < all.size(); ++f) all[f] = static_cast<int>(f);
        const std::vector<unsigned char> edges = mesh_topology::BoundaryEdges(m, all);
        ASSERT_EQ(edges.size(), all.size());
        std::vector<unsigned char> runEdges(all.size());
        mesh_topology::SetLayout layout;
        EXPECT_EQ(mesh_topology::BoundaryEdgesOfShortRuns(m, all, runEdges.data(), layout),
                  runs[i]);
        for (std::size_t f = 0; f < all.size(); ++f) {
            const Face& face = m.faces[f];
            unsigned want = 0;
            for (int e = 0; e < 3; ++e) {
                const DWORD a = face.v[e], b = face.v[(e + 1) % 3];
                bool shared = false;
                for (std::size_t g = 0; g < all.size(); ++g) {
                    const Face& other = m.faces[g];
                    const auto uses = [&](DWORD v) {
                        return other.v[0] == v || other.v[1] == v || other.v[2] == v;
                    };
                    shared |= g != f && uses(a) && uses(b);
                }
                if (a != b && !shared) want |= 1u << e;
            }
            EXPECT_EQ(edges[f], want) << "face " << f;
        }
    }
}

TEST(ExtrudeFaces, AgreesWithAPlainExtrusionBitForBit) {
    struct Case {
        const char* name;
        int strip, lone;
        bool maps;
        int selectOneIn;  // each face selected with odds 1 in this; 1 selects all
    };
    const Case cases[] = {
        {"all faces, no maps", 6, 5, false, 1},
        {"all faces, two map channels", 6, 5, true, 1},
        {"some faces, map channels", 12, 8, true, 2},
        {"few faces", 12, 8, true, 4},
        {"no face", 3, 2, true, 1000000},
        {"selection shorter than the faces", 4, 3, true, 1},
    };
    std::mt19937 rng(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh start = MixedMesh(rng, c.strip, c.lone, c.maps);
        std::uniform_int_distribution<int> pick(0, c.selectOneIn - 1);
        std::vector<bool> bits(static_cast<std::size_t>(start.getNumFaces()));
        for (std::size_t f = 0; f < bits.size(); ++f) bits[f] = pick(rng) == 0;
        if (std::string(c.name) == "selection shorter than the faces") bits.resize(5);
        const BitArray set = FromBools(bits);

        Mesh got = start, want = start;
        ExpectTwoExtrusionsAgree(got, want, set);

        // A bevel of the last caps' vertices with directions shorter than the mesh.
        BitArray capVerts(got.getNumVerts());
        for (int f = 0; f < got.getNumFaces(); ++f) {
            if (!got.FaceSel()[f]) continue;
            for (DWORD v : got.faces[static_cast<std::size_t>(f)].v) {
                capVerts.Set(static_cast<int>(v));
            }
        }
        Tab<Point3> up, out;
        up.SetCount(got.getNumVerts());
        out.SetCount(got.getNumVerts() - 3);
        std::uniform_real_distribution<float> dir(-1.0f, 1.0f);
        for (int v = 0; v < up.Count(); ++v) up[v] = Point3(dir(rng), dir(rng), 1.0f);
        for (int v = 0; v < out.Count(); ++v) out[v] = Point3(dir(rng), dir(rng), -0.0f);
        MeshDelta bevel(got);
        bevel.Bevel(got, capVerts, -0.37f, &out, 1.9f, &up);
        bevel.Apply(got);
        PlainBevel(want, capVerts, -0.37f, &out, 1.9f, &up);
        ExpectSameMesh(got, want);
    }
}

// A floor's worth of lone boards, twice extruded.
TEST(ExtrudeFaces, ManyBoardsAgreeWithAPlainExtrusion) {
    std::mt19937 rng(5);
    Mesh got = MixedMesh(rng, 0, 3000, true);
    Mesh want = got;
    for (int round = 0; round < 2; ++round) {
        BitArray set = round == 0 ? BitArray(got.getNumFaces() - 2) : got.FaceSel();
        if (round == 0) set.SetAll();
        MeshDelta d(got);
        d.ExtrudeFaces(got, set);
        d.Apply(got);
        PlainExtrude(want, set);
    }
    ExpectSameMesh(got, want);
    EXPECT_EQ(got.getNumVerts(), 3 + 3 * 4 * 3000);
}

TEST(ExtrudeFaces, FacesCreatedAroundTheExtrusionKeepTheirPlaces) {
    std::mt19937 rng(3);
    Mesh m = MixedMesh(rng, 0, 1, true);  // one board, faces 0 and 1, plus two stray faces
    const int faces = m.getNumFaces();
    m.faces[0].setMatID(11);
    m.faces[1].setMatID(11);
    m.faces[2].setMatID(22);
    m.faces[3].setMatID(33);
    BitArray board(faces);
    board.Set(0);
    board.Set(1);
    MeshDelta d(m);
    const DWORD before[4] = {0, 1, 2, 3};
    d.FCreateQuad(before, 0, 0, 2);  // takes face 2's attributes
    d.ExtrudeFaces(m, board);
    const DWORD after[4] = {3, 2, 1, 0};
    d.FCreateQuad(after, 0, 0, 3);  // takes face 3's attributes
    EXPECT_EQ(d.outFNum(), faces + 2 + 8 + 2);
    d.Apply(m);
    ASSERT_EQ(m.getNumFaces(), faces + 12);
    const int created = faces;
    EXPECT_EQ(m.faces[static_cast<std::size_t>(created)].getMatID(), 22);
    EXPECT_EQ(m.faces[static_cast<std::size_t>(created + 1)].getMatID(), 22);
    for (int s = 2; s < 10; ++s) {
        EXPECT_EQ(m.faces[static_cast<std::size_t>(created + s)].getMatID(), 11) << s;
    }
    EXPECT_EQ(m.faces[static_cast<std::size_t>(created + 10)].getMatID(), 33);
    EXPECT_EQ(m.faces[static_cast<std::size_t>(created + 11)].getVert(0), 3u);
    EXPECT_EQ(m.faces[static_cast<std::size_t>(created + 11)].getMatID(), 33);
    // Map faces: the sides copy their caps', the quads' own get map vertex 0.
    EXPECT_EQ(m.Map(1).tf[static_cast<std::size_t>(created + 2)].t[0], m.Map(1).tf[0].t[0]);
    EXPECT_EQ(m.Map(1).tf[static_cast<std::size_t>(created + 11)].t[0], 0u);
}

// The bevel's offsets, taken four floats at a time where both tables reach, against the plain
// bevel: vertex sets made of long runs, single vertices and runs across 64-bit words, direction
// tables missing, shorter or longer than the mesh, and signed zeros (0 + -0 is +0).
TEST(Bevel, AgreesWithAPlainBevelBitForBit) {
    constexpr int kVerts = 203;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-4.0f, 4.0f);
    Mesh start;
    start.setNumVerts(kVerts);
    for (Point3& p : start.verts) p = Point3(coord(rng), coord(rng), coord(rng));
    std::vector<std::pair<const char*, BitArray>> sets;
    BitArray all(kVerts), alternate(kVerts), runs(kVerts), random(kVerts), longer(kVerts + 90);
    all.SetAll();
    longer.SetAll();
    for (int v = 0; v < kVerts; ++v) {
        alternate.Set(v, v % 2);
        runs.Set(v, (v / 7) % 3 != 0 || (v >= 60 && v < 131));
        random.Set(v, rng() % 3 != 0);
    }
    sets = {{"all", all},       {"alternate", alternate},         {"runs", runs},
            {"random", random}, {"longer than the mesh", longer}, {"none", BitArray(kVerts)}};
    // A few coordinates are -0, where an offset of +0 and one of -0 give different sums.
    for (int v = 0; v < kVerts; v += 4) start.verts[static_cast<std::size_t>(v)].z = -0.0f;
    // Each table is cut from a longer one, so that entries past its end hold values a bevel
    // must not read. Some entries are zeros whose product with the amounts below is -0.
    const auto table = [&](int count, float zero) {
        Tab<Point3> t;
        t.SetCount(count + 40);
        for (int v = 0; v < count + 40; ++v) {
            t[v] =
                v % 3 == 0 ? Point3(zero, zero, zero) : Point3(coord(rng), coord(rng), coord(rng));
        }
        t.SetCount(count);
        return t;
    };
    struct Tables {
        int heights, outlines;  // -1 for no table
    };
    const Tables tables[] = {{kVerts, kVerts}, {kVerts - 5, kVerts},  {kVerts, 97}, {-1, kVerts},
                             {kVerts, -1},     {kVerts + 10, kVerts}, {0, 2}};
    for (const auto& [name, set] : sets) {
        for (const Tables& t : tables) {
            SCOPED_TRACE(testing::Message()
                         << name << ", tables " << t.heights << "/" << t.outlines);
            Tab<Point3> up = table(std::max(t.heights, 0), -0.0f);
            Tab<Point3> out = table(std::max(t.outlines, 0), 0.0f);
            Tab<Point3>* hdir = t.heights < 0 ? nullptr : &up;
            Tab<Point3>* odir = t.outlines < 0 ? nullptr : &out;
            for (float height : {1.7f, -0.0f}) {
                Mesh got = start, want = start;
                MeshDelta bevel(got);
                bevel.Bevel(got, set, -0.3f, odir, height, hdir);
                bevel.Apply(got);
                PlainBevel(want, set, -0.3f, odir, height, hdir);
                ExpectSameMesh(got, want);
            }
        }
    }
}

// Moves and a bevel add up in the order they were made: float sums depend on it.
TEST(Bevel, MovesAddInTheOrderTheyWereMade) {
    const float big = 16777216.0f;  // 2^24: adding 0.5 to it rounds away
    struct Step {
        bool bevel;
        float dz;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{false, big}, {true, -big}, {false, 0.5f}},
        {{true, big}, {false, -big}, {false, 0.5f}},
        {{false, big}, {false, 0.5f}, {true, -big}},
        {{true, big}, {true, 0.5f}, {false, -big}},
        {{false, 0.5f}, {true, big}, {false, -big}, {true, 0.5f}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        SCOPED_TRACE(s);
        Mesh m;
        m.setNumVerts(3);
        for (int v = 0; v < 3; ++v) m.verts[static_cast<std::size_t>(v)] = Point3(0, 0, 0.5f);
        Mesh want = m;
        BitArray set(3);
        set.Set(0);
        set.Set(2);
        MeshDelta d(m);
        for (const Step& step : sequences[s]) {
            Tab<Point3> dir;
            dir.SetCount(3);
            for (int v = 0; v < 3; ++v) dir[v] = Point3(0, 0, 1);
            if (step.bevel) {
                d.Bevel(m, set, 0.0f, nullptr, step.dz, &dir);
                PlainBevel(want, set, 0.0f, nullptr, step.dz, &dir);
            } else {
                d.Move(2, Point3(0, 0, step.dz));
                want.verts[2] += Point3(0, 0, step.dz);
            }
        }
        d.Apply(m);
        ExpectSameMesh(m, want);
    }
}

}  // namespace

// An extrusion of boards whose every corner is on the boundary, which shows every vertex used,
// lets DeleteIsoVerts skip its look; whatever the floor, DeleteIsoVerts must give what its full
// look gives (the same mesh with the knowledge dropped).
TEST(ExtrudeFaces, DeleteIsoVertsAfterExtrusionsAsWithAFullLook) {
    const std::vector<Board> quads(5, Board{Shape::kQuad, 0});
    struct Case {
        const char* name;
        std::vector<Board> boards;
        int selectEveryBoard;  // every how many boards are selected
        bool createLoose;      // the first extrusion's edit also creates a vertex no face uses
        bool addBefore;        // a vertex after the boards' own, which no face uses
        bool addAfter;         // a vertex added after the extrusions, without a word
        bool known;            // every vertex known used after the two extrusions
    };
    const std::vector<Board> lone = {{Shape::kQuad, 1}, {Shape::kQuad, 0}};
    const std::vector<Board> apart = {{Shape::kQuad, 0}, {Shape::kQuad, 2}};
    const std::vector<Board> mixed = {{Shape::kQuad, 0}, {Shape::kTriangle, 0}, {Shape::kQuad, 0}};
    const std::vector<Board> fan = {{Shape::kQuad, 0}, {Shape::kFan, 0}, {Shape::kQuad, 0}};
    const std::vector<Board> hub = {{Shape::kQuad, 0}, {Shape::kHub, 0}, {Shape::kQuad, 0}};
    const Case cases[] = {
        {"quads", quads, 1, false, false, false, true},
        {"a vertex before the quads", lone, 1, false, false, false, false},
        {"a vertex between the quads", apart, 1, false, false, false, false},
        {"a vertex after the quads", quads, 1, false, true, false, false},
        {"every other board", quads, 2, false, false, false, false},
        {"a created vertex", quads, 1, true, false, false, false},
        {"a vertex added afterwards", quads, 1, false, false, true, false},
        {"a triangle among the quads", mixed, 1, false, false, false, true},
        {"a fan among the quads", fan, 1, false, false, false, true},
        {"a vertex inside a board", hub, 1, false, false, false, false},
    };
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = BoardsMesh(rng, c.boards, false);
        if (c.addBefore) m.setNumVerts(m.getNumVerts() + 1, true);
        BitArray set(m.getNumFaces());
        for (int f = 0; f < m.getNumFaces(); ++f) set.Set(f, (f / 2) % c.selectEveryBoard == 0);
        for (int round = 0; round < 2; ++round) {
            MeshDelta d(m);
            d.ExtrudeFaces(m, set);
            if (round == 0 && c.createLoose) {
                const Point3 p(1.0f, 2.0f, 3.0f);
                d.VCreate(&p);
            }
            d.Apply(m);
            set = m.FaceSel();
            // A bevel between the extrusions moves vertices only.
            MeshDelta bevel(m);
            Tab<Point3> up;
            up.SetCount(m.getNumVerts());
            for (int v = 0; v < up.Count(); ++v) up[v] = Point3(0.0f, 0.0f, 1.0f);
            BitArray moved(m.getNumVerts());
            moved.SetAll();
            bevel.Bevel(m, moved, 0.0f, nullptr, 0.5f, &up);
            bevel.Apply(m);
        }
        if (c.addAfter) m.verts.emplace_back(4.0f, 5.0f, 6.0f);
        EXPECT_EQ(m.EveryVertexKnownUsed(), c.known);
        Mesh full = m;
        full.InvalidateTopologyCache();
        m.DeleteIsoVerts();
        full.DeleteIsoVerts();
        EXPECT_EQ(m.verts, full.verts);
        ASSERT_EQ(m.faces.size(), full.faces.size());
        EXPECT_EQ(std::memcmp(m.faces.data(), full.faces.data(), m.faces.size() * sizeof(Face)), 0);
        EXPECT_TRUE(m.vertSel == full.vertSel);
    }
}

// A weld and an extrusion in one edit: the weld renumbers the faces' corners first and the caps
// then move onto their copies (numbered by one shift when the caps fill their span, by the
// table else); the welded vertex goes last, the copies after it moving down by one.
TEST(ExtrudeFaces, WeldAndExtrusionInOneEdit) {
    const std::vector<std::vector<Board>> floors = {
        std::vector<Board>(4, Board{Shape::kQuad, 0}),
        {{Shape::kQuad, 0}, {Shape::kQuad, 1}, {Shape::kTriangle, 0}},
    };
    std::mt19937 rng(4);
    for (std::size_t i = 0; i < floors.size(); ++i) {
        SCOPED_TRACE(i);
        Mesh start = BoardsMesh(rng, floors[i], false);
        // Two vertices that no face uses, near enough to weld.
        const Point3 p(500.0f, 500.0f, 500.0f), q(500.001f, 500.0f, 500.0f);
        start.verts.push_back(p);
        start.verts.push_back(q);
        start.vertSel.SetSize(start.getNumVerts(), 1);
        start.vertSel.Set(start.getNumVerts() - 1);
        const int nv = start.getNumVerts();
        BitArray faces(start.getNumFaces());
        faces.SetAll();
        BitArray verts(nv);
        verts.SetAll();

        Mesh got = start;
        MeshDelta d(got);
        ASSERT_TRUE(d.WeldByThreshold(got, verts, 0.01f));
        d.ExtrudeFaces(got, faces);
        d.Apply(got);

        Mesh want = start;
        PlainExtrude(want, faces);
        const std::size_t gone = static_cast<std::size_t>(nv - 1);
        want.verts[gone - 1] = (p + q) / 2.0f;
        want.verts.erase(want.verts.begin() + static_cast<std::ptrdiff_t>(gone));
        for (Face& f : want.faces) {
            for (DWORD& v : f.v) v -= v > gone ? 1u : 0u;
        }
        BitArray sel(want.getNumVerts());
        for (int v = 0; v < want.getNumVerts(); ++v) {
            sel.Set(v, want.vertSel[v < static_cast<int>(gone) ? v : v + 1]);
        }
        want.vertSel = sel;
        ExpectSameMesh(got, want);
    }
}
