// `hostapp textures`: a weighted texture set built through the list dialog, then rendered.
#include "hostapp/list_dialog_command.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "host/scene/image_io.h"
#include "host/scene/shade_context.h"
#include "host/scene/texmap.h"
#include "hostapp/testing/hostapp_fixture.h"
#include "hostapp/wide_text.h"

namespace hostapp {
namespace {

using testing::HostappTest;
using testing::Lines;
using testing::Outcome;

struct Rgb {
    int r, g, b;
};
// Each colour's strongest channel is more than twice the other two (220 against 40, 200 against
// 40), so Which names it.
const Rgb kRed{220, 40, 40}, kGreen{40, 200, 40}, kBlue{40, 40, 220};

// A 4 x 4 opaque image: 16 pixels of four bytes each, in RGBA order.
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

// Which of red, green and blue a colour is (by its strongest channel), -1 for none.
int Which(float r, float g, float b) {
    // The channel must exceed twice both others: (220, 40, 40) gives 0, while (130, 120, 40) gives
    // -1.
    if (r > 2 * g && r > 2 * b) return 0;
    if (g > 2 * r && g > 2 * b) return 1;
    if (b > 2 * r && b > 2 * g) return 2;
    return -1;
}

class TexturesCommandTest : public HostappTest {
  protected:
    void SetUp() override {
        HostappTest::SetUp();
        std::string error;
        for (auto [name, c] :
             {std::pair{"red.png", kRed}, {"green.png", kGreen}, {"blue.png", kBlue}}) {
            // Written before every test; extra.png is never written, it only has to fill row 4
            // until it is removed.
            ASSERT_TRUE(WritePngFile(Widen(Path(name)), SolidImage(c), error)) << error;
        }
    }
    // Red with weight 1, green with 3, blue added and switched off; the blue row added twice
    // (the second time it is already there), a fourth file added and removed again.
    std::vector<std::string> Actions() {
        // Rows trace as red, green (2), then blue with red already there (3), extra (4), and
        // remove=4 brings it back to 3 before the weights and the switch.
        return {"add=" + Path("red.png") + "," + Path("green.png"),
                "add=" + Path("blue.png") + "," + Path("red.png"),
                "add=" + Path("extra.png"),
                "remove=4",
                "probability=1:1",
                "probability=2:3",
                "off=3"};
    }
};

TEST_F(TexturesCommandTest, TheDialogsTableIsWhatTheMapPicksFrom) {
    RenderOptions options;
    // The same settings the command-line test passes with --set-map; use_color=0 makes the map
    // show its textures.
    options.mapAssignments = {"use_color=0", "rnd_gamma=0", "rnd_hue=0", "rnd_sat=0"};
    RenderMap map;
    std::string error;
    ASSERT_TRUE(CreateRenderMap(options, map, error)) << error;
    ::testing::internal::CaptureStdout();
    const bool edited = EditThroughListDialog(map.Map(), Actions(), error);
    const std::vector<std::string> out = Lines(::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(edited) << error;
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3], "texture 1: " + Path("red.png") + ", probability 1, on");
    EXPECT_EQ(out[out.size() - 2], "texture 2: " + Path("green.png") + ", probability 3, on");
    EXPECT_EQ(out[out.size() - 1], "texture 3: " + Path("blue.png") + ", probability 1, off");

    // Picks by material id follow the weights: red 1/4, green 3/4, blue never.
    Texmap& m = map.Map();
    Interval valid = FOREVER;
    m.Update(0, valid);
    ShadeContext sc;
    constexpr int kKeys = 4000;
    int count[3] = {0, 0, 0};
    // Each material id is one draw, and the cache is cleared first so each colour comes from its
    // own evaluation.
    for (int id = 0; id < kKeys; ++id) {
        sc.ClearCache();
        sc.mtlNum = id;
        AColor c = m.EvalColor(sc);
        int k = Which(c.r, c.g, c.b);
        ASSERT_GE(k, 0) << id;
        ++count[k];
    }
    EXPECT_EQ(count[2], 0);
    // Four standard deviations of the binomial count (about 27 for 4000 draws at 1/4).
    EXPECT_NEAR(count[0], kKeys / 4, 110);
    // With blue at 0, green's count is 4000 minus red's, so the same 110 margin applies around
    // 3000.
    EXPECT_NEAR(count[1], 3 * kKeys / 4, 110);
}

TEST_F(TexturesCommandTest, RendersTheFloorWithTheSetTheDialogLeft) {
    // The settings and actions of the test above, given as command-line arguments to the textures
    // command.
    std::vector<std::string> args = {"textures",      "--size",    "256",         "--png",
                                     Path("set.png"), "--set-map", "use_color=0", "--set-map",
                                     "rnd_gamma=0",   "--set-map", "rnd_hue=0",   "--set-map",
                                     "rnd_sat=0"};
    for (const std::string& a : Actions()) {
        args.push_back("--dialog");
        args.push_back(a);
    }
    Outcome run = Hostapp(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The dialog opens empty, before any add.
    EXPECT_NE(run.out.find("dialog: Manage Textures, 0 rows"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("dialog: remove=4 -> 3 rows"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("texture 3: " + Path("blue.png") + ", probability 1, off"),
              std::string::npos);
    EXPECT_NE(run.out.find("picture 256 x 256"), std::string::npos);

    Image image;
    std::string error;
    ASSERT_TRUE(ReadImageFile(Widen(Path("set.png")), image, error)) << error;
    int count[3] = {0, 0, 0};
    // Four bytes per pixel; pixels Which cannot name are not counted.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        int k = Which(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]);
        if (k >= 0) ++count[k];
    }
    // Blue is switched off; red and green share the boards about 1 to 3 (by area, which
    // varies from board to board).
    EXPECT_EQ(count[2], 0);
    ASSERT_GT(count[0] + count[1], 0);
    // Red's share of red and green pixels, expected near 0.25.
    const double red = static_cast<double>(count[0]) / (count[0] + count[1]);
    EXPECT_GT(red, 0.1);
    EXPECT_LT(red, 0.4);
}

TEST_F(TexturesCommandTest, BadActionsAreRejected) {
    // Parse failures return main's usage exit status, checked here as 2.
    Outcome run = Hostapp({"textures", "--dialog", "paint=1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown or incomplete dialog action 'paint=1'"), std::string::npos);
    run = Hostapp({"textures", "--dialog", "probability=1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("probability takes ROW:VALUE"), std::string::npos);
    // off=2 passes parsing; the row only fails when the action runs against the empty dialog, and
    // this also ends with status 2.
    run = Hostapp({"textures", "--size", "16", "--dialog", "off=2"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the list has no row '2' (it has 0 rows)"), std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace hostapp
