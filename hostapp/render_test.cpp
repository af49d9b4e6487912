// The rasteriser and shading of `hostapp render`, on small hand-made meshes and a stand-in
// texture map that records what the renderer asks of it.
#include "hostapp/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/scene/object.h"
#include "host/scene/shade_context.h"

namespace hostapp {
namespace {

// One triangle of a test mesh: its corners (counter-clockwise seen from +Z to face up) and its
// material id.
struct TestTri {
    Point3 p[3]{};
    MtlID mtl = 0;
};

// A mesh with three vertices of its own per triangle. When uvChannel is not negative, that
// channel holds each corner's texture coordinates (x / 40, y / 40, 0.5).
Mesh MakeMesh(const std::vector<TestTri>& tris, int uvChannel = -1) {
    Mesh mesh;
    const int n = static_cast<int>(tris.size());
    mesh.setNumVerts(3 * n);
    mesh.setNumFaces(n);
    for (int f = 0; f < n; ++f) {
        for (int c = 0; c < 3; ++c) mesh.setVert(3 * f + c, tris[static_cast<std::size_t>(f)].p[c]);
        Face& face = mesh.faces[static_cast<std::size_t>(f)];
        face.setVerts(static_cast<DWORD>(3 * f), static_cast<DWORD>(3 * f + 1),
                      static_cast<DWORD>(3 * f + 2));
        face.setMatID(tris[static_cast<std::size_t>(f)].mtl);
    }
    if (uvChannel >= 0) {
        mesh.setNumMaps(uvChannel + 1);
        mesh.setMapSupport(uvChannel);
        mesh.setNumMapVerts(uvChannel, 3 * n);
        mesh.setNumMapFaces(uvChannel, n);
        MeshMap& mm = mesh.Map(uvChannel);
        for (int v = 0; v < 3 * n; ++v) {
            const Point3& p = mesh.getVert(v);
            mm.tv[static_cast<std::size_t>(v)] = Point3(p.x / 40.0f, p.y / 40.0f, 0.5f);
        }
        for (int f = 0; f < n; ++f) {
            mm.tf[static_cast<std::size_t>(f)].setTVerts(static_cast<DWORD>(3 * f),
                                                         static_cast<DWORD>(3 * f + 1),
                                                         static_cast<DWORD>(3 * f + 2));
        }
    }
    return mesh;
}

// An axis-aligned rectangle at height z facing up, as two triangles.
void AddRect(std::vector<TestTri>& tris, float x0, float y0, float x1, float y1, float z,
             MtlID mtl) {
    tris.push_back({{Point3(x0, y0, z), Point3(x1, y0, z), Point3(x1, y1, z)}, mtl});
    tris.push_back({{Point3(x0, y0, z), Point3(x1, y1, z), Point3(x0, y1, z)}, mtl});
}

// A texture map that gives each material id its colour (black for the others) and records
// what the renderer does with it.
class RecordingMap : public Texmap {
  public:
    Class_ID ClassID() override { return Class_ID(0x7e570002, 0); }
    int RenderBegin(TimeValue t, ULONG flags) override {
        events.push_back("begin " + std::to_string(t) + " flags " + std::to_string(flags));
        return 1;
    }
    int RenderEnd(TimeValue t) override {
        events.push_back("end " + std::to_string(t));
        return 1;
    }
    void Update(TimeValue t, Interval& valid) override {
        events.push_back("update " + std::to_string(t));
        (void)valid;
    }
    AColor EvalColor(ShadeContext& sc) override {
        if (events.empty() || events.back() != "eval") events.push_back("eval");
        AColor cached;
        if (sc.GetCache(this, cached)) ++cacheHits;
        mtlSeen.insert(sc.mtlNum);
        nodeSeen.insert(sc.Node());
        timeSeen.insert(sc.CurTime());
        AColor c(0.0f, 0.0f, 0.0f, 1.0f);
        if (colourOfUVW) {
            const Point3 uvw = sc.UVW(uvChannel);
            c = AColor(uvw.x, uvw.y, uvw.z, 1.0f);
        } else if (auto it = colours.find(sc.mtlNum); it != colours.end()) {
            c = it->second;
        }
        sc.PutCache(this, c);
        return c;
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(0.0f, 0.0f, 0.0f); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    std::map<int, AColor> colours;
    // Instead of the colours: the texture coordinates of uvChannel as the colour.
    bool colourOfUVW = false;
    int uvChannel = 1;

    std::vector<std::string> events;
    int cacheHits = 0;
    std::set<int> mtlSeen;
    std::set<INode*> nodeSeen;
    std::set<TimeValue> timeSeen;
};

class TestNode : public INode {
  public:
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return 7; }
};

// A 40 x 40 picture of the world square [0, 40] x [0, 40]: picture x is world x, picture y is
// 40 - world y.
TopView Square40() {
    TopView view;
    view.size = 40;
    view.scale = 1.0f;
    view.left = 0.0f;
    view.top = 40.0f;
    return view;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel at column x, row y (from the top); its alpha must be opaque.
Rgb PixelAt(const Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          4u;
    EXPECT_EQ(image.rgba[i + 3], 255);
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// A colour whose channels are whole steps of 1/255, and the bytes it must show as.
AColor Steps(int r, int g, int b) {
    return AColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                  static_cast<float>(b) / 255.0f, 1.0f);
}

constexpr Rgb kBackground{kBackgroundGrey, kBackgroundGrey, kBackgroundGrey};

class RasteriserTest : public ::testing::Test {
  protected:
    Image Render(const Mesh& mesh, int uvChannel = -1, TimeValue t = 0) {
        Image image;
        RenderTopView(mesh, uvChannel, Square40(), map, &node, t, image);
        EXPECT_EQ(image.width, 40);
        EXPECT_EQ(image.height, 40);
        EXPECT_EQ(image.rgba.size(), 40u * 40u * 4u);
        return image;
    }

    RecordingMap map;
    TestNode node;
};

TEST(FitTopView, ShowsTheBoxWholeAndCentredWithASmallMargin) {
    struct Case {
        Box3 box;
        int size;
        float scale, left, top;
    };
    const Case cases[] = {
        // The default room: 5000 wide, so 1024 - 2 * 20 pixels take the width.
        {Box3(Point3(-2500, -2000, 0), Point3(2500, 2000, 1.5f)), 1024, 984.0f / 5000.0f,
         -512.0f / (984.0f / 5000.0f), 512.0f / (984.0f / 5000.0f)},
        // Taller than wide: the height decides, the width is centred.
        {Box3(Point3(0, 0, 0), Point3(10, 100, 0)), 100, 0.96f, 5.0f - 50.0f / 0.96f,
         50.0f + 50.0f / 0.96f},
        // A small picture has no margin.
        {Box3(Point3(0, 0, 0), Point3(20, 20, 0)), 40, 2.0f, 0.0f, 20.0f},
        // An empty box and a single point: one pixel per unit, the origin or the point centred.
        {Box3(), 10, 1.0f, -5.0f, 5.0f},
        {Box3(Point3(3, 4, 0), Point3(3, 4, 0)), 10, 1.0f, -2.0f, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const TopView view = FitTopView(c.box, c.size);
        EXPECT_EQ(view.size, c.size);
        EXPECT_FLOAT_EQ(view.scale, c.scale);
        EXPECT_NEAR(view.left, c.left, 1e-3f);
        EXPECT_NEAR(view.top, c.top, 1e-3f);
    }
    // +y is up the picture, +x to the right.
    const TopView view = FitTopView(Box3(Point3(0, 0, 0), Point3(100, 100, 0)), 100);
    EXPECT_NEAR(view.PictureX(0.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(view.PictureX(100.0f), 98.0f, 1e-4f);
    EXPECT_NEAR(view.PictureY(100.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(view.PictureY(0.0f), 98.0f, 1e-4f);
}

TEST_F(RasteriserTest, FlatTopShowsTheMapsColourExactlyAndTheBackgroundAroundIt) {
    // A square turned by 30 degrees, so its edges and its diagonal cross the pixels at odd
    // places; the pixels wholly inside it must not see the background through the diagonal.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    Point3 corners[4]{};
    for (int i = 0; i < 4; ++i) {
        const float u = (i == 1 || i == 2) ? 12.0f : -12.0f;
        const float v = i >= 2 ? 12.0f : -12.0f;
        corners[i] = Point3(20.0f + u * c - v * s, 20.0f + u * s + v * c, 2.0f);
    }
    std::vector<TestTri> tris = {{{corners[0], corners[1], corners[2]}, 5},
                                 {{corners[0], corners[2], corners[3]}, 5}};
    map.colours[5] = Steps(51, 102, 153);
    const Image image = Render(MakeMesh(tris));

    // Inside when the point lies within 12 of the centre along both of the square's axes.
    auto inside = [&](float px, float py) {
        const float x = px - 20.0f, y = (40.0f - py) - 20.0f;
        return std::fabs(x * c + y * s) < 11.99f && std::fabs(-x * s + y * c) < 11.99f;
    };
    int full = 0, clear = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const bool allIn = inside(fx, fy) && inside(fx + 1, fy) && inside(fx, fy + 1) &&
                               inside(fx + 1, fy + 1);
            const float dx = fx + 0.5f - 20.0f, dy = fy + 0.5f - 20.0f;
            // Beyond the square's corners (12 * sqrt 2 from the centre) and half a pixel's
            // diagonal more.
            const bool allOut = std::sqrt(dx * dx + dy * dy) > 17.0f + 0.75f;
            if (allIn) {
                ++full;
                EXPECT_EQ(PixelAt(image, x, y), (Rgb{51, 102, 153})) << x << ", " << y;
            } else if (allOut) {
                ++clear;
                EXPECT_EQ(PixelAt(image, x, y), kBackground) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(full, 400);
    EXPECT_GT(clear, 200);
}

TEST_F(RasteriserTest, TheHighestFaceShowsWhateverTheOrderOfTheFaces) {
    map.colours[1] = Steps(200, 0, 0);
    map.colours[2] = Steps(0, 200, 0);
    for (bool lowFirst : {true, false}) {
        SCOPED_TRACE(lowFirst);
        std::vector<TestTri> low, high;
        AddRect(low, 4, 4, 24, 24, 0.0f, 1);
        AddRect(high, 14, 14, 34, 34, 3.0f, 2);
        std::vector<TestTri> tris = lowFirst ? low : high;
        const std::vector<TestTri>& second = lowFirst ? high : low;
        tris.insert(tris.end(), second.begin(), second.end());
        const Image image = Render(MakeMesh(tris));
        // World (8, 8) is only under the low face, (20, 20) under both, (30, 30) only under
        // the high one; picture row = 40 - world y.
        EXPECT_EQ(PixelAt(image, 8, 31), (Rgb{200, 0, 0}));
        EXPECT_EQ(PixelAt(image, 20, 19), (Rgb{0, 200, 0}));
        EXPECT_EQ(PixelAt(image, 30, 9), (Rgb{0, 200, 0}));
        EXPECT_EQ(PixelAt(image, 36, 36), kBackground);
    }
}

TEST_F(RasteriserTest, FacesTurnedDownOrSeenEdgeOnShowNothing) {
    map.colours[1] = Steps(10, 20, 30);
    map.colours[2] = Steps(250, 250, 250);
    map.colours[3] = Steps(250, 0, 250);
    std::vector<TestTri> tris;
    AddRect(tris, 0, 0, 40, 40, 0.0f, 1);
    // Above it: a face turned down (clockwise seen from above) and a wall standing upright.
    tris.push_back({{Point3(5, 5, 9), Point3(5, 35, 9), Point3(35, 5, 9)}, 2});
    tris.push_back({{Point3(5, 20, 0), Point3(35, 20, 0), Point3(35, 20, 9)}, 3});
    const Image image = Render(MakeMesh(tris));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(image, x, y), (Rgb{10, 20, 30}));
    }
    EXPECT_EQ(map.mtlSeen, std::set<int>{1});
}

TEST_F(RasteriserTest, LightFromAboveScalesByTheNormalsZ) {
    map.colours[4] = Steps(254, 254, 102);
    struct Case {
        float degrees;
        Rgb expected;
    };
    // The colour times cos(tilt), rounded to the nearest byte.
    const Case cases[] = {
        {0.0f, {254, 254, 102}},
        {45.0f, {180, 180, 72}},
        {60.0f, {127, 127, 51}},
        {85.0f, {22, 22, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // A plane rising along x: z = x tan(tilt), over the whole picture.
        const float slope = std::tan(c.degrees * 3.14159265f / 180.0f);
        std::vector<TestTri> tris;
        auto at = [&](float x, float y) { return Point3(x, y, x * slope); };
        tris.push_back({{at(0, 0), at(40, 0), at(40, 40)}, 4});
        tris.push_back({{at(0, 0), at(40, 40), at(0, 40)}, 4});
        const Image image = Render(MakeMesh(tris));
        EXPECT_EQ(PixelAt(image, 20, 20), c.expected);
        EXPECT_EQ(PixelAt(image, 3, 35), c.expected);
    }
}

TEST_F(RasteriserTest, PixelsAtAnEdgeBlendByTheSamplesEachFaceCovers) {
    map.colours[1] = Steps(255, 255, 255);
    map.colours[2] = Steps(0, 0, 0);
    // White up to x = 10.25: in column 10 one sample column of four is white. With nothing
    // beyond, the rest is background; with black beyond, the rest is black.
    std::vector<TestTri> white;
    AddRect(white, 0, 0, 10.25f, 40, 0.0f, 1);
    const Image alone = Render(MakeMesh(white));
    // 0.25 * 255 + 0.75 * 48 = 99.75
    EXPECT_EQ(PixelAt(alone, 10, 20), (Rgb{100, 100, 100}));
    EXPECT_EQ(PixelAt(alone, 9, 20), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(alone, 11, 20), kBackground);

    std::vector<TestTri> both = white;
    AddRect(both, 10.25f, 0, 40, 40, 0.0f, 2);
    const Image joined = Render(MakeMesh(both));
    EXPECT_EQ(PixelAt(joined, 10, 20), (Rgb{64, 64, 64}));  // 0.25 * 255 = 63.75
    EXPECT_EQ(PixelAt(joined, 11, 20), (Rgb{0, 0, 0}));
}

TEST_F(RasteriserTest, SharedEdgesLetNoBackgroundThrough) {
    // The whole picture covered by white and black faces that meet along their edges: every
    // pixel is white and black in sixteenths and nowhere mixed with the background, also
    // where an edge runs exactly through samples.
    map.colours[1] = Steps(255, 255, 255);
    map.colours[2] = Steps(0, 0, 0);
    const Point3 a(0, 0, 0), b(40, 0, 0), c(40, 40, 0), d(0, 40, 0);
    const Point3 m(13.3f, 0, 0), n(27.1f, 40, 0), o(21.7f, 17.9f, 0);
    std::vector<TestTri> slanted = {
        {{a, m, o}, 1}, {{m, b, o}, 2}, {{b, c, o}, 1},
        {{c, n, o}, 2}, {{n, d, o}, 1}, {{d, a, o}, 2},
    };
    // The diagonal passes through every sample whose x and y add up to 40.
    std::vector<TestTri> diagonal = {{{a, b, c}, 1}, {{a, c, d}, 2}};
    // The samples of column 10 sit at x = 10.125, 10.375, ...
    std::vector<TestTri> onSamples;
    AddRect(onSamples, 0, 0, 10.125f, 40, 0.0f, 1);
    AddRect(onSamples, 10.125f, 0, 40, 40, 0.0f, 2);

    std::set<int> sixteenths;
    for (int k = 0; k <= 16; ++k) sixteenths.insert(static_cast<int>(255.0f * k / 16.0f + 0.5f));
    for (const auto* tris : {&slanted, &diagonal, &onSamples}) {
        SCOPED_TRACE(tris->size());
        const Image image = Render(MakeMesh(*tris));
        int blended = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Rgb p = PixelAt(image, x, y);
                ASSERT_TRUE(p.r == p.g && p.g == p.b) << p;
                ASSERT_EQ(sixteenths.count(p.r), 1u) << x << ", " << y << ": " << p;
                blended += p.r != 0 && p.r != 255 ? 1 : 0;
            }
        }
        EXPECT_GE(blended, 40);
    }
}

TEST_F(RasteriserTest, EachPointIsShadedAfreshWithTheFacesMaterialTheNodeAndTheTime) {
    map.colours[3] = Steps(1, 2, 3);
    map.colours[9] = Steps(4, 5, 6);
    std::vector<TestTri> tris;
    AddRect(tris, 0, 0, 20, 40, 0.0f, 3);
    AddRect(tris, 20, 0, 40, 40, 0.0f, 9);
    const Image image = Render(MakeMesh(tris), -1, 480);
    EXPECT_EQ(PixelAt(image, 5, 5), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelAt(image, 35, 5), (Rgb{4, 5, 6}));
    EXPECT_EQ(map.mtlSeen, (std::set<int>{3, 9}));
    EXPECT_EQ(map.nodeSeen, std::set<INode*>{&node});
    EXPECT_EQ(map.timeSeen, std::set<TimeValue>{480});
    // The cache is cleared before every point: the map never finds its own earlier colour.
    EXPECT_EQ(map.cacheHits, 0);
    // A render with flags 0 is begun and the map updated before the first point, and the
    // render is ended after the last.
    EXPECT_EQ(map.events,
              (std::vector<std::string>{"begin 480 flags 0", "update 480", "eval", "end 480"}));
}

TEST_F(RasteriserTest, TextureCoordinatesAreInterpolatedAtThePixelCentre) {
    // Channel 3 holds (x / 40, y / 40, 0.5); the map shows them as the colour.
    map.colourOfUVW = true;
    map.uvChannel = 3;
    std::vector<TestTri> tris;
    AddRect(tris, 0, 0, 40, 40, 0.0f, 1);
    // The other face is turned a different way, so that its weights differ.
    tris[1] = {{Point3(0, 40, 0), Point3(0, 0, 0), Point3(40, 40, 0)}, 1};
    const Image image = Render(MakeMesh(tris, 3), 3);
    for (int y = 0; y < 40; y += 3) {
        for (int x = 0; x < 40; x += 3) {
            const float u = (static_cast<float>(x) + 0.5f) / 40.0f;
            const float v = (40.0f - (static_cast<float>(y) + 0.5f)) / 40.0f;
            const Rgb p = PixelAt(image, x, y);
            EXPECT_NEAR(p.r, u * 255.0f, 0.51f) << x << ", " << y;
            EXPECT_NEAR(p.g, v * 255.0f, 0.51f) << x << ", " << y;
            EXPECT_NEAR(p.b, 0.5f * 255.0f, 0.51f);
        }
    }

    // A mesh without the channel gives the map no coordinates: (0, 0, 0).
    map.events.clear();
    const Image none = Render(MakeMesh(tris), 3);
    EXPECT_EQ(PixelAt(none, 20, 20), (Rgb{0, 0, 0}));
}

TEST_F(RasteriserTest, AnEmptyMeshGivesTheBackgroundAndStillBeginsAndEndsTheRender) {
    const Image image = Render(Mesh());
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(image, x, y), kBackground);
    }
    EXPECT_EQ(map.events, (std::vector<std::string>{"begin 0 flags 0", "update 0", "end 0"}));
}

}  // namespace
}  // namespace hostapp
