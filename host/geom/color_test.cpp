/*
 * Checks RGBtoHSV and HSVtoRGB both ways against known pairs, hue wrapping past 1, and round trips
 * over a grid of colours, then AColor clamping and its conversions to and from Color.
 */
#include "host/geom/color.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Color& got, const Color& want, float tol = 1e-6f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
}

TEST(Color, KnownHsvValues) {
    struct Case {
        Color rgb, hsv;
    };
    // The grey and black cases take the zero-chroma early return, and saturation 0 makes HSVtoRGB
    // give (v, v, v).
    const Case cases[] = {
        {Color(1, 0, 0), Color(0, 1, 1)},
        {Color(0, 1, 0), Color(1.0f / 3.0f, 1, 1)},
        {Color(0, 0, 1), Color(2.0f / 3.0f, 1, 1)},
        {Color(1, 0, 1), Color(5.0f / 6.0f, 1, 1)},
        {Color(0.5f, 0.25f, 0.25f), Color(0, 0.5f, 0.5f)},
        {Color(0.4f, 0.4f, 0.4f), Color(0, 0, 0.4f)},  // grey: no hue, no saturation
        {Color(0, 0, 0), Color(0, 0, 0)},
    };
    for (const Case& c : cases) {
        ExpectNear(RGBtoHSV(c.rgb), c.hsv);
        ExpectNear(HSVtoRGB(c.hsv), c.rgb);
    }
}

TEST(Color, HueOneIsHueZero) {
    // Hue 1 folds to 0, so sector 0 gives (v, t, p) = (1, 0, 0).
    ExpectNear(HSVtoRGB(Color(1.0f, 1.0f, 1.0f)), Color(1, 0, 0));
    ExpectNear(HSVtoRGB(Color(1.25f, 1.0f, 1.0f)), HSVtoRGB(Color(0.25f, 1.0f, 1.0f)));
}

TEST(Color, RoundTripLeavesColoursUnchanged) {
    // Eleven steps per channel give 1331 colours; the round-trip tolerance is looser than the
    // default.
    for (int r = 0; r <= 10; ++r) {
        for (int g = 0; g <= 10; ++g) {
            for (int b = 0; b <= 10; ++b) {
                const Color c(static_cast<float>(r) / 10.0f, static_cast<float>(g) / 10.0f,
                              static_cast<float>(b) / 10.0f);
                const Color hsv = RGBtoHSV(c);
                EXPECT_GE(hsv.r, 0.0f);
                EXPECT_LT(hsv.r, 1.0f);
                ExpectNear(HSVtoRGB(hsv), c, 2e-6f);
            }
        }
    }
}

TEST(AColor, ClampMinMaxLimitsEveryChannel) {
    // Clamping gives -0.5 to 0, and both 3 and 1.5 to 1.
    AColor c(-0.5f, 0.25f, 3.0f, 1.5f);
    c.ClampMinMax();
    EXPECT_EQ(c, AColor(0.0f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(Color(AColor(0.1f, 0.2f, 0.3f, 0.4f)), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(AColor(Color(0.1f, 0.2f, 0.3f)).a, 1.0f);
}

}  // namespace
