// Shading contexts, the viewport picture of a map, and the Bitmap texture.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "host/scene/bitmap_texture.h"
#include "host/scene/host_classes.h"
#include "host/scene/image_io.h"
#include "host/scene/shade_context.h"

namespace {

// Builds a wide path inside the test framework's temporary directory, since the image and texture
// calls here take wide strings.
std::wstring TempPath(const char* name) {
    return (std::filesystem::path(::testing::TempDir()) / name).wstring();
}

// Fails on each of the four channels that differs from the wanted colour by more than tol; the
// default of 1e-6 allows only float rounding.
void ExpectColorNear(const AColor& got, const AColor& want, float tol = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

// A map whose colour is its texture coordinates.
class UVTex : public Texmap {
  public:
    // Red is u and green is v of mapping channel 1, so every sampled point gives a colour that can
    // be predicted from where it was sampled.
    AColor EvalColor(ShadeContext& sc) override {
        Point3 uvw = sc.UVW(1);
        return AColor(uvw.x, uvw.y, 0.0f, 1.0f);
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
    // Narrows the validity to times 0 to 10, so the viewport test can see whether the map's own
    // interval reaches the caller.
    void Update(TimeValue, Interval& valid) override { valid &= Interval(0, 10); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
};

class Maker : public TexHandleMaker {
  public:
    // Frees the picture it receives and makes no handle.
    TexHandle* MakeHandle(BITMAPINFO* bmi) override {
        delete bmi;
        return nullptr;
    }
};

TEST(ShadeContext, ChannelsHoldTheirCoordinates) {
    ShadeContext sc;
    // A fresh context reads zero from a channel that was never set.
    EXPECT_EQ(sc.UVW(1), Point3(0, 0, 0));
    for (int ch : {1, 2, 99, 7})
        EXPECT_EQ(sc.SetUVW(ch, Point3(1, 2, static_cast<float>(ch))), TRUE);
    EXPECT_EQ(sc.SetUVW(8, Point3()), FALSE);  // all places taken
    // Setting a channel that already has a place overwrites it without taking a new place, so it
    // succeeds even though all places are full.
    EXPECT_EQ(sc.SetUVW(99, Point3(0, 0, 3.5f)), TRUE);
    EXPECT_EQ(sc.UVW(99).z, 3.5f);
    // Overwriting channel 99 left channel 7's value as it was.
    EXPECT_EQ(sc.UVW(7).z, 7.0f);
    sc.ClearUVW();
    // After ClearUVW a channel that was set reads back as zero again.
    EXPECT_EQ(sc.UVW(7), Point3(0, 0, 0));
}

TEST(ShadeContext, CacheKeepsOneValueOfEachKindPerMap) {
    ShadeContext sc;
    UVTex maps[ShadeContext::kCacheEntries + 1];
    AColor c;
    Point3 p{};
    float f = 0.0f;
    EXPECT_EQ(sc.GetCache(&maps[0], c), FALSE);
    sc.PutCache(&maps[0], AColor(0.1f, 0.2f, 0.3f, 0.4f));
    // A float stored for the same map sits beside its colour rather than replacing it.
    sc.PutCache(&maps[0], 0.5f);
    // No Point3 was stored for this map, so that kind misses even though two other kinds hit.
    EXPECT_EQ(sc.GetCache(&maps[0], p), FALSE);
    ASSERT_EQ(sc.GetCache(&maps[0], c), TRUE);
    EXPECT_EQ(c, AColor(0.1f, 0.2f, 0.3f, 0.4f));
    ASSERT_EQ(sc.GetCache(&maps[0], f), TRUE);
    EXPECT_EQ(f, 0.5f);
    // When every place is taken, the oldest entry gives way.
    for (int i = 1; i <= ShadeContext::kCacheEntries; ++i) {
        sc.PutCache(&maps[i], AColor(static_cast<float>(i), 0, 0, 1));
    }
    // Storing kCacheEntries further maps pushed out what map 0 stored first.
    EXPECT_EQ(sc.GetCache(&maps[0], c), FALSE);
    ASSERT_EQ(sc.GetCache(&maps[ShadeContext::kCacheEntries], c), TRUE);
    EXPECT_EQ(c.r, static_cast<float>(ShadeContext::kCacheEntries));
    sc.ClearCache();
    EXPECT_EQ(sc.GetCache(&maps[1], c), FALSE);
    EXPECT_EQ(sc.GetCache(&maps[0], f), FALSE);
}

TEST(Texmap, ViewportPictureSamplesPixelCentres) {
    UVTex map;
    Maker maker;
    Interval valid = FOREVER;
    BITMAPINFO* bmi = map.GetVPDisplayDIB(0, maker, valid, FALSE, 4, 2);
    ASSERT_NE(bmi, nullptr);
    EXPECT_EQ(bmi->width, 4);
    EXPECT_EQ(bmi->height, 2);
    // Starting from FOREVER, the interval comes back as UVTex::Update set it, so making the
    // picture updates the map.
    EXPECT_EQ(valid, Interval(0, 10));
    // Top left: u = 1/8, v = 3/4.
    EXPECT_EQ(bmi->pixels[0], 0xFF000000u | (32u << 16) | (191u << 8));
    // Bottom right: u = 7/8, v = 1/4.
    EXPECT_EQ(bmi->pixels[7], 0xFF000000u | (223u << 16) | (64u << 8));
    // The caller owns the returned picture.
    delete bmi;
}

// A 2 x 2 image: red, green on the top row; blue, white below.
Image Quad() {
    // Texels are stored as four bytes each (r, g, b, a), row by row starting at the top row.
    Image img;
    img.width = img.height = 2;
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return img;
}

class BitmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Made through the class factory from the texture-map superclass and the bitmap class ID,
        // as the host would make it.
        tex = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
        ASSERT_NE(tex, nullptr);
    }
    void TearDown() override { tex->DeleteThis(); }
    // The cache is cleared before each lookup because EvalColor caches its result for each map;
    // without this, a second At would return the first colour.
    AColor At(float u, float v, int channel = 1) {
        sc.ClearCache();
        sc.SetUVW(channel, Point3(u, v, 0));
        return tex->EvalColor(sc);
    }
    // Sets the filtering parameter at time 0: 0 blends neighbouring texels and 2 takes the nearest
    // texel.
    void Filtering(int f) { tex->GetParamBlock(0)->SetValue(BITMAP_FILTERING, 0, f, 0); }

    BitmapTex* tex = nullptr;
    ShadeContext sc;
};

TEST_F(BitmapTest, IsTheHostsBitmapTexture) {
    EXPECT_EQ(tex->ClassID(), Class_ID(0x240, 0));
    EXPECT_EQ(tex->SuperClassID(), TEXMAP_CLASS_ID);
    IParamBlock2* pb = tex->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetInt(BITMAP_FILTERING), 0);
    ASSERT_NE(tex->GetTheUVGen(), nullptr);
    EXPECT_EQ(tex->GetTheUVGen()->IsStdUVGen(), TRUE);
    EXPECT_EQ(tex->NumRefs(), 2);
}

TEST_F(BitmapTest, ReadsAPngAndSamplesItsTexels) {
    const std::wstring path = TempPath("quad.png");
    std::string error;
    ASSERT_TRUE(WritePngFile(path, Quad(), error)) << error;
    tex->SetMapName(path.c_str());
    Interval valid = FOREVER;
    tex->Update(0, valid);
    // A loaded image does not narrow the validity interval.
    EXPECT_EQ(valid, FOREVER);
    ASSERT_TRUE(tex->HasImage());
    Filtering(2);  // nearest texel
    // v grows upward, so v = 0.75 falls in the top row and (0.25, 0.75) is the red texel.
    ExpectColorNear(At(0.25f, 0.75f), AColor(1, 0, 0, 1));
    ExpectColorNear(At(0.75f, 0.75f), AColor(0, 1, 0, 1));
    ExpectColorNear(At(0.25f, 0.25f), AColor(0, 0, 1, 1));
    // (1.25, 1.25) wraps to (0.25, 0.25), the bottom-left texel.
    ExpectColorNear(At(1.25f, 1.25f), AColor(0, 0, 1, 1));  // the image repeats
    Filtering(0);                                           // between texel centres, blended
    // The centre lies equally far from all four texels, so each channel is averaged: red
    // (1+0+0+1)/4 = 0.5, and green and blue likewise.
    ExpectColorNear(At(0.5f, 0.5f), AColor(0.5f, 0.5f, 0.5f, 1), 1e-6f);
    // Halfway between red and green on the top row's centre line: (0.5, 0.5, 0).
    ExpectColorNear(At(0.5f, 0.75f), AColor(0.5f, 0.5f, 0, 1), 1e-6f);
}

TEST_F(BitmapTest, TheCoordinateGeneratorTurnsAndPicksTheChannel) {
    tex->SetImage(Quad());
    Filtering(2);
    auto* uv = static_cast<StdUVGen*>(tex->GetTheUVGen());
    uv->SetWAng(std::numbers::pi_v<float> / 2.0f, 0);
    // (0.25, 0.75) turned a quarter about the centre lands on (0.25, 0.25).
    ExpectColorNear(At(0.25f, 0.75f), AColor(0, 0, 1, 1), 1e-6f);
    uv->SetWAng(0.0f, 0);
    uv->SetMapChannel(3);
    // With channel 1 cleared, the colour can only come from channel 3.
    sc.ClearUVW();
    ExpectColorNear(At(0.75f, 0.75f, 3), AColor(0, 1, 0, 1));
    uv->SetBlur(2.5f, 0);
    // Blur is only stored and read back here.
    EXPECT_EQ(uv->GetBlur(0), 2.5f);
}

TEST_F(BitmapTest, ResultsAreCachedPerPoint) {
    tex->SetImage(Quad());
    Filtering(2);
    const AColor first = At(0.25f, 0.75f);
    sc.SetUVW(1, Point3(0.75f, 0.75f, 0));  // same point as far as the cache knows
    // EvalColor is called directly without clearing the cache, so the colour stored for the first
    // point comes back even though the coordinates moved to the green texel.
    EXPECT_EQ(tex->EvalColor(sc), first);
}

TEST_F(BitmapTest, ReadsBmpAndJpegFiles) {
    // A 24-bit BMP written by hand: 2 x 1 pixels, yellow then cyan, rows padded to 4 bytes.
    const std::wstring bmp = TempPath("pair.bmp");
    {
        const unsigned char file[] = {
            'B', 'M', 62, 0, 0, 0, 0, 0, 0,   0,   54,  0,   0, 0,         // file header
            40,  0,   0,  0, 2, 0, 0, 0, 1,   0,   0,   0,   1, 0, 24, 0,  // info header
            0,   0,   0,  0, 8, 0, 0, 0, 0,   0,   0,   0,   0, 0, 0,  0, 0,
            0,   0,   0,  0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0,  // pixels (blue, green, red),
                                                                       // padding
        };
        // Binary mode keeps the bytes exactly as written.
        std::ofstream out(std::filesystem::path(bmp), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file), sizeof(file));
    }
    tex->SetMapName(bmp.c_str());
    std::string error;
    // Reload reads the named file now and puts the reason for a failure in error.
    ASSERT_TRUE(tex->Reload(error)) << error;
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->Height(), 1);
    Filtering(2);
    // With one row, v = 0.5 is in that row; u = 0.25 and u = 0.75 pick the first and second
    // pixels.
    ExpectColorNear(At(0.25f, 0.5f), AColor(1, 1, 0, 1));
    ExpectColorNear(At(0.75f, 0.5f), AColor(0, 1, 1, 1));

    const std::wstring jpeg = TempPath("grey.jpg");
    std::vector<unsigned char> grey(8 * 8 * 3, 128);
    // stb writes to a narrow UTF-8 path at quality 95, and a result of 0 means the write failed.
    ASSERT_NE(stbi_write_jpg(WideToUtf8(jpeg).c_str(), 8, 8, 3, grey.data(), 95), 0);
    tex->SetMapName(jpeg.c_str());
    ASSERT_TRUE(tex->Reload(error)) << error;
    // JPEG is lossy, so the grey is compared within 0.02 and not exactly.
    ExpectColorNear(At(0.5f, 0.5f), AColor(128.0f / 255, 128.0f / 255, 128.0f / 255, 1), 0.02f);
}

TEST_F(BitmapTest, AMissingFileLeavesTheTextureBlack) {
    tex->SetImage(Quad());
    tex->SetMapName(TempPath("no such file.png").c_str());
    std::string error;
    // The image set just before does not survive a failed reload: the texture is left with no
    // image.
    EXPECT_FALSE(tex->Reload(error));
    EXPECT_NE(error.find("no such file"), std::string::npos);
    EXPECT_FALSE(tex->HasImage());
    // Without an image the colour is opaque black, whatever the coordinates.
    EXPECT_EQ(At(0.5f, 0.5f), AColor(0, 0, 0, 1));
    EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3(0, 0, 0));
}

TEST_F(BitmapTest, BumpFollowsTheIntensitySlope) {
    Image ramp;
    ramp.width = 4;
    ramp.height = 1;
    // The buffer is sized once and filled in place: an opaque grey ramp.
    ramp.rgba.assign(4 * 4, 255);
    for (std::size_t x = 0; x < 4; ++x) {
        // The ramp runs 0, 60, 120 and 180 from left to right; the largest value still fits in a
        // byte.
        const auto v = static_cast<std::uint8_t>(x * 60);
        for (std::size_t c = 0; c < 3; ++c) ramp.rgba[4 * x + c] = v;
    }
    tex->SetImage(ramp);
    sc.SetUVW(1, Point3(0.5f, 0.5f, 0));
    const Point3 p = tex->EvalNormalPerturb(sc);
    // Intensity rises along u, so the perturbation has a positive x; with a single row nothing
    // changes along v, so y is 0.
    EXPECT_GT(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST_F(BitmapTest, ACloneCarriesTheImageAndSettings) {
    tex->SetImage(Quad());
    Filtering(2);
    static_cast<StdUVGen*>(tex->GetTheUVGen())->SetBlur(3.0f, 0);
    auto* copy = static_cast<BitmapTex*>(tex->Clone(NewRemapDir()));
    // The clone gets its own coordinate generator object but keeps its settings.
    EXPECT_NE(copy->GetTheUVGen(), tex->GetTheUVGen());
    EXPECT_EQ(static_cast<StdUVGen*>(copy->GetTheUVGen())->GetBlur(0), 3.0f);
    EXPECT_EQ(copy->GetParamBlock(0)->GetInt(BITMAP_FILTERING), 2);
    ShadeContext other;
    other.SetUVW(1, Point3(0.75f, 0.75f, 0));
    // A separate shade context with an empty cache still finds the green texel, so the image was
    // copied with the clone.
    ExpectColorNear(copy->EvalColor(other), AColor(0, 1, 0, 1));
    // The clone is freed on its own.
    copy->DeleteThis();
}

TEST(ImageIo, RejectsImagesWithoutPixels) {
    Image empty;
    std::string error;
    // An image with no size or pixels is refused, and the refusal comes with a message.
    EXPECT_FALSE(WritePngFile(TempPath("empty.png"), empty, error));
    EXPECT_FALSE(error.empty());
    Image img;
    EXPECT_FALSE(ReadImageFile(TempPath("missing.png"), img, error));
}

}  // namespace
