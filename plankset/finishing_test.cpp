// Board finishing: flat boards over a base become clipped, welded, extruded and bevelled boards.
#include "plankset/finishing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/mesh/mesh_delta.h"
#include "plankset/board_primitives.h"
#include "plankset/testing/bases.h"
#include "plankset/testing/modifier_fixture.h"
#include "testing/fp_trap.h"

namespace plankset {
namespace {

using testing::Rectangle;

struct Rect {
    float x0, y0, x1, y1;
};

// Flat boards over the rectangles, board i with material id i.
Mesh Boards(const std::vector<Rect>& rects) {
    Mesh m;
    MeshDelta edit(m);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        AddQuadBoard(edit, Point3(r.x0, r.y0, 0), Point3(r.x1, r.y0, 0), Point3(r.x1, r.y1, 0),
                     Point3(r.x0, r.y1, 0), static_cast<int>(i));
    }
    edit.Apply(m);
    return m;
}

float Area(const Mesh& m, int f) { return m.FaceNormal(f).Length() * 0.5f; }

// Uses of each directed edge among the faces of one board (all boards when board < 0).
std::map<std::pair<DWORD, DWORD>, int> DirectedEdges(const Mesh& m, int board) {
    std::map<std::pair<DWORD, DWORD>, int> uses;
    for (int f = 0; f < m.getNumFaces(); ++f) {
        if (board >= 0 && m.getFaceMtlIndex(f) != board) continue;
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 3; ++i) ++uses[{face.v[i], face.v[(i + 1) % 3]}];
    }
    return uses;
}

// Every edge of the board is used once each way, consistently oriented, except its underside's
// outline, used once, at z = 0.
void ExpectClosedButForUnderside(const Mesh& m, int board) {
    const auto uses = DirectedEdges(m, board);
    int open = 0;
    for (const auto& [edge, count] : uses) {
        ASSERT_EQ(count, 1) << "board " << board << ": edge used twice the same way";
        if (uses.count({edge.second, edge.first})) continue;
        ++open;
        EXPECT_EQ(m.getVert(static_cast<int>(edge.first)).z, 0.0f) << "board " << board;
        EXPECT_EQ(m.getVert(static_cast<int>(edge.second)).z, 0.0f) << "board " << board;
    }
    EXPECT_GE(open, 3) << "board " << board;
}

class FinishingTest : public testing::ModifierFixture {
  protected:
    // Finishes boards over base as the evaluation does, and returns the resulting mesh.
    Mesh Finish(const Mesh& base, const Mesh& boards, float s = 1.0f) {
        object.mesh = base;
        ObjectState os(&object);
        mod->FinishBoards(0, mc, &os, &node, object.mesh, boards, s);
        return object.mesh;
    }
    // Starts again from an instance with every parameter at its default.
    void FreshModifier() {
        mod->DeleteThis();
        mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    }

    TriObject object;
    ModContext mc;
    testing::OriginNode node;
};

// The board's shape after finishing: rings of its outline, from the underside up, each at a
// height and inset from the outline by an amount.
struct Ring {
    float z, inset;
};

// Checks a finished axis-aligned board exactly: every vertex is a corner of one of the rings,
// each ring has its own four vertices, the top (the last ring) is covered by the board's caps,
// faces between two rings of equal inset stand vertical, and the board is closed but for its
// underside.
void ExpectBoard(const Mesh& m, int board, const Rect& r, const std::vector<Ring>& rings) {
    SCOPED_TRACE(::testing::Message() << "board " << board);
    std::set<DWORD> used;
    int faces = 0;
    for (int f = 0; f < m.getNumFaces(); ++f) {
        if (m.getFaceMtlIndex(f) != board) continue;
        ++faces;
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) used.insert(v);
    }
    EXPECT_EQ(faces, 2 + 8 * static_cast<int>(rings.size() - 1));
    EXPECT_EQ(used.size(), 4 * rings.size());
    // Which ring each vertex is on (the highest that fits, for rings at one place).
    std::map<DWORD, int> ringOf;
    for (DWORD v : used) {
        const Point3 p = m.getVert(static_cast<int>(v));
        for (int k = static_cast<int>(rings.size()) - 1; k >= 0; --k) {
            const Ring& ring = rings[static_cast<std::size_t>(k)];
            const bool onX = p.x == r.x0 + ring.inset || p.x == r.x1 - ring.inset;
            const bool onY = p.y == r.y0 + ring.inset || p.y == r.y1 - ring.inset;
            if (p.z == ring.z && onX && onY) {
                ringOf[v] = k;
                break;
            }
        }
        EXPECT_TRUE(ringOf.count(v)) << "vertex at " << p.x << ", " << p.y << ", " << p.z;
    }
    const Ring& top = rings.back();
    // The caps: faces on the top ring only, facing up (zero-area sides between rings at one
    // place count for nothing).
    float topArea = 0.0f;
    for (int f = 0; f < m.getNumFaces(); ++f) {
        if (m.getFaceMtlIndex(f) != board) continue;
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        bool allTop = true;
        for (DWORD v : face.v) {
            allTop = allTop && ringOf.count(v) && ringOf[v] + 1 == static_cast<int>(rings.size());
        }
        const Point3 n = m.FaceNormal(f);
        if (allTop && n.z > 0.0f) topArea += Area(m, f);
        // A face between two rings of the same inset is a vertical side.
        int lo = 1000, hi = -1;
        for (DWORD v : face.v) {
            if (!ringOf.count(v)) continue;
            lo = std::min(lo, ringOf[v]);
            hi = std::max(hi, ringOf[v]);
        }
        if (hi == lo + 1 && rings[static_cast<std::size_t>(lo)].inset ==
                                rings[static_cast<std::size_t>(hi)].inset) {
            EXPECT_EQ(n.z, 0.0f) << "face " << f;
        }
    }
    const float w = r.x1 - r.x0 - 2.0f * top.inset, h = r.y1 - r.y0 - 2.0f * top.inset;
    EXPECT_FLOAT_EQ(topArea, w * h);
    if (rings.size() > 1) ExpectClosedButForUnderside(m, board);
}

TEST_F(FinishingTest, BoardShapeFollowsTheOptions) {
    ScopedFpTrap trap;
    // Two boards wholly inside the base, one of them at a place where x + 0.2 rounds.
    const std::vector<Rect> rects = {{2, 3, 12, 7}, {20.3f, -4, 31, 1.5f}};
    const Mesh base = Rectangle(100, 100, 0, -50, -50);
    struct Case {
        const char* name;
        std::vector<std::pair<ParamID, float>> floats;
        std::vector<std::pair<ParamID, int>> ints;
        float s;
        std::vector<Ring> rings;
    };
    const float o = 0.2f;
    const Case cases[] = {
        {"defaults: sides up to 1, chamfer up to 1.5 inset by 0.5",
         {},
         {},
         1.0f,
         {{0, 0}, {1, 0}, {1.5f, 0.5f}}},
        {"BevelL off: the chamfer steps in by Outline",
         {{Outline, o}},
         {{BevelL, 0}},
         1.0f,
         {{0, 0}, {1, 0}, {1.5f, o}}},
        {"Scale 2 doubles heights and inset", {}, {}, 2.0f, {{0, 0}, {2, 0}, {3, 1}}},
        {"Scale 2 with BevelL off scales Outline too",
         {{Outline, o}},
         {{BevelL, 0}},
         2.0f,
         {{0, 0}, {2, 0}, {3, o * 2.0f}}},
        {"no extrusion, no bevel: flat", {}, {{DoExtrude, 0}, {DoBevel, 0}}, 1.0f, {{0, 0}}},
        {"Extrude 0 still adds sides of zero height",
         {{Extrude, 0.0f}},
         {{DoBevel, 0}},
         1.0f,
         {{0, 0}, {0, 0}}},
        {"bevel alone raises inset caps", {}, {{DoExtrude, 0}}, 1.0f, {{0, 0}, {0.5f, 0.5f}}},
        {"Bevel 0 with BevelL: a second extrusion that moves nothing",
         {{Bevel, 0.0f}},
         {},
         1.0f,
         {{0, 0}, {1, 0}, {1, 0}}},
        {"Bevel 0 and Outline 0 with BevelL off",
         {{Bevel, 0.0f}, {Outline, 0.0f}},
         {{BevelL, 0}},
         1.0f,
         {{0, 0}, {1, 0}, {1, 0}}},
        {"Bevel 0 with an outline: a flat inset step",
         {{Bevel, 0.0f}, {Outline, 0.5f}},
         {{BevelL, 0}},
         1.0f,
         {{0, 0}, {1, 0}, {1, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshModifier();
        for (const auto& [id, v] : c.floats) Set(id, v);
        for (const auto& [id, v] : c.ints) SetInt(id, v);
        const Mesh m = Finish(base, Boards(rects), c.s);
        for (std::size_t b = 0; b < rects.size(); ++b) {
            ExpectBoard(m, static_cast<int>(b), rects[b], c.rings);
        }
    }
}

// Boards at any angle and of any outline: the chamfer's top edges lie parallel to the board's
// outline, inset by the outline amount.
TEST_F(FinishingTest, ChamferInsetIsParallelForTurnedAndHexagonBoards) {
    ScopedFpTrap trap;
    Mesh boards;
    std::vector<std::vector<Point3>> outlines;
    {
        const float a = 0.5235988f;  // 30 degrees
        const float c = std::cos(a), s = std::sin(a);
        std::vector<Point3> q;
        for (const Point3& p :
             {Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 7, 0), Point3(0, 7, 0)}) {
            q.emplace_back(c * p.x - s * p.y + 5.0f, s * p.x + c * p.y - 3.0f, 0.0f);
        }
        MeshDelta edit(boards);
        AddQuadBoard(edit, q[0], q[1], q[2], q[3], 0);
        edit.Apply(boards);
        outlines.push_back(q);
    }
    {
        Point3 hex[6]{};
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * 1.0471976f + 0.1f;
            hex[i] = Point3(30.0f + 6.0f * std::cos(a), 20.0f + 6.0f * std::sin(a), 0.0f);
        }
        AddHexagonBoard(boards, hex, 1);
        outlines.emplace_back(hex, hex + 6);
    }
    const Mesh m = Finish(Rectangle(200, 200, 0, -100, -100), boards);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        ExpectClosedButForUnderside(m, b);
        const std::vector<Point3>& outline = outlines[static_cast<std::size_t>(b)];
        // The top vertices, each next to its corner of the outline.
        std::vector<Point3> top;
        for (int f = 0; f < m.getNumFaces(); ++f) {
            if (m.getFaceMtlIndex(f) != b) continue;
            for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) {
                const Point3 p = m.getVert(static_cast<int>(v));
                if (p.z == 1.5f && std::find(top.begin(), top.end(), p) == top.end()) {
                    top.push_back(p);
                }
            }
        }
        ASSERT_EQ(top.size(), outline.size());
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point3 a = outline[i], e = outline[(i + 1) % n];
            const Point3 inward = (Point3::ZAxis ^ (e - a)).Normalize();
            auto nearest = [&](const Point3& p) {
                return *std::min_element(
                    top.begin(), top.end(), [&](const Point3& u, const Point3& v) {
                        return (u - p).LengthSquared() < (v - p).LengthSquared();
                    });
            };
            const Point3 ta = nearest(a), te = nearest(e);
            EXPECT_NEAR((ta - a) % inward, 0.5f, 1e-4f) << "edge " << i;
            EXPECT_NEAR((te - e) % inward, 0.5f, 1e-4f) << "edge " << i;
        }
    }
}

TEST_F(FinishingTest, WeldMergesNearerThanWeldWhateverTheScale) {
    struct Case {
        const char* name;
        float gap;
        int doWeld;
        float s;
        bool welded;
    };
    const Case cases[] = {
        {"0.02 apart", 0.02f, 1, 1.0f, true},
        {"0.06 apart", 0.06f, 1, 1.0f, false},
        {"DoWeld off", 0.02f, 0, 1.0f, false},
        {"Scale 2 does not scale the threshold", 0.08f, 1, 2.0f, false},
        {"Scale 2, 0.02 apart", 0.02f, 1, 2.0f, true},
    };
    SetInt(DoExtrude, 0);
    SetInt(DoBevel, 0);
    Set(Weld, 0.05f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInt(DoWeld, c.doWeld);
        const Mesh boards = Boards({{0, 0, 10, 4}, {10 + c.gap, 0, 20, 4}});
        const Mesh m = Finish(Rectangle(100, 100, 0, -50, -50), boards, c.s);
        EXPECT_EQ(m.getNumVerts(), c.welded ? 6 : 8);
        EXPECT_EQ(m.getNumFaces(), 4);
    }
}

TEST_F(FinishingTest, EveryEdgeSelectedAfterClipAndWeld) {
    SetInt(DoWeld, 1);
    const Mesh boards = Boards({{0, 0, 10, 4}, {10.01f, 0, 20, 4}, {0, 5, 10, 9}});
    const Mesh base = Rectangle(100, 100, 0, -50, -50);
    for (int extrude : {0, 1}) {
        SCOPED_TRACE(extrude);
        SetInt(DoExtrude, extrude);
        SetInt(DoBevel, extrude);
        Mesh m = Finish(base, boards);
        const int kept = 6;  // the flat boards' faces, which the extrusions keep in front
        ASSERT_EQ(m.EdgeSel().GetSize(), 3 * m.getNumFaces());
        for (int e = 0; e < 3 * kept; ++e) EXPECT_TRUE(m.EdgeSel()[e]) << e;
        if (!extrude) {
            EXPECT_EQ(m.EdgeSel().NumberSet(), 3 * kept);
        }
    }
}

// A board made of a fan of four triangles around a vertex at its centre: each extrusion moves
// the caps off that vertex, so it ends unused.
void AddFanBoard(Mesh& boards, const Rect& r, MtlID id) {
    const DWORD first = static_cast<DWORD>(boards.getNumVerts());
    const Point3 corners[5] = {Point3(r.x0, r.y0, 0), Point3(r.x1, r.y0, 0), Point3(r.x1, r.y1, 0),
                               Point3(r.x0, r.y1, 0),
                               Point3((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0)};
    MeshDelta edit(boards);
    edit.VCreate(corners, 5);
    for (DWORD k = 0; k < 4; ++k) {
        Face f{};
        f.setVerts(first + 4, first + k, first + (k + 1) % 4);
        f.setMatID(id);
        edit.FCreate(f);
    }
    edit.Apply(boards);
}

TEST_F(FinishingTest, ChannelOneCarriesAPlanarMappingAndNoVertexIsLeftUnused) {
    Mesh base = Rectangle(100, 100, 0, -50, -50);
    base.setMapSupport(1);
    Mesh boards = Boards({{0, 0, 10, 4}, {-20, -8, -10, -4}});
    AddFanBoard(boards, {20, 20, 30, 24}, 2);
    const Mesh m = Finish(base, boards);
    ASSERT_TRUE(m.mapSupport(1));
    ASSERT_EQ(m.getNumMapVerts(1), m.getNumVerts());
    ASSERT_EQ(static_cast<int>(m.Map(1).tf.size()), m.getNumFaces());
    const Box3 box = m.getBoundingBox();
    for (int v = 0; v < m.getNumVerts(); ++v) {
        const Point3 p = m.getVert(v);
        const UVVert& uv = m.Map(1).tv[static_cast<std::size_t>(v)];
        EXPECT_FLOAT_EQ(uv.x, (p.x - box.pmin.x) / (box.pmax.x - box.pmin.x));
        EXPECT_FLOAT_EQ(uv.y, (p.y - box.pmin.y) / (box.pmax.y - box.pmin.y));
    }
    for (int f = 0; f < m.getNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.Map(1).tf[static_cast<std::size_t>(f)].t[k],
                      m.faces[static_cast<std::size_t>(f)].v[k]);
        }
    }
    // No vertex is left that no face uses.
    std::vector<char> used(static_cast<std::size_t>(m.getNumVerts()), 0);
    for (const Face& f : m.faces) {
        for (DWORD v : f.v) used[v] = 1;
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
}

TEST(ExtrudeAndBevelFaces, ResizesTheSetAndStopsOnEmptyMeshes) {
    // A set shorter than the mesh: the missing faces are not extruded.
    Mesh m = Boards({{0, 0, 1, 1}, {2, 0, 3, 1}});
    BitArray first(2);
    first.SetAll();
    ExtrudeAndBevelFaces(m, first, 1.0f, -0.25f, Point3::ZAxis);
    EXPECT_EQ(m.getNumFaces(), 4 + 8);
    for (int f = 0; f < m.getNumFaces(); ++f) EXPECT_EQ(m.FaceSel()[f], f < 2);
    for (int f = 2; f < 4; ++f) {
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) {
            EXPECT_EQ(m.getVert(static_cast<int>(v)).z, 0.0f);
        }
    }
    EXPECT_EQ(m.getVert(static_cast<int>(m.faces[0].v[0])), Point3(0.25f, 0.25f, 1.0f));

    Mesh empty;
    BitArray none;
    ExtrudeAndBevelFaces(empty, none, 1.0f, 1.0f, Point3::ZAxis);
    EXPECT_EQ(empty.getNumVerts(), 0);
    EXPECT_EQ(empty.getNumFaces(), 0);
}

// The host's clip-volume modifier runs on the evaluation's own arguments, before the boolean.
class SpyModifier : public Modifier {
  public:
    ChannelMask ChannelsUsed() override { return ALL_CHANNELS; }
    ChannelMask ChannelsChanged() override { return ALL_CHANNELS; }
    Class_ID InputType() override { return triObjectClassID; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override {
        ++calls;
        time = t;
        context = &mc;
        state = os;
        seenNode = node;
        if (replacement) static_cast<TriObject*>(os->obj)->GetMesh() = *replacement;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    int calls = 0;
    TimeValue time = -1;
    ModContext* context = nullptr;
    ObjectState* state = nullptr;
    INode* seenNode = nullptr;
    const Mesh* replacement = nullptr;
};

class ClipVolumeTest : public FinishingTest {
  protected:
    void SetUp() override {
        FinishingTest::SetUp();
        saved = PlanksetMod::ClipVolumeModifier;
    }
    void TearDown() override {
        PlanksetMod::ClipVolumeModifier = saved;
        FinishingTest::TearDown();
    }
    Modifier* saved = nullptr;
};

TEST_F(ClipVolumeTest, RunsOnTheEvaluationsArgumentsOrIsSkipped) {
    SpyModifier spy;
    PlanksetMod::ClipVolumeModifier = &spy;
    object.mesh = Rectangle(50, 50);
    ObjectState os(&object);
    mod->FinishBoards(7, mc, &os, &node, object.mesh, Boards({{1, 1, 5, 3}}), 1.0f);
    EXPECT_EQ(spy.calls, 1);
    EXPECT_EQ(spy.time, 7);
    EXPECT_EQ(spy.context, &mc);
    EXPECT_EQ(spy.state, &os);
    EXPECT_EQ(spy.seenNode, &node);

    PlanksetMod::ClipVolumeModifier = nullptr;
    const Mesh m = Finish(Rectangle(50, 50), Boards({{1, 1, 5, 3}}));
    EXPECT_EQ(m.getNumFaces(), 18);
}

// The parts that need the boolean intersection: boards are cut to the base.

TEST_F(ClipVolumeTest, BooleanClipsAgainstTheBaseTheModifierLeft) {
    SpyModifier spy;
    const Mesh half = Rectangle(25, 50);
    spy.replacement = &half;
    PlanksetMod::ClipVolumeModifier = &spy;
    SetInt(DoExtrude, 0);
    SetInt(DoBevel, 0);
    const Mesh m = Finish(Rectangle(50, 50), Boards({{1, 1, 5, 3}, {30, 1, 40, 3}}));
    ASSERT_EQ(spy.calls, 1);
    for (int f = 0; f < m.getNumFaces(); ++f) EXPECT_EQ(m.getFaceMtlIndex(f), 0);
    for (const Point3& p : m.verts) EXPECT_LE(p.x, 25.0f);
}

TEST_F(FinishingTest, BoardsOutsideGoAndCrossingBoardsAreCut) {
    ScopedFpTrap trap;
    const Mesh base = Rectangle(100, 100);
    // Inside, wholly outside, crossing the right border at x = 100.
    const std::vector<Rect> rects = {{10, 10, 20, 14}, {200, 10, 210, 14}, {90, 50, 110, 54}};
    SetInt(DoExtrude, 0);
    SetInt(DoBevel, 0);
    {
        const Mesh flat = Finish(base, Boards(rects));
        float area[3] = {0, 0, 0};
        for (int f = 0; f < flat.getNumFaces(); ++f) area[flat.getFaceMtlIndex(f)] += Area(flat, f);
        EXPECT_FLOAT_EQ(area[0], 40.0f);
        EXPECT_EQ(area[1], 0.0f);
        EXPECT_FLOAT_EQ(area[2], 40.0f);
        for (const Point3& p : flat.verts) EXPECT_LE(p.x, 100.0f);
    }
    // Finished with the defaults, the cut board is a board of its own: closed but for its
    // underside, its chamfer inset from the cut as from its other sides.
    FreshModifier();
    const Mesh m = Finish(base, Boards(rects));
    ExpectBoard(m, 0, rects[0], {{0, 0}, {1, 0}, {1.5f, 0.5f}});
    ExpectBoard(m, 2, {90, 50, 100, 54}, {{0, 0}, {1, 0}, {1.5f, 0.5f}});
}

// A whole evaluation with the default finishing: every board closed but for its underside, its
// top at 1.5, channel 1 planar while the board mapping writes its own channel.
class FinishedFloorTest : public testing::ModifierFixture {
  protected:
    Mesh Evaluate(const Mesh& base) {
        TriObject obj;
        obj.mesh = base;
        ObjectState os(&obj);
        ModContext context;
        testing::OriginNode n;
        mod->ModifyObject(0, context, &os, &n);
        return obj.mesh;
    }
};

TEST_F(FinishedFloorTest, DefaultFloorBoardsAreClosedAndOneAndAHalfHigh) {
    SetInt(UVChannel, 2);
    const Mesh m = Evaluate(Rectangle(5000, 4000));
    ASSERT_GT(m.getNumFaces(), 100);
    std::map<int, std::pair<float, float>> heights;  // board -> lowest, highest z
    for (int f = 0; f < m.getNumFaces(); ++f) {
        auto [it, fresh] = heights.try_emplace(m.getFaceMtlIndex(f), 1e9f, -1e9f);
        (void)fresh;
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) {
            it->second.first = std::min(it->second.first, m.getVert(static_cast<int>(v)).z);
            it->second.second = std::max(it->second.second, m.getVert(static_cast<int>(v)).z);
        }
    }
    for (const auto& [board, range] : heights) {
        EXPECT_EQ(range.first, 0.0f) << board;
        EXPECT_EQ(range.second, 1.5f) << board;
    }
    ExpectClosedButForUnderside(m, -1);
    // Channel 1 is the planar mapping over the floor's box.
    ASSERT_TRUE(m.mapSupport(1));
    const Box3 box = m.getBoundingBox();
    for (int v = 0; v < m.getNumVerts(); v += 97) {
        EXPECT_FLOAT_EQ(m.Map(1).tv[static_cast<std::size_t>(v)].x,
                        (m.getVert(v).x - box.pmin.x) / (box.pmax.x - box.pmin.x));
    }
    EXPECT_TRUE(m.mapSupport(2));
}

TEST_F(FinishedFloorTest, NoBoardReachesOutsideTheBase) {
    const Mesh m = Evaluate(Rectangle(5000, 4000));
    ASSERT_GT(m.getNumFaces(), 100);
    // The cut leaves vertices on the outline up to the float resolution of the clip's grid
    // over coordinates in the thousands.
    const float tolerance = 1e-3f;
    for (const Point3& p : m.verts) {
        ASSERT_TRUE(p.x >= -tolerance && p.x <= 5000.0f + tolerance && p.y >= -tolerance &&
                    p.y <= 4000.0f + tolerance)
            << p.x << ", " << p.y;
    }
}

// Faces of the floor that face down (their unit normal's z below -0.001: a chamfer or cap that
// turned over), and vertices that the room does not cover.
struct FoldReport {
    int facesDown = 0;
    int vertsOutside = 0;
    std::string first;
};

template <typename Covers>
FoldReport FindFolds(const Mesh& m, Covers covers) {
    FoldReport r;
    for (int f = 0; f < m.getNumFaces(); ++f) {
        const Point3 n = m.FaceNormal(f, true);
        if (n.z >= -1e-3f) continue;
        // A sliver thinner than float rounding at these coordinates has no side to face.
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        float longest = 0.0f;
        for (int i = 0; i < 3; ++i) {
            longest = std::max(longest, (m.getVert(static_cast<int>(face.v[(i + 1) % 3])) -
                                         m.getVert(static_cast<int>(face.v[i])))
                                            .Length());
        }
        if (m.FaceNormal(f).Length() / longest < 1e-3f) continue;
        if (r.facesDown++ == 0) {
            const Point3 p = m.getVert(static_cast<int>(m.faces[static_cast<std::size_t>(f)].v[0]));
            r.first = "face of board " + std::to_string(m.getFaceMtlIndex(f)) + " at " +
                      std::to_string(p.x) + ", " + std::to_string(p.y);
        }
    }
    for (const Point3& p : m.verts) {
        if (!covers(p.x, p.y) && r.vertsOutside++ == 0) {
            r.first += " vertex at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        }
    }
    return r;
}

constexpr float kDegree = 0.017453292f;

// The host program's default floor turned by 30 degrees: the clip leaves a board with an edge
// 0.23 long, whose full miter carried a corner 0.058 outside the room.
TEST_F(FinishedFloorTest, ShortCutEdgesDoNotFoldTheBevel) {
    SetInt(FloorPattern, Standard);
    Set(Direction, 30.0f * kDegree);
    const Mesh m = Evaluate(Rectangle(5000, 4000, 0.0f, -2500.0f, -2000.0f));
    ASSERT_GT(m.getNumFaces(), 1000);
    const FoldReport r = FindFolds(m, [](float x, float y) {
        return std::abs(x) <= 2500.0f + 1e-3f && std::abs(y) <= 2000.0f + 1e-3f;
    });
    EXPECT_EQ(r.facesDown, 0) << r.first;
    EXPECT_EQ(r.vertsOutside, 0) << r.first;
}

// Every pattern over the L-shaped room with a hole, straight and at 30 degrees: the clip leaves
// slivers along the outline and the hole (narrower than twice the inset, or with edges shorter
// than it), and none of them folds.
class FoldFreeFloorTest : public FinishedFloorTest,
                          public ::testing::WithParamInterface<std::tuple<int, float>> {};

TEST_P(FoldFreeFloorTest, NoFaceFacesDownAndNoVertexLeavesTheRoom) {
    const auto [pattern, degrees] = GetParam();
    SetInt(FloorPattern, pattern);
    Set(Direction, degrees * kDegree);
    const Mesh m = Evaluate(testing::LShapeWithHole::Make());
    ASSERT_GT(m.getNumFaces(), 200);
    const FoldReport r =
        FindFolds(m, [](float x, float y) { return testing::LShapeWithHole::Covers(x, y, 1e-3f); });
    EXPECT_EQ(r.facesDown, 0) << r.first;
    EXPECT_EQ(r.vertsOutside, 0) << r.first;
}

INSTANTIATE_TEST_SUITE_P(EveryPattern, FoldFreeFloorTest,
                         ::testing::Combine(::testing::Values(Standard, Herringbone, Chevron,
                                                              BasketWeave, Hexagon),
                                            ::testing::Values(0.0f, 30.0f)));

}  // namespace
}  // namespace plankset
