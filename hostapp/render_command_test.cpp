// `hostapp render` from the outside: the program is run as a user runs it, and its picture is
// checked pixel by pixel against the floor (built here in the same way) and an independent
// computation of the texture map's colours.
#include "hostapp/render_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "host/scene/image_io.h"
#include "hostapp/floor_command.h"
#include "hostapp/render.h"
#include "hostapp/testing/hostapp_fixture.h"
#include "hostapp/wide_text.h"
#include "tombola/testing/lcg.h"

namespace hostapp {
namespace {

namespace fs = std::filesystem;
using testing::HostappTest;
using testing::Lines;
using testing::Outcome;
using testing::PluginDir;
using testing::Slurp;

// A pixel's colour without alpha; operator< orders by red, then green, then blue, so colours can
// go into a std::set.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator<(const Rgb& o) const {
        return r != o.r ? r < o.r : (g != o.g ? g < o.g : b < o.b);
    }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// True when each channel differs by at most tolerance; the default of 1 absorbs rounding between
// the render and the double-precision model, e.g. (180, 120, 70) against (181, 119, 70).
bool Near(const Rgb& a, const Rgb& b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A failed read is recorded by EXPECT_TRUE but does not stop the test.
Image ReadPicture(const std::string& path) {
    Image image;
    std::string error;
    EXPECT_TRUE(ReadImageFile(Widen(path), image, error)) << error;
    return image;
}

// The buffer is row-major RGBA, four bytes per pixel: pixel (2, 1) of a 4-wide image starts at
// byte (1 × 4 + 2) × 4 = 24.
Rgb PixelAt(const Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                           static_cast<std::size_t>(x)) *
                          4u;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// The floor the program builds for these floor options, built here the same way.
Mesh FloorOf(const FloorOptions& options) {
    FloorBuild build;
    std::string error;
    EXPECT_TRUE(BuildFloor(options, build, error)) << error;
    return build.Floor();
}

// ---------------------------------------------------------------------------------------------
// What the picture must show, worked out from the faces alone.

struct PixelTruth {
    // The up-facing face that covers the whole pixel and lies highest over it; -1 when no
    // face does, or when that cannot be told for sure.
    int face = -1;
    // The z of that face's unit normal.
    float lit = 0.0f;
    // No up-facing face comes near the pixel: it shows the background alone.
    bool clear = true;
};

// Decides per pixel, without the renderer, which face must show: each up-facing face is projected
// through the same TopView and tested at five points of every pixel near its box. A pixel gets a
// face only when that face covers all four inset corners, is the highest such face at the centre,
// and nothing rises above it at any point; pixels that cannot be decided keep -1, and the checks
// skip them.
std::vector<PixelTruth> TruthOf(const Mesh& mesh, const TopView& view) {
    const int size = view.size;
    const auto count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::vector<PixelTruth> truth(count);
    // Per pixel: the highest z of any face at each of five points (four corners, drawn in a
    // little, and the centre), and the highest face covering all four corners.
    constexpr int kPoints = 5;
    // These hold heights per pixel and point: top holds the highest of any face containing the
    // point, coverZ that of the chosen covering face. Both start at -infinity, so any face is
    // higher.
    std::vector<float> top(count * kPoints, -INFINITY);
    std::vector<float> coverZ(count * kPoints, -INFINITY);
    // The corners are drawn in by 0.02 of a pixel, so an edge lying on the pixel's border does not
    // pass exactly through a test point.
    const float dx[kPoints] = {0.02f, 0.98f, 0.02f, 0.98f, 0.5f};
    const float dy[kPoints] = {0.02f, 0.02f, 0.98f, 0.98f, 0.5f};

    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        Point3 w[3]{};
        for (int c = 0; c < 3; ++c) w[c] = mesh.getVert(static_cast<int>(face.v[c]));
        // This is the renderer's facing test; the negated comparison also drops a normal whose z
        // is zero or NaN.
        const Point3 n = (w[1] - w[0]) ^ (w[2] - w[1]);
        if (!(n.z > 0.0f)) continue;
        double px[3], py[3];
        for (int c = 0; c < 3; ++c) {
            px[c] = view.PictureX(w[c].x);
            py[c] = view.PictureY(w[c].y);
        }
        // Twice the signed area in picture coordinates. y is flipped, so an up-facing face has a
        // negative area here, but dividing each sub-area by it below keeps inside weights
        // non-negative. A zero area, a face seen edge-on, is skipped.
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (area == 0.0) continue;
        const double x0 = std::min({px[0], px[1], px[2]}), x1 = std::max({px[0], px[1], px[2]});
        const double y0 = std::min({py[0], py[1], py[2]}), y1 = std::max({py[0], py[1], py[2]});
        // The face's pixel box is grown by one pixel on each side and clipped to the picture, so
        // pixels its box only touches are visited too.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int ix1 = std::min(size - 1, static_cast<int>(std::floor(x1)) + 1);
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int iy1 = std::min(size - 1, static_cast<int>(std::floor(y1)) + 1);
        for (int y = iy0; y <= iy1; ++y) {
            for (int x = ix0; x <= ix1; ++x) {
                const auto p = static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x);
                // The face's box reaching into the pixel is enough to make it not clear.
                if (x1 > x - 0.01 && x0 < x + 1.01 && y1 > y - 0.01 && y0 < y + 1.01) {
                    truth[p].clear = false;
                }
                bool all = true;
                float z[kPoints];
                // l[c] is vertex c's barycentric weight, the sub-area opposite it over area; all
                // three at 0 or above put the point inside or on the face, and z is the height of
                // the face's plane there, used for top only when inside.
                for (int k = 0; k < kPoints; ++k) {
                    const double qx = x + static_cast<double>(dx[k]);
                    const double qy = y + static_cast<double>(dy[k]);
                    double l[3];
                    bool in = true;
                    for (int c = 0; c < 3; ++c) {
                        const int a = (c + 1) % 3, b = (c + 2) % 3;
                        l[c] = ((px[b] - px[a]) * (qy - py[a]) - (qx - px[a]) * (py[b] - py[a])) /
                               area;
                        in = in && l[c] >= 0.0;
                    }
                    z[k] = static_cast<float>(l[0] * static_cast<double>(w[0].z) +
                                              l[1] * static_cast<double>(w[1].z) +
                                              l[2] * static_cast<double>(w[2].z));
                    if (in) top[p * kPoints + k] = std::max(top[p * kPoints + k], z[k]);
                    // Only the corners decide coverage: a triangle that holds all four corners
                    // also holds the centre.
                    if (k < 4) all = all && in;
                }
                // Among covering faces, the one highest at the centre wins, and its heights at all
                // five points are kept; lit is the z of its unit normal, 1 for a flat top.
                if (all && z[4] > coverZ[p * kPoints + 4]) {
                    for (int k = 0; k < kPoints; ++k) coverZ[p * kPoints + k] = z[k];
                    truth[p].face = f;
                    truth[p].lit = n.z / n.Length();
                }
            }
        }
    }
    // A covering face counts only where nothing lies higher at any of the five points.
    for (std::size_t p = 0; p < count; ++p) {
        if (truth[p].face < 0) continue;
        for (int k = 0; k < kPoints; ++k) {
            // The 1e-3 allowance keeps a neighbour at the same height, such as the other triangle
            // of the same top, from counting as higher.
            if (top[p * kPoints + k] > coverZ[p * kPoints + k] + 1e-3f) truth[p].face = -1;
        }
    }
    return truth;
}

// ---------------------------------------------------------------------------------------------
// An independent computation of a board's colour, in double precision.

struct MapSettings {
    // These defaults must match what the render gives a map without --set-map, which the first
    // case of the board test relies on; the rnd values equal the description's defaults.
    int seed = 12345;
    Rgb subColor{180, 120, 70};
    double allGamma = 1.0, allHue = 0.0, allSat = 100.0;
    double rndGamma = 0.2, rndHue = 15.0, rndSat = 10.0;
    double occGamma = 50.0, occHue = 50.0, occSat = 50.0;
};

// key times seed is kept to 32 bits, then fed through a polynomial whose products are masked to 32
// bits at each step, so no product exceeds 64 bits.
std::uint32_t KeyHash(std::int64_t key, std::int64_t seed) {
    const std::uint64_t mask = 0xFFFFFFFFull;
    const std::uint64_t k = static_cast<std::uint64_t>(key * seed) & mask;
    return static_cast<std::uint32_t>((k * (((k * k & mask) * 15731u + 789221u) & mask)) & mask);
}

// Piecewise linear in the draw r: 0 at r = 0, x at r = 1 - x and 1 at r = 1, then stretched to
// [-1, 1]. With x = 0.5 it is a straight line, and r = 0.25 gives -0.5; x below 1e-5 or above
// 0.99999 pins the result to -1 or 1 for every r.
double Skewed(double x, double r) {
    double v;
    if (x < 1e-5) {
        v = 0.0;
    } else if (x > 0.99999) {
        v = 1.0;
    } else if (r < 1.0 - x) {
        v = x / (1.0 - x) * r;
    } else {
        v = (r - 1.0) * (1.0 - x) / x + 1.0;
    }
    return 2.0 * v - 1.0;
}

// The three draws after the pick, as fractions of the generator's range.
struct Draws {
    int pick;
    double gamma, hue, sat;
};

// The four Next calls must come in the map's order, pick then gamma, hue and saturation; any other
// order shifts every expected colour.
Draws DrawsFor(int key, int seed) {
    tombola::testing::Lcg rng(KeyHash(key, seed));
    Draws d{};
    d.pick = rng.Next();
    d.gamma = rng.Next() / 32767.0;
    d.hue = rng.Next() / 32767.0;
    d.sat = rng.Next() / 32767.0;
    return d;
}

Rgb VariedColour(int key, const MapSettings& m, const double base[3]) {
    const Draws d = DrawsFor(key, m.seed);
    double rgb[3];
    // The exponent is allGamma plus rndGamma times the skewed gamma draw, the skew taken from 1 -
    // occGamma / 100; with the defaults, p lies in [0.8, 1.2].
    const double p = Skewed(1.0 - m.occGamma / 100.0, d.gamma) * m.rndGamma + m.allGamma;
    for (int i = 0; i < 3; ++i) {
        // An exponent of 0 or less gives 1 for a non-zero channel and keeps 0 at 0.
        rgb[i] = p > 0.0 ? std::pow(base[i], p) : (base[i] == 0.0 ? 0.0 : 1.0);
    }
    // To hue, saturation and value.
    const double mx = std::max({rgb[0], rgb[1], rgb[2]});
    const double mn = std::min({rgb[0], rgb[1], rgb[2]});
    double h = 0.0, s = 0.0;
    const double v = mx;
    if (mx > 0.0 && mx > mn) {
        s = (mx - mn) / mx;
        // Hue is measured in turns from the largest channel; the +6 and fmod keep a red-led hue in
        // [0, 1).
        if (mx == rgb[0]) {
            h = std::fmod((rgb[1] - rgb[2]) / (mx - mn) + 6.0, 6.0) / 6.0;
        } else if (mx == rgb[1]) {
            h = ((rgb[2] - rgb[0]) / (mx - mn) + 2.0) / 6.0;
        } else {
            h = ((rgb[0] - rgb[1]) / (mx - mn) + 4.0) / 6.0;
        }
    }
    // The shift is in degrees over 360: with the defaults, allHue 0 and rndHue 15, it reaches up
    // to 15 degrees either way.
    h += (Skewed(m.occHue / 100.0, d.hue) * m.rndHue + m.allHue) / 360.0;
    // Brings the hue back into [0, 1]: above 1 the whole part goes, below 0 whole turns are added;
    // exactly 1 stays, and h6 folds it to 0.
    if (h > 1.0) {
        h -= std::trunc(h);
    } else if (h < 0.0) {
        h -= std::floor(h);
    }
    // Saturation is scaled by a percentage, allSat 100 meaning unchanged; with rndSat 10 the
    // factor lies in [0.9, 1.1] before the clamp.
    s *= (Skewed(m.occSat / 100.0, d.sat) * m.rndSat + m.allSat) / 100.0;
    s = std::clamp(s, 0.0, 1.0);
    // Back to red, green and blue: each channel from its distance to the hue.
    const double h6 = (h - std::floor(h)) * 6.0;
    const double offsets[3] = {5.0, 3.0, 1.0};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double k = std::fmod(offsets[i] + h6, 6.0);
        const double c = v - v * s * std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
        out[i] = static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    }
    return {out[0], out[1], out[2]};
}

// The flat colour in 0 to 1 channels, varied with the board's material id as the key.
Rgb ExpectedBoardColour(int materialId, const MapSettings& m) {
    const double base[3] = {m.subColor.r / 255.0, m.subColor.g / 255.0, m.subColor.b / 255.0};
    return VariedColour(materialId, m, base);
}

// Exact equality with 1: only a face pointing straight up is a flat top, and any tilted face falls
// to the bevel checks.
bool IsFlatTop(const PixelTruth& t) { return t.face >= 0 && t.lit == 1.0f; }

// The colours of the pixels that lie wholly on a flat board top, by material id.
std::map<int, std::vector<Rgb>> TopColoursByBoard(const Mesh& floor, const Image& image) {
    // The truth uses the view the program fits at the picture's width, so its pixel indices match
    // the picture's.
    const std::vector<PixelTruth> truth =
        TruthOf(floor, FitTopView(floor.getBoundingBox(), image.width));
    std::map<int, std::vector<Rgb>> boards;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const PixelTruth& t = truth[static_cast<std::size_t>(y * image.width + x)];
            // Edge, bevel, gap and undecided pixels are left out, so each kept pixel shows one
            // face's colour alone.
            if (!IsFlatTop(t)) continue;
            const int id = floor.faces[static_cast<std::size_t>(t.face)].getMatID();
            boards[id].push_back(PixelAt(image, x, y));
        }
    }
    return boards;
}

// A 4 × 4 opaque image of one colour, to serve as a solid sub-texture.
Image SolidImage(Rgb c) {
    Image image;
    image.width = image.height = 4;
    for (int i = 0; i < 16; ++i) {
        image.rgba.insert(image.rgba.end(),
                          {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b), 255});
    }
    return image;
}

// Zero random amplitudes remove the per-board variation, so tops show their colour exactly.
const std::vector<std::string> kNoVariation = {"--set-map", "rnd_gamma=0", "--set-map",
                                               "rnd_hue=0", "--set-map",   "rnd_sat=0"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using RenderCommandTest = HostappTest;

// For the default size and two given ones, checks the printed size, the picture's size, that no
// temporary is left behind, and that --out matches the file hostapp floor writes.
TEST_F(RenderCommandTest, WritesThePictureOfTheDefaultFloorAtTheRequestedSize) {
    struct Case {
        std::vector<std::string> options;
        int size;
    };
    // '--size=1' tests the joined option form and the smallest picture.
    const Case cases[] = {{{}, 1024}, {{"--size", "200"}, 200}, {{"--size=1"}, 1}};
    // The output must be exactly the summary line and the picture line, each timed to three
    // decimal places.
    static const std::regex output(
        R"(^boards \d+, vertices \d+, faces \d+, seconds \d+\.\d{3}\npicture (\d+) x (\d+), seconds \d+\.\d{3}\n$)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string png = Path("floor" + std::to_string(c.size) + ".png");
        Outcome run = Hostapp(Join({"render", "--png", png}, c.options));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run.out, m, output)) << run.out;
        EXPECT_EQ(std::stoi(m[1]), c.size);
        EXPECT_EQ(std::stoi(m[2]), c.size);
        const Image image = ReadPicture(png);
        EXPECT_EQ(image.width, c.size);
        EXPECT_EQ(image.height, c.size);
    }
    // Only the pictures are left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);

    // Its --out writes the same floor as `hostapp floor`.
    ASSERT_EQ(Hostapp({"render", "--size", "8", "--out", Path("r.obj")}).status, 0);
    // Both runs use the default floor, so the two OBJ files must be equal byte for byte.
    ASSERT_EQ(Hostapp({"floor", "--out", Path("f.obj")}).status, 0);
    EXPECT_EQ(Slurp(Path("r.obj")), Slurp(Path("f.obj")));
}

TEST_F(RenderCommandTest, WithoutVariationEveryBoardTopShowsTheFlatColourExactly) {
    const std::string png = Path("flat.png");
    Outcome run =
        Hostapp(Join({"render", "--size", "512", "--png", png, "--set-map", "sub_color=37,150,201"},
                     kNoVariation));
    ASSERT_EQ(run.status, 0) << run.err;
    const Mesh floor = FloorOf({});
    const auto boards = TopColoursByBoard(floor, ReadPicture(png));
    std::size_t pixels = 0;
    for (const auto& [id, colours] : boards) {
        for (const Rgb& c : colours) ASSERT_EQ(c, (Rgb{37, 150, 201})) << "board " << id;
        pixels += colours.size();
    }
    // The tops cover most of the floor, which fills most of the picture.
    EXPECT_GT(pixels, 512u * 400u / 2u);
    // More than nine in ten boards must show a flat-top pixel, e.g. 91 of 100, since some boards
    // may be small or hidden.
    EXPECT_GT(boards.size(), static_cast<std::size_t>(CountMaterialIds(floor)) * 9 / 10);
}

// For the render's defaults and for changed map parameters, each board's top pixels must share one
// colour, within 1 of the model's colour for its material id, and most boards must differ.
TEST_F(RenderCommandTest, EachBoardShowsOneColourFromItsKeyHashDrawsAndVariation) {
    struct Case {
        std::vector<std::string> options;
        MapSettings settings;
    };
    // custom mirrors the second case's --set-map values field by field; change both together.
    MapSettings custom;
    custom.seed = 7;
    custom.subColor = {90, 140, 200};
    custom.occHue = 80.0;
    custom.allHue = 30.0;
    custom.rndSat = 40.0;
    custom.occGamma = 25.0;
    const Case cases[] = {
        // The render's own defaults: the flat wood tone and the description's amplitudes.
        {{}, MapSettings{}},
        {{"--set-map", "seed=7", "--set-map", "sub_color=90,140,200", "--set-map", "occ_hue=80",
          "--set-map", "all_hue=30", "--set-map", "rnd_sat=40", "--set-map", "occ_gamma=25"},
         custom},
    };
    const Mesh floor = FloorOf({});
    const int boardCount = CountMaterialIds(floor);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string png = Path("boards" + std::to_string(n++) + ".png");
        Outcome run = Hostapp(Join({"render", "--size", "512", "--png", png}, c.options));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto boards = TopColoursByBoard(floor, ReadPicture(png));
        EXPECT_GT(boards.size(), static_cast<std::size_t>(boardCount) * 9 / 10);
        std::set<Rgb> distinct;
        for (const auto& [id, colours] : boards) {
            const Rgb first = colours.front();
            // The first board whose top is not uniform stops the test.
            for (const Rgb& colour : colours) ASSERT_EQ(colour, first) << "board " << id;
            const Rgb expected = ExpectedBoardColour(id, c.settings);
            EXPECT_TRUE(Near(first, expected))
                << "board " << id << ": " << first << " against " << expected;
            distinct.insert(first);
        }
        // Varied from board to board.
        EXPECT_GT(distinct.size(), boards.size() * 3 / 4);
    }
}

// In a 400 × 300 room rendered at 400 pixels, flat tops must show exactly the colour, other
// decided faces the colour times their normal's z and darker, and clear pixels the background
// grey.
TEST_F(RenderCommandTest, BevelsShowDarkerThanTheTopsAndGapsShowTheBackground) {
    // A small room seen close up, with wide gaps and bevels 45 degrees steep.
    WriteFile("room.obj", "v 0 0 0\nv 400 0 0\nv 400 300 0\nv 0 300 0\nf 1 2 3 4\n");
    // These floor settings are repeated in options below, so the truth is computed for the floor
    // the program built.
    const std::vector<std::string> floorSet = {"--set",         "Bevel=8", "--set",
                                               "GroutWidth=12", "--set",   "GroutLength=12"};
    const std::string png = Path("room.png");
    Outcome run = Hostapp(Join(Join({"render", "--base", Path("room.obj"), "--size", "400", "--png",
                                     png, "--set-map", "sub_color=200,160,120"},
                                    floorSet),
                               kNoVariation));
    ASSERT_EQ(run.status, 0) << run.err;
    FloorOptions options;
    options.basePath = Path("room.obj");
    options.assignments = {"Bevel=8", "GroutWidth=12", "GroutLength=12"};
    const Mesh floor = FloorOf(options);
    const Image image = ReadPicture(png);
    const std::vector<PixelTruth> truth = TruthOf(floor, FitTopView(floor.getBoundingBox(), 400));

    const Rgb topColour{200, 160, 120};
    int tops = 0, bevels = 0, gaps = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const PixelTruth& t = truth[static_cast<std::size_t>(y * 400 + x)];
            const Rgb p = PixelAt(image, x, y);
            if (IsFlatTop(t)) {
                ++tops;
                ASSERT_EQ(p, topColour) << x << ", " << y;
            } else if (t.face >= 0) {
                ++bevels;
                const double lit = static_cast<double>(t.lit);
                // A 45 degree bevel has lit ≈ 0.707, so 200, 160, 120 becomes about 141, 113, 85.
                const Rgb expected{static_cast<int>(std::lround(200 * lit)),
                                   static_cast<int>(std::lround(160 * lit)),
                                   static_cast<int>(std::lround(120 * lit))};
                ASSERT_TRUE(Near(p, expected)) << x << ", " << y << ": " << p;
                ASSERT_TRUE(p.r < topColour.r && p.g < topColour.g && p.b < topColour.b);
            } else if (t.clear) {
                ++gaps;
                ASSERT_EQ(p, (Rgb{kBackgroundGrey, kBackgroundGrey, kBackgroundGrey}))
                    << x << ", " << y;
            }
        }
    }
    // The lower bounds keep the test from passing on a handful of pixels.
    EXPECT_GT(tops, 10000);
    EXPECT_GT(bevels, 1000);
    EXPECT_GT(gaps, 1000);
}

// Two solid textures without variation: each board must show the texture its pick draw chooses,
// and each texture must be picked by more than 20 boards.
TEST_F(RenderCommandTest, SubTexturesArePickedBoardByBoard) {
    const Rgb red{220, 40, 40}, blue{40, 40, 220};
    std::string error;
    ASSERT_TRUE(WritePngFile(Widen(Path("red.png")), SolidImage(red), error)) << error;
    ASSERT_TRUE(WritePngFile(Widen(Path("blue.png")), SolidImage(blue), error)) << error;
    const std::string png = Path("textured.png");
    Outcome run = Hostapp(Join({"render", "--size", "256", "--png", png, "--texture",
                                Path("red.png"), "--texture", Path("blue.png")},
                               kNoVariation));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto boards = TopColoursByBoard(FloorOf({}), ReadPicture(png));
    std::map<int, int> picks;
    for (const auto& [id, colours] : boards) {
        // Two textures, one place each in the weighted list: the first draw modulo 2.
        const int pick = DrawsFor(id, 12345).pick % 2;
        ++picks[pick];
        for (const Rgb& c : colours) ASSERT_TRUE(Near(c, pick == 0 ? red : blue)) << id << c;
    }
    EXPECT_GT(picks[0], 20);
    EXPECT_GT(picks[1], 20);
}

TEST_F(RenderCommandTest, TheTablesWeightAndSwitchOffSubTexturesFromTheCommandLine) {
    const Rgb red{220, 40, 40}, green{40, 220, 40}, blue{40, 40, 220};
    std::string error;
    ASSERT_TRUE(WritePngFile(Widen(Path("red.png")), SolidImage(red), error)) << error;
    ASSERT_TRUE(WritePngFile(Widen(Path("green.png")), SolidImage(green), error)) << error;
    ASSERT_TRUE(WritePngFile(Widen(Path("blue.png")), SolidImage(blue), error)) << error;
    const std::string png = Path("weighted.png");
    Outcome run =
        Hostapp(Join({"render", "--size", "256", "--png", png, "--texture", Path("red.png"),
                      "--texture", Path("green.png"), "--texture", Path("blue.png"), "--set-map",
                      "probability=3,1,2", "--set-map", "submap_on=1,0,1"},
                     kNoVariation));
    ASSERT_EQ(run.status, 0) << run.err;
    // The weighted list: red three times, green not at all, blue twice.
    std::map<int, int> picks;
    for (const auto& [id, colours] : TopColoursByBoard(FloorOf({}), ReadPicture(png))) {
        // The pick modulo the list's five places decides: 0, 1 and 2 are red, 3 and 4 blue; e.g. a
        // pick of 13 gives 3, blue.
        const bool isRed = DrawsFor(id, 12345).pick % 5 < 3;
        ++picks[isRed ? 0 : 2];
        for (const Rgb& c : colours) ASSERT_TRUE(Near(c, isRed ? red : blue)) << id << c;
    }
    // Red holds three places to blue's two, so it must win, and both must appear.
    EXPECT_GT(picks[0], picks[2]);
    EXPECT_GT(picks[2], 10);

    // One value per entry: three textures take three values.
    Outcome wrong = Hostapp({"render", "--size", "8", "--texture", Path("red.png"), "--texture",
                             Path("blue.png"), "--set-map", "probability=1,2,3"});
    // Two textures make a two-entry table, so three values are refused with status 2.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("'probability' has 2 entries, one value each, but 3 were given"),
              std::string::npos)
        << wrong.err;
}

// The default texture library and three others must write byte-identical PNGs for the default
// render.
TEST_F(RenderCommandTest, EveryTextureReleaseModuleRendersTheSamePicture) {
    ASSERT_EQ(Hostapp({"render", "--size", "128", "--png", Path("newest.png")}).status, 0);
    const std::string newest = Slurp(Path("newest.png"));
    EXPECT_FALSE(newest.empty());
    for (const char* module : {"tombola2020.so", "tombola2022.so", "tombola2023.so"}) {
        const std::string png = Path(std::string(module) + ".png");
        Outcome run = Hostapp({"render", "--size", "128", "--png", png, "--texmap-plugin",
                               (PluginDir() / module).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Slurp(png), newest) << module;
    }
}

// Each bad input must give status 2, an empty stdout, one stderr line that starts with 'hostapp: '
// and holds the expected part, an untouched earlier picture, and no extra file.
TEST_F(RenderCommandTest, BadInputFailsWithOneLineAndWritesNothing) {
    WriteFile("not_an_image.png", "this is text\n");
    {
        // A PNG cut off after its first 60 bytes.
        std::string error;
        // The whole PNG is removed after cutting, so only its first 60 bytes remain, in cut.png.
        ASSERT_TRUE(WritePngFile(Widen(Path("whole.png")), SolidImage({1, 2, 3}), error));
        WriteFile("cut.png", Slurp(Path("whole.png")).substr(0, 60));
        fs::remove(Path("whole.png"));
    }
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are matched as substrings, so the paths before them may vary.
    const Case cases[] = {
        {{"--texture", Path("missing.png")},
         "missing.png: cannot be read: No such file or directory"},
        {{"--texture", Path("not_an_image.png")},
         "not_an_image.png: not an image in a format the host reads"},
        {{"--texture", Path("cut.png")}, "cut.png: the image data ends early"},
        {{"--set-map", "nope=1"}, "texture map: unknown parameter 'nope'"},
        {{"--set-map", "sub_color=256,0,0"}, "not a colour r,g,b with channels 0 to 255"},
        {{"--set-map", "sub_color=1,2"}, "not a colour"},
        {{"--set-map", "seed=many"}, "not a whole number"},
        {{"--set-map", "submaps=1"}, "cannot be set"},
        {{"--size", "0"}, "--size takes a whole number from 1 to 8192, not '0'"},
        {{"--size", "8193"}, "not '8193'"},
        {{"--size", "1.5"}, "not '1.5'"},
        {{"--size"}, "--size needs a value"},
        {{"--texmap-plugin", Path("none.so")}, "none.so"},
        {{"--texmap-plugin", (PluginDir() / "plankset2027.so").string()},
         "has no texture map class"},
        {{"--set", "NoSuchParameter=1"}, "unknown parameter 'NoSuchParameter'"},
        {{"--colour", "red"}, "unknown option '--colour' (see hostapp render --help)"},
        {{"--png", Path("no/picture.png")}, "no/picture.png: cannot be written: the folder"},
        // The picture's path is fine, but the floor's is not: neither is replaced.
        {{"--out", Path("missing-folder/x.obj")}, "missing-folder/x.obj: cannot be written"},
        {{"--out", dir.string()}, "cannot be written: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // An existing picture must survive a failed run untouched.
        WriteFile("picture.png", "previous\n");
        Outcome run =
            Hostapp(Join({"render", "--size", "16", "--png", Path("picture.png")}, c.args));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("hostapp: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(Path("picture.png")), "previous\n");
        // Three files: not_an_image.png, cut.png and picture.png; a leftover temporary would make
        // four.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
    }
}

// The command's help must show the --set-map form and the colour range, and the program's help
// must name render.
TEST_F(RenderCommandTest, HelpNamesTheCommandAndItsOptions) {
    Outcome help = Hostapp({"render", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--set-map NAME=VALUE"), std::string::npos);
    EXPECT_NE(help.out.find("0 to 255"), std::string::npos);
    EXPECT_NE(Hostapp({"--help"}).out.find("render"), std::string::npos);
}

}  // namespace
}  // namespace hostapp
