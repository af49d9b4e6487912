// The Basket Weave pattern against an independent computation of the same draws, hand-computed
// boards, its checkerboard of cells, the gaps it leaves and the loops that cannot advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/lcg.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::Lcg;

constexpr float kQuarterTurn = 1.5707964f;

// The parameters the pattern reads, in stored units.
struct BasketParams {
    float length = 1000;
    int subBoards = 3;
    float grout = 0.2f;
    float maxRotation = 0, rotationR = 0, rotationSpread = 0.5f;
    float offX = 0, offXR = 0, offXS = 0.5f, offY = 0, offYR = 0, offYS = 0.5f;
    bool offLock = true;
    float tilt = 0, tiltR = 0, tiltS = 0.5f;
    float overlap = 0, scale = 1, objX = 0, objY = 0;
};

struct RefBoard {
    Point3 corners[4];
    Point3 centre;
    float rotation = 0;    // base angle plus the random part
    float randomTurn = 0;  // the random part alone
    bool tilted = false;
    float tiltDirection = 0, tiltAmount = 0, tiltMin = 0, tiltExtent = 0;
};

struct RefFloor {
    std::vector<RefBoard> boards;
    Lcg after{0};
};

// An independent reading of the layout, drawing from a private copy of the sequence.
float RefSkew(float x, float r) {
    if (static_cast<double>(x) < 0.00001) return 0.0f;
    if (static_cast<double>(x) > 0.99999) return 1.0f;
    float t = 1.0f - x;
    return t > r ? x * r / t : (r - 1.0f) * t / x + 1.0f;
}
float RefSkewed(Lcg& g, float a, float b, float c) { return (b - a) * RefSkew(g.Uniform(), c) + a; }
float RefFit(float a, float b, float c) {
    float e = std::sqrt(a * a * 0.25f + b * b * 0.25f);
    float h = (a + c) * 0.5f;
    return h > e ? 3.1415927f : 1.5707964f - std::atan(a / b) - std::acos(h / e);
}
float Lesser(float a, float b) { return a < b ? a : b; }

RefFloor ReferenceBasketWeave(const BasketParams& p, const Box3& box, std::uint32_t seed) {
    RefFloor out;
    Lcg g(seed);
    const float s = p.scale;
    const float L = p.length * s;
    const int n = p.subBoards;
    const float gap = p.grout * s;
    const float P = gap + L;
    const float w = (L - static_cast<float>(n - 1) * gap) / static_cast<float>(n);
    const float q = w + gap;
    const float A = p.overlap * s + gap;
    const float xMax = Lesser(A * 0.5f, p.offX * s), xMin = Lesser(A * 0.5f, p.offXR * s);
    const float yMax = Lesser(A * 0.5f, (p.offLock ? p.offX : p.offY) * s);
    const float yMin = Lesser(A * 0.5f, (p.offLock ? p.offXR : p.offYR) * s);
    const float xSkew = 1.0f - p.offXS, ySkew = 1.0f - (p.offLock ? p.offXS : p.offYS);
    const float W = box.pmax.x - box.pmin.x, H = box.pmax.y - box.pmin.y;

    float y = (-L - gap) - p.objY * s;
    for (int r = 0; y < (H + L) + gap; ++r, y = y + P) {
        float x = -p.objX * s - P;
        for (int c = 0; x < W; ++c, x = x + P) {
            const bool horizontal = (r + c) % 2 == 1;
            for (int i = 0; i < n; ++i) {
                RefBoard b;
                float jx = RefSkewed(g, xMax, xMin, xSkew);
                float jy = RefSkewed(g, yMax, yMin, ySkew);
                if (g.Next() & 1) jx = -jx;
                if (g.Next() & 1) jy = -jy;
                const float a = static_cast<float>(i) * q, e = static_cast<float>(i) * q + w;
                if (horizontal) {
                    const float X0 = (jx + x) + box.pmin.x, Y0 = (jy + y) + box.pmin.y;
                    b.corners[0] = Point3(X0, Y0 + a, 0);
                    b.corners[1] = Point3(X0 + L, Y0 + a, 0);
                    b.corners[2] = Point3(X0 + L, Y0 + e, 0);
                    b.corners[3] = Point3(X0, Y0 + e, 0);
                } else {
                    const float X0 = (jy + x) + box.pmin.x, Y0 = (jx + y) + box.pmin.y;
                    b.corners[0] = Point3(X0 + a, Y0, 0);
                    b.corners[1] = Point3(X0 + e, Y0, 0);
                    b.corners[2] = Point3(X0 + e, Y0 + L, 0);
                    b.corners[3] = Point3(X0 + a, Y0 + L, 0);
                }
                float sx = 0, sy = 0;
                for (const Point3& k : b.corners) sx = sx + k.x, sy = sy + k.y;
                b.centre = Point3(sx * 0.25f, sy * 0.25f, 0);

                float rot = 0.0f;
                if (p.maxRotation > 0.00001f) {
                    float f = RefSkewed(g, p.maxRotation, p.rotationR, 1.0f - p.rotationSpread);
                    float across = RefFit(w, L, A - 2.0f * std::fabs(jy)) * f;
                    float along = RefFit(L, w, A - 2.0f * std::fabs(jx)) * f;
                    float v = along > across ? across : along;
                    rot = (g.Next() & 1) ? v : -v;
                } else {
                    g.Next();
                }
                b.randomTurn = rot;
                b.rotation = (horizontal ? 0.0f : kQuarterTurn) + rot;

                if (p.tilt * s > 0.00001f) {
                    b.tilted = true;
                    b.tiltDirection = g.Uniform() * 6.2831855f;
                    const float cs = std::cos(b.tiltDirection), sn = std::sin(b.tiltDirection);
                    float lo = 3.4028235e38f, hi = 1.1754944e-38f;
                    for (const Point3& k : b.corners) {
                        float xr = (k.x - b.centre.x) * cs - (k.y - b.centre.y) * sn;
                        lo = std::fmin(lo, xr);
                        hi = std::fmax(hi, xr);
                    }
                    b.tiltAmount = RefSkewed(g, p.tilt * s, p.tiltR * s, 1.0f - p.tiltS);
                    b.tiltMin = lo;
                    b.tiltExtent = hi - lo;
                } else {
                    g.Skip(2);
                }
                if (rot != 0.0f) {
                    const float cs = std::cos(rot), sn = std::sin(rot);
                    for (Point3& k : b.corners) {
                        float rx = k.x - b.centre.x, ry = k.y - b.centre.y;
                        k = Point3(b.centre.x + rx * cs - ry * sn, b.centre.y + rx * sn + ry * cs,
                                   0);
                    }
                }
                g.Skip(2);  // U and V offsets, unused
                out.boards.push_back(b);
            }
        }
    }
    out.after = g;
    return out;
}

class BasketWeavePatternTest : public testing::ModifierFixture {
  protected:
    void Apply(const BasketParams& p) {
        // The offset lock off first, so that setting the x offsets leaves the y ones alone.
        SetInt(Offset_L, 0);
        Set(Length, p.length), SetInt(BasketWeaveSubBoards, p.subBoards);
        Set(GroutLength, p.grout);
        Set(MaxRotation, p.maxRotation), Set(Rotation_R, p.rotationR);
        Set(RotationSpread, p.rotationSpread);
        Set(Offset_X, p.offX), Set(Offset_X_R, p.offXR), Set(Offset_X_S, p.offXS);
        Set(Offset_Y, p.offY), Set(Offset_Y_R, p.offYR), Set(Offset_Y_S, p.offYS);
        Set(Tilt, p.tilt), Set(Tilt_R, p.tiltR), Set(Tilt_S, p.tiltS);
        Set(MaxOverlap, p.overlap), Set(Scale, p.scale);
        Set(ObjOffsetX, p.objX), Set(ObjOffsetY, p.objY);
        SetInt(Offset_L, p.offLock);
        // Options this pattern must ignore: on, so that a stray use shows.
        SetInt(RandomOffsetU, 1), SetInt(RandomOffsetV, 1);
        Set(Width, 37), SetInt(Grout_L, 0), Set(GroutWidth, 9);
    }
    void Build(const Box3& box, std::uint32_t seed) {
        mesh.FreeAll();
        boards = BoardSet();
        runtime::srand(seed);
        mod->BuildBasketWeavePattern(box, mesh, boards.centres, boards.rotations, boards.uOffsets,
                                     boards.vOffsets, boards.tiltDirections, boards.tiltAmounts,
                                     boards.tiltMins, boards.tiltExtents);
    }
    int BoardCount() const { return static_cast<int>(boards.centres.size()); }
    // The axis-aligned extent of board b's four vertices.
    Box3 Extent(int b) const {
        Box3 e;
        for (int k = 0; k < 4; ++k) e += mesh.verts[static_cast<std::size_t>(4 * b + k)];
        return e;
    }

    Mesh mesh;
    BoardSet boards;
};

BasketParams Varied() {
    BasketParams p;
    p.length = 300, p.subBoards = 4, p.grout = 3;
    p.maxRotation = 0.5f, p.rotationR = 0.2f, p.rotationSpread = 0.3f;
    p.offX = 2, p.offXR = 0.5f, p.offXS = 0.4f, p.offY = 1.5f, p.offYR = 0.2f, p.offYS = 0.7f;
    p.offLock = false;
    p.tilt = 2, p.tiltR = 0.5f, p.tiltS = 0.6f;
    p.overlap = 3, p.scale = 1.5f, p.objX = 30, p.objY = 12;
    return p;
}

struct NamedCase {
    const char* name;
    BasketParams params;
};

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", BasketParams()});
    cases.push_back({"everything varied", Varied()});
    BasketParams p = Varied();
    p.maxRotation = 0, p.tilt = 0;
    cases.push_back({"rotation and tilt off", p});
    p = Varied();
    p.offLock = true;
    cases.push_back({"offset lock on", p});
    p = Varied();
    p.subBoards = 1;
    cases.push_back({"one square board per cell", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 0, p.offX = 1e6f, p.offXR = 1e6f;
    cases.push_back({"full rotation and jitter without overlap", p});
    p = Varied();
    p.length = 40, p.subBoards = 15;
    cases.push_back({"grout wider than the cell: reversed boards", p});
    return cases;
}

TEST_F(BasketWeavePatternTest, MatchesAnIndependentComputationOfTheDraws) {
    const Box3 box(Point3(-100, -50, 0), Point3(1400, 1100, 0));
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(box, 4242);
        RefFloor ref = ReferenceBasketWeave(c.params, box, 4242);

        ASSERT_GT(ref.boards.size(), 8u);
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumVerts()), 4 * ref.boards.size());
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumFaces()), 2 * ref.boards.size());
        ASSERT_EQ(boards.centres.size(), ref.boards.size());
        // Every board has its base angle, whether rotation is on or off.
        ASSERT_EQ(boards.rotations.size(), ref.boards.size());
        const bool tilted = c.params.tilt * c.params.scale > 0.00001f;
        ASSERT_EQ(boards.tiltDirections.size(), tilted ? ref.boards.size() : 0u);
        ASSERT_EQ(boards.tiltAmounts.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltMins.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltExtents.size(), boards.tiltDirections.size());
        // The pattern stores no texture offsets, whatever the options say.
        EXPECT_TRUE(boards.uOffsets.empty());
        EXPECT_TRUE(boards.vOffsets.empty());

        for (std::size_t b = 0; b < ref.boards.size(); ++b) {
            const RefBoard& r = ref.boards[b];
            for (int k = 0; k < 4; ++k) {
                const Point3& got = mesh.verts[4 * b + static_cast<std::size_t>(k)];
                if (r.randomTurn == 0.0f) {
                    ASSERT_EQ(got, r.corners[k]) << "board " << b << " corner " << k;
                } else {
                    ASSERT_NEAR(got.x, r.corners[k].x, 1e-3f) << "board " << b << " corner " << k;
                    ASSERT_NEAR(got.y, r.corners[k].y, 1e-3f) << "board " << b << " corner " << k;
                    ASSERT_EQ(got.z, 0.0f);
                }
            }
            ASSERT_EQ(boards.centres[b], r.centre) << "board " << b;
            ASSERT_EQ(boards.rotations[b], r.rotation) << "board " << b;
            ASSERT_EQ(mesh.faces[2 * b].getMatID(), static_cast<MtlID>(b));
            ASSERT_EQ(mesh.faces[2 * b + 1].getMatID(), static_cast<MtlID>(b));
            if (r.tilted) {
                ASSERT_EQ(boards.tiltDirections[b], r.tiltDirection) << "board " << b;
                ASSERT_EQ(boards.tiltAmounts[b], r.tiltAmount) << "board " << b;
                ASSERT_NEAR(boards.tiltMins[b], r.tiltMin, 1e-3f) << "board " << b;
                ASSERT_NEAR(boards.tiltExtents[b], r.tiltExtent, 1e-3f) << "board " << b;
            }
        }
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Nine draws per board, ten when rotation is on: counted against the bare sequence.
TEST_F(BasketWeavePatternTest, DrawsNinePerBoardOrTenWithRotation) {
    struct Case {
        float maxRotation;
        int draws;
    };
    const Case cases[] = {{0.0f, 9}, {0.00001f, 9}, {0.00002f, 10}, {0.7f, 10}};
    const Box3 box(Point3(0, 0, 0), Point3(800, 500, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRotation);
        BasketParams p = Varied();
        p.maxRotation = c.maxRotation, p.rotationR = 0;
        p.tilt = 0;  // the tilt still draws its two values
        Apply(p);
        Build(box, 99);
        ASSERT_GT(BoardCount(), 0);
        Lcg g(99);
        g.Skip(c.draws * BoardCount());
        EXPECT_EQ(runtime::rand(), g.Next());
    }
}

// L 90, three sub-boards, gap 3: pitch 93, board width (90 - 6) / 3 = 28, board pitch 31. With
// no jitter the grid starts one pitch left of and below the box's corner (10, 20).
TEST_F(BasketWeavePatternTest, HandComputedBoards) {
    BasketParams p;
    p.length = 90, p.grout = 3;
    Apply(p);
    Build(Box3(Point3(10, 20, 0), Point3(200, 100, 0)), 5);
    struct Expected {
        int board;
        Point3 c0, c1, c2, c3, centre;
        float rotation;
    };
    const Expected expected[] = {
        // Row 0, cell 0, vertical: boards run along y from y = -73 to 17.
        {0, {-83, -73, 0}, {-55, -73, 0}, {-55, 17, 0}, {-83, 17, 0}, {-69, -28, 0}, kQuarterTurn},
        {1, {-52, -73, 0}, {-24, -73, 0}, {-24, 17, 0}, {-52, 17, 0}, {-38, -28, 0}, kQuarterTurn},
        {2, {-21, -73, 0}, {7, -73, 0}, {7, 17, 0}, {-21, 17, 0}, {-7, -28, 0}, kQuarterTurn},
        // Row 0, cell 1, horizontal: boards run along x from x = 10 to 100.
        {3, {10, -73, 0}, {100, -73, 0}, {100, -45, 0}, {10, -45, 0}, {55, -59, 0}, 0.0f},
        {5, {10, -11, 0}, {100, -11, 0}, {100, 17, 0}, {10, 17, 0}, {55, 3, 0}, 0.0f},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.board);
        const auto v = static_cast<std::size_t>(4 * e.board);
        EXPECT_EQ(mesh.verts[v], e.c0);
        EXPECT_EQ(mesh.verts[v + 1], e.c1);
        EXPECT_EQ(mesh.verts[v + 2], e.c2);
        EXPECT_EQ(mesh.verts[v + 3], e.c3);
        EXPECT_EQ(boards.centres[static_cast<std::size_t>(e.board)], e.centre);
        EXPECT_EQ(boards.rotations[static_cast<std::size_t>(e.board)], e.rotation);
    }
    // Rows run while y < H + L + g = 173 from y = -93 (-93, 0 and 93: three rows), cells while
    // x < W = 190 from x = -93 (-93, 0, 93 and 186: four cells): 12 cells of three boards.
    EXPECT_EQ(BoardCount(), 36);
}

// The cell of every board, found from its centre, decides its direction: vertical (long in y,
// a quarter turn) when row + column is even, horizontal otherwise.
TEST_F(BasketWeavePatternTest, CellsAlternateLikeACheckerboard) {
    BasketParams p;
    p.length = 90, p.grout = 3, p.objX = 40, p.objY = 25;
    const float P = 93;
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        p.subBoards = n;
        Apply(p);
        const Box3 box(Point3(-7, 11, 0), Point3(500, 400, 0));
        Build(box, 8);
        const float startX = -40 - P, startY = (-90 - 3) - 25;
        int vertical = 0, horizontal = 0;
        int cellRow = -1, cellColumn = -1;
        for (int b = 0; b < BoardCount(); ++b) {
            const Point3& c = boards.centres[static_cast<std::size_t>(b)];
            const int column = static_cast<int>(std::floor((c.x - box.pmin.x - startX) / P));
            const int row = static_cast<int>(std::floor((c.y - box.pmin.y - startY) / P));
            // The n boards of a cell are consecutive.
            if (b % n != 0) {
                EXPECT_EQ(row, cellRow) << "board " << b;
                EXPECT_EQ(column, cellColumn) << "board " << b;
            }
            cellRow = row, cellColumn = column;
            const bool even = (row + column) % 2 == 0;
            EXPECT_EQ(boards.rotations[static_cast<std::size_t>(b)], even ? kQuarterTurn : 0.0f)
                << "board " << b;
            if (n > 1) {
                const Box3 e = Extent(b);
                const bool longInY = e.pmax.y - e.pmin.y > e.pmax.x - e.pmin.x;
                EXPECT_EQ(longInY, even) << "board " << b;
            }
            (even ? vertical : horizontal)++;
        }
        // The first cell of the first row is vertical.
        ASSERT_GT(BoardCount(), 0);
        EXPECT_EQ(boards.rotations[0], kQuarterTurn);
        EXPECT_GT(vertical, 0);
        EXPECT_GT(horizontal, 0);
    }
}

// Minimal distance between two axis-aligned extents: the larger of the x and y separations
// (negative when they overlap in both).
float Separation(const Box3& a, const Box3& b) {
    const float sx = std::max(a.pmin.x - b.pmax.x, b.pmin.x - a.pmax.x);
    const float sy = std::max(a.pmin.y - b.pmax.y, b.pmin.y - a.pmax.y);
    return std::max(sx, sy);
}

// Without rotation, jitter and overlap, every board keeps exactly the gap from its
// neighbours: inside a cell, between cells along a row, and between rows.
TEST_F(BasketWeavePatternTest, NeighboursKeepTheGap) {
    for (int n : {1, 3, 4}) {
        SCOPED_TRACE(n);
        BasketParams p;
        p.length = 90, p.grout = 2.5f, p.subBoards = n;
        Apply(p);
        Build(Box3(Point3(3, -4, 0), Point3(300, 250, 0)), 21);
        const float gap = 2.5f;
        const int count = BoardCount();
        ASSERT_GT(count, 20);
        for (int a = 0; a < count; ++a) {
            float nearest = 1e30f;
            for (int b = 0; b < count; ++b) {
                if (a == b) continue;
                const float d = Separation(Extent(a), Extent(b));
                nearest = std::min(nearest, d);
            }
            EXPECT_NEAR(nearest, gap, 1e-3f) << "board " << a;
        }
    }
}

// With no overlap the jitter and the rotation share the gap: a board reaches at most half the
// gap beyond its place, so even fully turned and displaced boards only touch.
TEST_F(BasketWeavePatternTest, JitterAndRotationWithoutOverlapNeverOverlap) {
    BasketParams p;
    p.length = 90, p.grout = 4, p.subBoards = 3;
    p.maxRotation = 1.0f, p.rotationR = 0.5f;
    p.offX = 100, p.offXR = 1, p.offLock = true;
    Apply(p);
    Build(Box3(Point3(0, 0, 0), Point3(300, 250, 0)), 77);
    const int count = BoardCount();
    ASSERT_GT(count, 20);
    int turned = 0;
    for (int a = 0; a < count; ++a) {
        const float r = boards.rotations[static_cast<std::size_t>(a)];
        if (r != 0.0f && r != kQuarterTurn) ++turned;
        for (int b = a + 1; b < count; ++b) {
            EXPECT_GE(Separation(Extent(a), Extent(b)), -1e-3f) << "boards " << a << ", " << b;
        }
    }
    EXPECT_GT(turned, count / 2);
}

TEST_F(BasketWeavePatternTest, NoSubBoardsGiveAnEmptyFloorWithoutDraws) {
    for (int n : {0, -3}) {
        SCOPED_TRACE(n);
        BasketParams p = Varied();
        p.subBoards = n;
        Apply(p);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 5000, 0)), 31);
        EXPECT_EQ(mesh.getNumVerts(), 0);
        EXPECT_EQ(mesh.getNumFaces(), 0);
        EXPECT_TRUE(boards.centres.empty());
        EXPECT_TRUE(boards.rotations.empty());
        EXPECT_TRUE(boards.tiltDirections.empty());
        EXPECT_EQ(runtime::rand(), Lcg(31).Next());
    }
}

// Layouts whose steps do not move on: each must end, and every board it did lay took its full
// draws.
TEST_F(BasketWeavePatternTest, LoopsThatCannotAdvanceEnd) {
    std::vector<NamedCase> cases;
    BasketParams p;
    p.length = 0, p.grout = 0;
    cases.push_back({"no pitch", p});
    p = BasketParams();
    p.length = -500;
    cases.push_back({"negative length from a script", p});
    p = BasketParams();
    p.length = 1000, p.grout = -1000;
    cases.push_back({"negative grout cancelling the length", p});
    p = BasketParams();
    p.objX = 1e12f;
    cases.push_back({"column shift too large for the pitch", p});
    p = BasketParams();
    p.objY = 1e12f;
    cases.push_back({"row shift too large for the pitch", p});
    p = BasketParams();
    p.length = 1e-4f, p.grout = 0, p.objX = 1e6f, p.objY = 1e6f;
    cases.push_back({"pitch below the float spacing at the start", p});
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(BoardCount(), 100000);
        Lcg g(7);
        g.Skip(9 * BoardCount());
        EXPECT_EQ(runtime::rand(), g.Next());
    }
}

}  // namespace
}  // namespace plankset
