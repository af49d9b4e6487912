// The Hexagon pattern against an independent computation of the same draws, hand-computed
// tiles, its shifted rows, the gaps it leaves and the loops that cannot advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "host/runtime/runtime_rand.h"
#include "plankset/testing/lcg.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::Lcg;

// The parameters the pattern reads, in stored units.
struct HexParams {
    float radius = 1000;  // Length
    float grout = 0.2f;
    float maxRotation = 0, rotationR = 0, rotationSpread = 0.5f;
    float offX = 0, offXR = 0, offXS = 0.5f, offY = 0, offYR = 0, offYS = 0.5f;
    bool offLock = true;
    float tilt = 0, tiltR = 0, tiltS = 0.5f;
    float overlap = 0, scale = 1, objX = 0, objY = 0;
};

struct RefTile {
    Point3 corners[6];
    Point3 centre;
    float rotation = 0;
    bool tilted = false;
    float tiltDirection = 0, tiltAmount = 0, tiltMin = 0, tiltExtent = 0;
};

struct RefFloor {
    std::vector<RefTile> tiles;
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

RefFloor ReferenceHexagon(const HexParams& p, const Box3& box, std::uint32_t seed) {
    RefFloor out;
    Lcg g(seed);
    const float s = p.scale;
    const float R = p.radius * s;
    const float h = R * 0.8660254f;
    const float gap = p.grout * s;
    const float A = p.overlap * s + gap;
    const float xMax = Lesser(A * 0.5f, p.offX * s), xMin = Lesser(A * 0.5f, p.offXR * s);
    const float yMax = Lesser(A * 0.5f, (p.offLock ? p.offX : p.offY) * s);
    const float yMin = Lesser(A * 0.5f, (p.offLock ? p.offXR : p.offYR) * s);
    const float xSkew = 1.0f - p.offXS, ySkew = 1.0f - (p.offLock ? p.offXS : p.offYS);
    const float W = box.pmax.x - box.pmin.x, H = box.pmax.y - box.pmin.y;
    const Point3 outline[6] = {{0, -R, 0}, {h, -R * 0.5f, 0}, {h, R * 0.5f, 0},
                               {0, R, 0},  {-h, R * 0.5f, 0}, {-h, -R * 0.5f, 0}};

    float y = (-R - gap) - p.objY * s;
    for (int r = 0; y < (R + H) + gap; ++r, y = y + ((R * 0.5f + R) + gap * 0.8660254f)) {
        float x = -p.objX * s - h;
        if (r % 2 == 1) x = (-p.objX * s - h) - (gap * 0.5f + h);
        for (; x < (h + W) + gap; x = x + ((h + h) + gap)) {
            RefTile t;
            float jx = RefSkewed(g, xMax, xMin, xSkew);
            float jy = RefSkewed(g, yMax, yMin, ySkew);
            if (g.Next() & 1) jx = -jx;
            if (g.Next() & 1) jy = -jy;
            t.centre = Point3((box.pmin.x + x) + jx, (box.pmin.y + y) + jy, 0);
            for (int k = 0; k < 6; ++k) {
                t.corners[k] = Point3(outline[k].x + t.centre.x, outline[k].y + t.centre.y, 0);
            }
            float rot = 0.0f;
            if (p.maxRotation > 0.00001f) {
                float f = RefSkewed(g, p.maxRotation, p.rotationR, 1.0f - p.rotationSpread);
                float across = RefFit(2 * R, 2 * R, A - 2.0f * std::fabs(jy)) * f;
                float along = RefFit(2 * R, 2 * R, A - 2.0f * std::fabs(jx)) * f;
                float v = along > across ? across : along;
                rot = (g.Next() & 1) ? v : -v;
            } else {
                g.Next();
            }
            t.rotation = rot;
            if (p.tilt * s > 0.00001f) {
                t.tilted = true;
                t.tiltDirection = g.Uniform() * 6.2831855f;
                const float cs = std::cos(t.tiltDirection), sn = std::sin(t.tiltDirection);
                float lo = 3.4028235e38f, hi = 1.1754944e-38f;
                for (const Point3& k : t.corners) {
                    float xr = (k.x - t.centre.x) * cs - (k.y - t.centre.y) * sn;
                    lo = std::fmin(lo, xr);
                    hi = std::fmax(hi, xr);
                }
                t.tiltAmount = RefSkewed(g, p.tilt * s, p.tiltR * s, 1.0f - p.tiltS);
                t.tiltMin = lo;
                t.tiltExtent = hi - lo;
            } else {
                g.Skip(2);
            }
            if (rot != 0.0f) {
                const float cs = std::cos(rot), sn = std::sin(rot);
                for (Point3& k : t.corners) {
                    float rx = k.x - t.centre.x, ry = k.y - t.centre.y;
                    k = Point3(t.centre.x + rx * cs - ry * sn, t.centre.y + rx * sn + ry * cs, 0);
                }
            }
            g.Skip(2);  // U and V offsets, unused
            out.tiles.push_back(t);
        }
    }
    out.after = g;
    return out;
}

class HexagonPatternTest : public testing::ModifierFixture {
  protected:
    void Apply(const HexParams& p) {
        // The offset lock off first, so that setting the x offsets leaves the y ones alone.
        SetInt(Offset_L, 0);
        Set(Length, p.radius), Set(GroutLength, p.grout);
        Set(MaxRotation, p.maxRotation), Set(Rotation_R, p.rotationR);
        Set(RotationSpread, p.rotationSpread);
        Set(Offset_X, p.offX), Set(Offset_X_R, p.offXR), Set(Offset_X_S, p.offXS);
        Set(Offset_Y, p.offY), Set(Offset_Y_R, p.offYR), Set(Offset_Y_S, p.offYS);
        Set(Tilt, p.tilt), Set(Tilt_R, p.tiltR), Set(Tilt_S, p.tiltS);
        Set(MaxOverlap, p.overlap), Set(Scale, p.scale);
        Set(ObjOffsetX, p.objX), Set(ObjOffsetY, p.objY);
        SetInt(Offset_L, p.offLock);
        // Options this pattern must ignore: set, so that a stray use shows.
        SetInt(RandomOffsetU, 1), SetInt(RandomOffsetV, 1);
        Set(Width, 37), SetInt(Grout_L, 0), Set(GroutWidth, 9);
    }
    void Build(const Box3& box, std::uint32_t seed) {
        mesh.FreeAll();
        boards = BoardSet();
        runtime::srand(seed);
        mod->BuildHexagonPattern(box, mesh, boards.centres, boards.rotations, boards.uOffsets,
                                 boards.vOffsets, boards.tiltDirections, boards.tiltAmounts,
                                 boards.tiltMins, boards.tiltExtents);
    }
    int TileCount() const { return static_cast<int>(boards.centres.size()); }
    const Point3& Corner(int tile, int k) const {
        return mesh.verts[static_cast<std::size_t>(6 * tile + k)];
    }

    Mesh mesh;
    BoardSet boards;
};

HexParams Varied() {
    HexParams p;
    p.radius = 40, p.grout = 3;
    p.maxRotation = 0.5f, p.rotationR = 0.2f, p.rotationSpread = 0.3f;
    p.offX = 2, p.offXR = 0.5f, p.offXS = 0.4f, p.offY = 1.5f, p.offYR = 0.2f, p.offYS = 0.7f;
    p.offLock = false;
    p.tilt = 2, p.tiltR = 0.5f, p.tiltS = 0.6f;
    p.overlap = 3, p.scale = 1.5f, p.objX = 30, p.objY = 12;
    return p;
}

struct NamedCase {
    const char* name;
    HexParams params;
};

std::vector<NamedCase> Cases() {
    std::vector<NamedCase> cases;
    cases.push_back({"defaults", HexParams()});
    cases.push_back({"everything varied", Varied()});
    HexParams p = Varied();
    p.maxRotation = 0, p.tilt = 0;
    cases.push_back({"rotation and tilt off", p});
    p = Varied();
    p.offLock = true;
    cases.push_back({"offset lock on", p});
    p = Varied();
    p.maxRotation = 1.0f, p.rotationR = 1.0f, p.overlap = 40, p.offX = 1e6f, p.offXR = 1e6f;
    cases.push_back({"full rotation, jitter and a wide overlap", p});
    p = Varied();
    p.grout = 0, p.overlap = 0;
    cases.push_back({"no gap: no room to move or turn", p});
    return cases;
}

TEST_F(HexagonPatternTest, MatchesAnIndependentComputationOfTheDraws) {
    for (const NamedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Box3 box = c.params.radius > 500 ? Box3(Point3(-100, -50, 0), Point3(9000, 7000, 0))
                                               : Box3(Point3(-100, -50, 0), Point3(900, 400, 0));
        Apply(c.params);
        Build(box, 4242);
        RefFloor ref = ReferenceHexagon(c.params, box, 4242);

        ASSERT_GT(ref.tiles.size(), 8u);
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumVerts()), 6 * ref.tiles.size());
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumFaces()), 4 * ref.tiles.size());
        ASSERT_EQ(boards.centres.size(), ref.tiles.size());
        const bool storesRotation = c.params.maxRotation != 0.0f;
        ASSERT_EQ(boards.rotations.size(), storesRotation ? ref.tiles.size() : 0u);
        const bool tilted = c.params.tilt * c.params.scale > 0.00001f;
        ASSERT_EQ(boards.tiltDirections.size(), tilted ? ref.tiles.size() : 0u);
        ASSERT_EQ(boards.tiltAmounts.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltMins.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltExtents.size(), boards.tiltDirections.size());
        // The pattern stores no texture offsets, whatever the options say.
        EXPECT_TRUE(boards.uOffsets.empty());
        EXPECT_TRUE(boards.vOffsets.empty());

        for (std::size_t t = 0; t < ref.tiles.size(); ++t) {
            const RefTile& r = ref.tiles[t];
            const int tile = static_cast<int>(t);
            for (int k = 0; k < 6; ++k) {
                const Point3& got = Corner(tile, k);
                if (r.rotation == 0.0f) {
                    ASSERT_EQ(got, r.corners[k]) << "tile " << t << " corner " << k;
                } else {
                    ASSERT_NEAR(got.x, r.corners[k].x, 1e-3f) << "tile " << t << " corner " << k;
                    ASSERT_NEAR(got.y, r.corners[k].y, 1e-3f) << "tile " << t << " corner " << k;
                    ASSERT_EQ(got.z, 0.0f);
                }
            }
            ASSERT_EQ(boards.centres[t], r.centre) << "tile " << t;
            if (storesRotation) {
                ASSERT_EQ(boards.rotations[t], r.rotation) << "tile " << t;
            }
            for (int f = 0; f < 4; ++f) {
                ASSERT_EQ(mesh.faces[4 * t + static_cast<std::size_t>(f)].getMatID(),
                          static_cast<MtlID>(t));
            }
            if (r.tilted) {
                ASSERT_EQ(boards.tiltDirections[t], r.tiltDirection) << "tile " << t;
                ASSERT_EQ(boards.tiltAmounts[t], r.tiltAmount) << "tile " << t;
                ASSERT_NEAR(boards.tiltMins[t], r.tiltMin, 1e-3f) << "tile " << t;
                ASSERT_NEAR(boards.tiltExtents[t], r.tiltExtent, 1e-3f) << "tile " << t;
            }
        }
        // The generator drew exactly what the reference drew.
        EXPECT_EQ(runtime::rand(), ref.after.Next());
    }
}

// Nine draws per tile, ten when rotation is on; `rotations` is filled whenever MaxRotation is
// not 0, with zeros while the rotation is still off.
TEST_F(HexagonPatternTest, DrawsNinePerTileOrTenWithRotation) {
    struct Case {
        float maxRotation;
        int draws;
        bool stored;
    };
    const Case cases[] = {
        {0.0f, 9, false}, {0.000005f, 9, true}, {-0.3f, 9, true}, {0.5f, 10, true}};
    const Box3 box(Point3(0, 0, 0), Point3(400, 300, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxRotation);
        HexParams p = Varied();
        p.maxRotation = c.maxRotation, p.rotationR = 0;
        p.tilt = 0;  // the tilt still draws its two values
        Apply(p);
        Build(box, 99);
        ASSERT_GT(TileCount(), 0);
        Lcg g(99);
        g.Skip(c.draws * TileCount());
        EXPECT_EQ(runtime::rand(), g.Next());
        ASSERT_EQ(boards.rotations.size(), c.stored ? boards.centres.size() : 0u);
        if (c.draws == 9) {
            for (float r : boards.rotations) EXPECT_EQ(r, 0.0f);
        } else {
            EXPECT_TRUE(std::any_of(boards.rotations.begin(), boards.rotations.end(),
                                    [](float r) { return r != 0.0f; }));
        }
    }
}

// R 10, gap 2, box (0, 0)-(30, 20), no jitter: h = 10 cos 30 = 8.660254. Rows start at
// y = -R - g = -12 and step 1.5 R + g cos 30 = 16.732051 while y < R + H + g = 32 (three rows);
// tiles start at x = -h (odd rows at -h - (g / 2 + h) = -18.320508) and step 2 h + g = 19.320508
// while x < h + W + g = 40.660254: three tiles in even rows, four in odd ones.
TEST_F(HexagonPatternTest, HandComputedTiles) {
    HexParams p;
    p.radius = 10, p.grout = 2;
    Apply(p);
    Build(Box3(Point3(0, 0, 0), Point3(30, 20, 0)), 5);
    ASSERT_EQ(TileCount(), 10);
    struct Expected {
        int tile;
        float cx, cy;
        float corners[6][2];
    };
    const Expected expected[] = {
        {0,
         -8.660254f,
         -12.0f,
         {{-8.660254f, -22},
          {0, -17},
          {0, -7},
          {-8.660254f, -2},
          {-17.320508f, -7},
          {-17.320508f, -17}}},
        {1,
         10.660254f,
         -12.0f,
         {{10.660254f, -22},
          {19.320508f, -17},
          {19.320508f, -7},
          {10.660254f, -2},
          {2, -7},
          {2, -17}}},
        {3,
         -18.320508f,
         4.732051f,
         {{-18.320508f, -5.267949f},
          {-9.660254f, -0.267949f},
          {-9.660254f, 9.732051f},
          {-18.320508f, 14.732051f},
          {-26.980762f, 9.732051f},
          {-26.980762f, -0.267949f}}},
        {7,
         -8.660254f,
         21.464102f,
         {{-8.660254f, 11.464102f},
          {0, 16.464102f},
          {0, 26.464102f},
          {-8.660254f, 31.464102f},
          {-17.320508f, 26.464102f},
          {-17.320508f, 16.464102f}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.tile);
        const Point3& c = boards.centres[static_cast<std::size_t>(e.tile)];
        EXPECT_NEAR(c.x, e.cx, 1e-5f);
        EXPECT_NEAR(c.y, e.cy, 1e-5f);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(Corner(e.tile, k).x, e.corners[k][0], 1e-5f) << "corner " << k;
            EXPECT_NEAR(Corner(e.tile, k).y, e.corners[k][1], 1e-5f) << "corner " << k;
            EXPECT_EQ(Corner(e.tile, k).z, 0.0f);
        }
    }
    // Tile 1 is one six-sided polygon: a fan of four triangles from its first vertex, with the
    // tile's index as material id.
    for (int f = 0; f < 4; ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(4 + f)];
        EXPECT_EQ(face.v[0], 6u);
        EXPECT_EQ(face.v[1], static_cast<DWORD>(7 + f));
        EXPECT_EQ(face.v[2], static_cast<DWORD>(8 + f));
        EXPECT_EQ(face.getMatID(), 1);
    }
}

// Rows stack 1.5 R + g cos 30 apart; within a row tiles are 2h + g apart; every odd row starts
// half a tile and half a gap further left, so its tiles sit between those of the even rows.
TEST_F(HexagonPatternTest, OddRowsAreShiftedByHalfATile) {
    HexParams p;
    p.radius = 25, p.grout = 3, p.objX = 7, p.objY = 4, p.scale = 1.2f;
    Apply(p);
    const Box3 box(Point3(-13, 21, 0), Point3(400, 300, 0));
    Build(box, 3);
    const float s = 1.2f, R = 25 * s, g = 3 * s, h = R * 0.8660254f;
    std::map<float, std::vector<float>> rows;  // row y -> tile x in order
    for (const Point3& c : boards.centres) rows[c.y].push_back(c.x);
    ASSERT_GE(rows.size(), 6u);
    float previousY = 0;
    int r = 0;
    for (const auto& [y, xs] : rows) {
        SCOPED_TRACE(r);
        const float expectedStart = box.pmin.x - 7 * s - h - (r % 2 ? g * 0.5f + h : 0.0f);
        EXPECT_NEAR(xs.front(), expectedStart, 1e-3f);
        for (std::size_t t = 1; t < xs.size(); ++t)
            EXPECT_NEAR(xs[t] - xs[t - 1], 2 * h + g, 1e-3f);
        // Tiles run until they are past the box's right edge by more than half a tile.
        EXPECT_GE(xs.back() + 2 * h + g, box.pmax.x + h + g - 1e-3f);
        if (r == 0) {
            EXPECT_NEAR(y, box.pmin.y - R - g - 4 * s, 1e-3f);
        } else {
            EXPECT_NEAR(y - previousY, 1.5f * R + g * 0.8660254f, 1e-3f);
        }
        previousY = y, ++r;
    }
    EXPECT_GE(previousY + 1.5f * R + g * 0.8660254f, box.pmax.y + R + g - 1e-3f);
}

float PointSegmentDistance(const Point3& p, const Point3& a, const Point3& b) {
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double apx = p.x - a.x, apy = p.y - a.y;
    const double len2 = abx * abx + aby * aby;
    const double t = len2 > 0 ? std::clamp((apx * abx + apy * aby) / len2, 0.0, 1.0) : 0.0;
    const double dx = apx - t * abx, dy = apy - t * aby;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The largest gap between the projections of two convex polygons on one of their edge normals:
// negative when they overlap, else a lower bound of their distance that equals it when their
// closest features are parallel edges (as between neighbouring tiles).
float ConvexSeparation(const Point3* a, const Point3* b, int n) {
    float best = -1e30f;
    for (const Point3* poly : {a, b}) {
        for (int k = 0; k < n; ++k) {
            const Point3& p = poly[k];
            const Point3& q = poly[(k + 1) % n];
            double nx = q.y - p.y, ny = -(q.x - p.x);
            const double len = std::sqrt(nx * nx + ny * ny);
            nx /= len, ny /= len;
            double aMin = 1e300, aMax = -1e300, bMin = 1e300, bMax = -1e300;
            for (int j = 0; j < n; ++j) {
                const double pa =
                    static_cast<double>(a[j].x) * nx + static_cast<double>(a[j].y) * ny;
                const double pb =
                    static_cast<double>(b[j].x) * nx + static_cast<double>(b[j].y) * ny;
                aMin = std::min(aMin, pa), aMax = std::max(aMax, pa);
                bMin = std::min(bMin, pb), bMax = std::max(bMax, pb);
            }
            best = std::max(best, static_cast<float>(std::max(bMin - aMax, aMin - bMax)));
        }
    }
    return best;
}

// Without rotation, jitter and overlap every tile is g from each of its neighbours, across the
// vertical edges within a row and across the slanted edges between rows, and no two overlap.
TEST_F(HexagonPatternTest, NeighboursKeepTheGap) {
    HexParams p;
    p.radius = 20, p.grout = 2.5f, p.objX = 3;
    Apply(p);
    Build(Box3(Point3(5, -7, 0), Point3(250, 200, 0)), 17);
    const float g = 2.5f, pitch = 2 * 20 * 0.8660254f + g;
    const int count = TileCount();
    ASSERT_GT(count, 30);
    for (int a = 0; a < count; ++a) {
        int neighbours = 0;
        for (int b = 0; b < count; ++b) {
            if (a == b) continue;
            const Point3 d = boards.centres[static_cast<std::size_t>(a)] -
                             boards.centres[static_cast<std::size_t>(b)];
            const float between = std::sqrt(d.x * d.x + d.y * d.y);
            const float separation = ConvexSeparation(&Corner(a, 0), &Corner(b, 0), 6);
            if (between < 1.5f * pitch) {
                // A neighbour: its centre is one pitch away and its nearest edge g away.
                EXPECT_NEAR(between, pitch, 1e-3f) << "tiles " << a << ", " << b;
                EXPECT_NEAR(separation, g, 1e-3f) << "tiles " << a << ", " << b;
                float nearest = 1e30f;
                for (int k = 0; k < 6; ++k) {
                    for (int j = 0; j < 6; ++j) {
                        nearest = std::min({nearest,
                                            PointSegmentDistance(Corner(a, k), Corner(b, j),
                                                                 Corner(b, (j + 1) % 6)),
                                            PointSegmentDistance(Corner(b, k), Corner(a, j),
                                                                 Corner(a, (j + 1) % 6))});
                    }
                }
                EXPECT_NEAR(nearest, g, 1e-3f) << "tiles " << a << ", " << b;
                ++neighbours;
            } else {
                EXPECT_GT(separation, g) << "tiles " << a << ", " << b;
            }
        }
        EXPECT_GE(neighbours, 2) << "tile " << a;
    }
}

// However large the offsets, a tile moves at most half its allowance (overlap plus gap) from
// its place in the grid, in x and in y.
TEST_F(HexagonPatternTest, DisplacementStaysWithinHalfTheAllowance) {
    HexParams p;
    p.radius = 20, p.grout = 2, p.overlap = 3, p.scale = 2;
    p.offX = 1e5f, p.offXR = 50, p.offY = 1e5f, p.offYR = 1e3f, p.offLock = false;
    Apply(p);
    const Box3 box(Point3(0, 0, 0), Point3(300, 300, 0));
    Build(box, 23);
    const float R = 40, g = 4, h = R * 0.8660254f, half = (3 * 2 + g) * 0.5f;
    const float rowPitch = (R * 0.5f + R) + g * 0.8660254f, tilePitch = (h + h) + g;
    ASSERT_GT(TileCount(), 20);
    // Walk the grid as the layout does and compare each centre with its place.
    int t = 0;
    float maxX = 0, maxY = 0;
    float y = -R - g;
    for (int r = 0; y < (R + 300) + g; ++r, y += rowPitch) {
        for (float x = r % 2 ? -h - (g * 0.5f + h) : -h; x < (h + 300) + g; x += tilePitch) {
            ASSERT_LT(t, TileCount());
            const Point3& c = boards.centres[static_cast<std::size_t>(t++)];
            maxX = std::max(maxX, std::fabs(c.x - x));
            maxY = std::max(maxY, std::fabs(c.y - y));
        }
    }
    EXPECT_EQ(t, TileCount());
    EXPECT_LE(maxX, half + 1e-4f);
    EXPECT_LE(maxY, half + 1e-4f);
    EXPECT_GT(maxX, half * 0.5f);  // the bound is reached for, not just met by standing still
    EXPECT_GT(maxY, half * 0.5f);
}

// Layouts whose steps do not move on: each must end, and every tile it did lay took its full
// draws.
TEST_F(HexagonPatternTest, LoopsThatCannotAdvanceEnd) {
    std::vector<NamedCase> cases;
    HexParams p;
    p.radius = 0, p.grout = 0;
    cases.push_back({"no pitch", p});
    p = HexParams();
    p.radius = -500;
    cases.push_back({"negative radius from a script", p});
    p = HexParams();
    p.objX = 1e12f;
    cases.push_back({"tile shift too large for the pitch", p});
    p = HexParams();
    p.objY = 1e12f;
    cases.push_back({"row shift too large for the pitch", p});
    p = HexParams();
    p.radius = 1e-4f, p.grout = 0, p.objX = 1e6f, p.objY = 1e6f;
    cases.push_back({"pitch below the float spacing at the start", p});
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.params);
        Build(Box3(Point3(0, 0, 0), Point3(5000, 4000, 0)), 7);
        EXPECT_LT(TileCount(), 100000);
        Lcg g(7);
        g.Skip(9 * TileCount());
        EXPECT_EQ(runtime::rand(), g.Next());
    }
}

}  // namespace
}  // namespace plankset
