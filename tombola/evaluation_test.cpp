/*
 * Checks SkewedOffset and KeyHash against worked values and a double-precision reference, then
 * checks the map's per-point evaluation through MapFixture. The reference path hashes a key and
 * seed into an Lcg and takes four draws: one picks the base colour and three give the gamma, hue
 * and saturation offsets, which ReferenceColor applies through pow, an HSV round trip and
 * clamping. EvalTest builds three flat sub-textures weighted 2, 1 and 3, and Apply writes a
 * Variation into the parameter block before one Update. The map tests compare ColorOf against
 * ReferenceColor, count draws on runtime::rand, and read sub-texture evaluation counts and
 * allocation counts.
 */
#include "tombola/evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/runtime/runtime_rand.h"
#include "host/scene/bitmap_texture.h"
#include "host/scene/host_classes.h"
#include "tombola/testing/allocation_counter.h"
#include "tombola/testing/lcg.h"
#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

using testing::FlatTexmap;
using testing::Lcg;
using testing::TestNode;

// ---------------------------------------------------------------------------------------------
// An independent computation of a point's colour, in double precision.

std::uint32_t ReferenceHash(long long key, long long seed) {
    // Both ints fit a 64-bit product, so masking to 32 bits gives the wrapped low word. For
    // example, KeyHash(1, 1) has k = 1 and inner = 15731 + 789221 = 804952, so the result is
    // 804952.
    const std::uint64_t mask = 0xFFFFFFFFull;
    const std::uint64_t k = static_cast<std::uint64_t>(key * seed) & mask;
    // Each factor is below 2^32, so no 64-bit product overflows before it is masked.
    const std::uint64_t inner = ((k * k & mask) * 15731u + 789221u) & mask;
    return static_cast<std::uint32_t>(k * inner & mask);
}

// The ends are compared against double constants, so a float argument of 0.00001 counts as below
// the limit. For example, x = 0.25 and r = 0.5 give v = 0.25 * 0.5 / 0.75 = 0.1667, and the result
// is -0.6667.
double ReferenceSkewedOffset(double x, double r) {
    double v;
    if (x < 1e-5) {
        v = 0.0;
    } else if (x > 0.99999) {
        v = 1.0;
    } else if (r < 1.0 - x) {
        v = x * r / (1.0 - x);
    } else {
        v = (r - 1.0) * (1.0 - x) / x + 1.0;
    }
    return 2.0 * v - 1.0;
}

struct Hsv {
    double h, s, v;
};

// The hue lies in [0, 1). A grey or black input gives hue and saturation 0. Adding 6 before fmod
// keeps the hue non-negative when g < b: r = 1, g = 0, b = 0.5 gives 5.5 / 6.
Hsv ReferenceToHsv(double r, double g, double b) {
    const double mx = std::max(r, std::max(g, b));
    const double mn = std::min(r, std::min(g, b));
    const double c = mx - mn;
    if (mx <= 0.0 || c <= 0.0) return {0.0, 0.0, mx};
    double h;
    if (mx == r) {
        h = std::fmod((g - b) / c + 6.0, 6.0);
    } else if (mx == g) {
        h = (b - r) / c + 2.0;
    } else {
        h = (r - g) / c + 4.0;
    }
    return {h / 6.0, c / mx, mx};
}

// Only the hue's fractional part is used, so a hue of exactly 1 turns back into red. For pure red,
// the distances are k = 5, 3 and 1, which give m = 0, 1 and 1, so the result is (1, 0, 0).
void ReferenceToRgb(const Hsv& hsv, double rgb[3]) {
    // Each channel from its distance to the hue's sector, the continuous form of the formula.
    const double h6 = (hsv.h - std::floor(hsv.h)) * 6.0;
    const double offsets[3] = {5.0, 3.0, 1.0};  // r, g, b
    for (int i = 0; i < 3; ++i) {
        const double k = std::fmod(offsets[i] + h6, 6.0);
        const double m = std::max(0.0, std::min(std::min(k, 4.0 - k), 1.0));
        rgb[i] = hsv.v - hsv.v * hsv.s * m;
    }
}

// Hues are in degrees and are divided by 360. Saturations and occ values are in percent and are
// divided by 100. The defaults vary nothing, and occ 50 makes the offset symmetric.
struct Variation {
    double allGamma = 1, allHue = 0, allSat = 100;
    double rndGamma = 0, rndHue = 0, rndSat = 0;
    double occGamma = 50, occHue = 50, occSat = 50;
    int seed = 12345;
};

// The colour of a point with the given key: base colours of the weighted list (or the flat
// colour), picked by the first draw, varied by the next three.
AColor ReferenceColor(int key, const Variation& p, const std::vector<AColor>& list,
                      const AColor* flat) {
    // All four draws are taken whether the base comes from the list, from the flat colour or from
    // nothing. The last three are scaled to [0, 1] by 32767.
    Lcg g(ReferenceHash(key, p.seed));
    const int pick = g.Next();
    const double e = g.Next() / 32767.0;
    const double f = g.Next() / 32767.0;
    const double s = g.Next() / 32767.0;
    double c[3] = {0, 0, 0};
    if (flat) {
        c[0] = flat->r, c[1] = flat->g, c[2] = flat->b;
    } else if (!list.empty()) {
        // The list repeats each colour by its weight, so the modulo chooses a weighted slot.
        const AColor& a = list[static_cast<std::size_t>(pick) % list.size()];
        c[0] = a.r, c[1] = a.g, c[2] = a.b;
    }
    // Gamma's skew is 1 - occGamma / 100, so occGamma 100 gives x = 0 and an offset of -1 on every
    // draw. With rndGamma 0.5, the exponent is 0.5 and a grey of 0.25 becomes 0.5.
    const double exponent =
        ReferenceSkewedOffset(1.0 - p.occGamma / 100.0, e) * p.rndGamma + p.allGamma;
    // A zero or negative exponent turns a lit channel into 1 and leaves 0 at 0, so (0.3, 0, 0.7)
    // becomes (1, 0, 1).
    for (double& ch : c) ch = exponent > 0 ? std::pow(ch, exponent) : (ch == 0 ? 0.0 : 1.0);
    Hsv hsv = ReferenceToHsv(c[0], c[1], c[2]);
    hsv.h += (ReferenceSkewedOffset(p.occHue / 100.0, f) * p.rndHue + p.allHue) / 360.0;
    // A hue above 1 drops its integer part, but exactly 1 is kept, and ReferenceToRgb reads it as
    // 0. A negative hue subtracts its floor: -1.25 - (-2) gives 0.75.
    if (hsv.h > 1.0) hsv.h -= std::trunc(hsv.h);
    if (hsv.h < 0.0) hsv.h -= std::floor(hsv.h);
    // The factor is a percentage, and the product is clamped. For example, pink (1, 0.5, 0.5) has
    // s = 0.5, and allSat 300 gives 1.5, which is cut to 1 and gives pure red.
    hsv.s *= (ReferenceSkewedOffset(p.occSat / 100.0, s) * p.rndSat + p.allSat) / 100.0;
    hsv.s = std::max(0.0, std::min(1.0, hsv.s));
    double rgb[3];
    ReferenceToRgb(hsv, rgb);
    for (double& ch : rgb) ch = std::max(0.0, std::min(1.0, ch));
    // Alpha is 1 whatever the source alpha was.
    return AColor(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                  static_cast<float>(rgb[2]), 1.0f);
}

// Colour channels are allowed float-against-double rounding, but alpha must match exactly.
void ExpectColorNear(const AColor& got, const AColor& want, float tolerance = 2e-5f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_EQ(got.a, want.a);
}

// ---------------------------------------------------------------------------------------------
// The free functions

TEST(SkewedOffset, WorkedValues) {
    struct Case {
        float x, r, expected;
    };
    // For x = 0.25 and r = 0.9, v = (-0.1) * 0.75 / 0.25 + 1 = 0.7, so the result is 0.4, which
    // single precision rounds to 0.39999986.
    const Case cases[] = {
        {0.25f, 0.5f, -0.6666666f}, {0.25f, 0.9f, 0.39999986f},
        {0.5f, 0.3f, -0.4f},        {0.75f, 0.25f, 0.5f},  // r equals 1 - x: the second branch
        {0.5f, 0.0f, -1.0f},        {0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SkewedOffset(c.x, c.r), c.expected) << c.x << " " << c.r;
    }
}

// Each branch is evaluated in single precision in one fixed order (divide, then multiply);
// these pairs round differently under any other order.
TEST(SkewedOffset, SinglePrecisionOrderIsFixed) {
    EXPECT_EQ(SkewedOffset(0.7f, 0.1f), -0.533333302f);   // not -0.533333361 (x * r / d)
    EXPECT_EQ(SkewedOffset(0.1f, 0.95f), 0.0999999046f);  // not 0.0999997854 ((r - 1) * (d / x))
}

TEST(SkewedOffset, EndsAreTestedInDoublePrecision) {
    // 0.00001 in single precision lies below the double constant: always -1.
    EXPECT_EQ(SkewedOffset(0.00001f, 0.7f), -1.0f);
    EXPECT_EQ(SkewedOffset(0.0f, 1.0f), -1.0f);
    EXPECT_EQ(SkewedOffset(1.0f, 0.0f), 1.0f);
    // 0.99999 in single precision is not above the double constant: through the formula.
    EXPECT_NEAR(SkewedOffset(0.99999f, 0.7f), 0.999994f, 1e-6f);
    EXPECT_LT(SkewedOffset(0.99999f, 0.7f), 1.0f);
}

TEST(SkewedOffset, AFractionOneMinusXOfDrawsFallsBelowTwoXMinusOne) {
    for (float x : {0.1f, 0.3f, 0.5f, 0.8f}) {
        int below = 0;
        const int n = 10000;
        // This takes n + 1 evenly spaced draws, including both ends, and divides by n. The 1e-3
        // tolerance absorbs the extra draw.
        for (int i = 0; i <= n; ++i) {
            const float r = static_cast<float>(i) / static_cast<float>(n);
            const float s = SkewedOffset(x, r);
            EXPECT_GE(s, -1.0f);
            EXPECT_LE(s, 1.0f);
            // v < x exactly when r < 1 - x, so for x = 0.3, the draws below 0.7 (about 70 percent
            // of them) give an offset below -0.4.
            if (s < 2.0f * x - 1.0f) ++below;
        }
        EXPECT_NEAR(static_cast<double>(below) / n, 1.0 - static_cast<double>(x), 1e-3) << x;
    }
}

TEST(KeyHash, WorkedValues) {
    EXPECT_EQ(KeyHash(1, 1), 804952u);
    EXPECT_EQ(KeyHash(1, 12345), 4188539432u);
    EXPECT_EQ(KeyHash(2, 12345), 820519762u);
    // A zero key makes k zero, so the hash is zero for every seed.
    for (int seed : {1, 12345, 99999}) EXPECT_EQ(KeyHash(0, seed), 0u) << seed;
}

TEST(KeyHash, WrapsLikeThirtyTwoBitIntegers) {
    // Both extremes of int overflow key * seed in 32 bits, and the 64-bit reference shows the
    // wrap.
    for (int key : {-3, 7, 65536, 2147483647, -2147483647 - 1}) {
        for (int seed : {1, 777, 99999}) {
            EXPECT_EQ(KeyHash(key, seed), ReferenceHash(key, seed)) << key << " " << seed;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The map's evaluation

class EvalTest : public testing::MapFixture {
  protected:
    // Three flat sub-textures with probabilities 2, 1 and 3.
    void UseThreeTextures() {
        a = new FlatTexmap(AColor(0.8f, 0.2f, 0.1f, 1.0f));
        // This alpha of 0.5 never reaches the result, because list keeps only the colours and
        // every result has alpha 1.
        b = new FlatTexmap(AColor(0.1f, 0.6f, 0.3f, 0.5f));
        c = new FlatTexmap(AColor(0.3f, 0.3f, 0.9f, 1.0f));
        a->perturb = Point3(1, 0, 0);
        b->perturb = Point3(0, 1, 0);
        c->perturb = Point3(0, 0, 1);
        SetSubmaps({a, b, c});
        Update();
        SetEntry(0, 2);
        SetEntry(1, 1);
        SetEntry(2, 3);
        Update();
        // Weights 2 + 1 + 3 give six slots. pick % 6 maps 0 and 1 to a, 2 to b, and 3 to 5 to c.
        list = {a->color, a->color, b->color, c->color, c->color, c->color};
    }
    // Every variation field and the seed are written before the one Update, so no field keeps a
    // value from an earlier case.
    void Apply(const Variation& v) {
        Set(param::all_gamma, static_cast<float>(v.allGamma));
        Set(param::all_hue, static_cast<float>(v.allHue));
        Set(param::all_sat, static_cast<float>(v.allSat));
        Set(param::rnd_gamma, static_cast<float>(v.rndGamma));
        Set(param::rnd_hue, static_cast<float>(v.rndHue));
        Set(param::rnd_sat, static_cast<float>(v.rndSat));
        Set(param::occ_gamma, static_cast<float>(v.occGamma));
        Set(param::occ_hue, static_cast<float>(v.occHue));
        Set(param::occ_sat, static_cast<float>(v.occSat));
        SetInt(param::seed, v.seed);
        Update();
    }

    FlatTexmap* a = nullptr;
    FlatTexmap* b = nullptr;
    FlatTexmap* c = nullptr;
    std::vector<AColor> list;
};

TEST_F(EvalTest, PerKeyColoursMatchAnIndependentComputation) {
    UseThreeTextures();
    // The values follow the field order of Variation. A hue of -20 or 300 makes the result wrap,
    // and a saturation of 150 forces clamping.
    const Variation variations[] = {
        {},
        {1.0, 0.0, 100.0, 0.5, 40.0, 30.0, 50.0, 50.0, 50.0, 12345},
        {1.2, -20.0, 90.0, 0.3, 120.0, 60.0, 20.0, 80.0, 65.0, 4242},
        {0.8, 300.0, 150.0, 0.7, 200.0, 80.0, 90.0, 5.0, 35.0, 99999},
    };
    for (const Variation& v : variations) {
        SCOPED_TRACE(v.seed);
        Apply(v);
        // Negative keys check the hash of negative products.
        for (int key = -5; key < 200; ++key) {
            SCOPED_TRACE(key);
            ExpectColorNear(ColorOf(key), ReferenceColor(key, v, list, nullptr));
        }
    }
}

TEST_F(EvalTest, FlatColourIsVariedAndThePickIsStillDrawn) {
    UseThreeTextures();
    const Variation v{1.0, 10.0, 100.0, 0.4, 90.0, 50.0, 50.0, 50.0, 50.0, 321};
    Apply(v);
    SetInt(param::use_color, 1);
    pb->SetValue(param::sub_color, 0, Color(0.7f, 0.4f, 0.2f), 0);
    Update();
    const AColor flat(0.7f, 0.4f, 0.2f, 1.0f);
    for (int key = 0; key < 100; ++key) {
        ExpectColorNear(ColorOf(key), ReferenceColor(key, v, list, &flat));
    }
    // With the flat colour in use, no sub-texture is evaluated, yet the pick is still drawn. That
    // keeps the next three draws, and so each key's variation, the same in both modes.
    EXPECT_EQ(a->evalCount + b->evalCount + c->evalCount, 0);
    // Switching back gives each key the pick it would have had.
    SetInt(param::use_color, 0);
    Update();
    for (int key = 0; key < 100; ++key) {
        ExpectColorNear(ColorOf(key), ReferenceColor(key, v, list, nullptr));
    }
}

TEST_F(EvalTest, ExactlyFourDrawsPerCacheMissAndNoneOnAHit) {
    // This reads the next value of runtime::rand after the evaluation and counts how many draws of
    // the key's Lcg come before it. A result of 4 means the evaluation seeded with the hash and
    // consumed exactly four draws. The cap of 100 ends the search if the value never appears.
    auto drawsAfter = [&](auto evaluate, int key) {
        evaluate();
        Lcg g(ReferenceHash(key, pb->GetInt(param::seed)));
        int n = 0;
        const int next = runtime::rand();
        while (g.Next() != next && n < 100) ++n;
        return n;
    };
    const int key = 17;
    // With sub-textures, with the flat colour, and with nothing to pick.
    UseThreeTextures();
    EXPECT_EQ(drawsAfter([&] { ColorOf(key); }, key), 4);
    SetInt(param::use_color, 1);
    Update();
    EXPECT_EQ(drawsAfter([&] { ColorOf(key); }, key), 4);
    SetInt(param::use_color, 0);
    // The weighted list is emptied, yet the evaluation still takes all four draws.
    pb->ZeroCount(param::submaps);
    Update();
    EXPECT_EQ(map->weightedMaps.Count(), 0);
    EXPECT_EQ(drawsAfter([&] { ColorOf(key); }, key), 4);

    // A cache hit neither seeds nor draws.
    runtime::srand(99);
    const AColor first = ColorOf(key);
    runtime::srand(5);
    Lcg g(5);
    // EvalColor on the same shade context, without clearing its cache, returns the stored colour.
    // The generator state that srand(5) set stays untouched.
    const AColor again = map->EvalColor(sc);
    EXPECT_EQ(again, first);
    EXPECT_EQ(runtime::rand(), g.Next());
}

TEST_F(EvalTest, NormalPerturbDrawsOnlyThePick) {
    UseThreeTextures();
    for (int key = 0; key < 60; ++key) {
        // Clearing the cache makes each key reach the evaluation rather than a stored result.
        sc.ClearCache();
        sc.mtlNum = key;
        Lcg g(ReferenceHash(key, 12345));
        const int pick = g.Next();
        const Point3 p = map->EvalNormalPerturb(sc);
        EXPECT_EQ(runtime::rand(), g.Next()) << key;  // one draw only
        const Point3 perturbs[] = {a->perturb, a->perturb, b->perturb,
                                   c->perturb, c->perturb, c->perturb};
        // The perturbations are weighted like list, so the same pick selects the same entry in
        // both.
        EXPECT_EQ(p, perturbs[pick % 6]) << key;
        // EvalColor picks the same entry for the same key (no variation is set).
        ExpectColorNear(ColorOf(key), AColor(Color(list[static_cast<std::size_t>(pick % 6)])),
                        1e-5f);
    }
    // With nothing to pick: seeded, nothing drawn, no perturbation.
    pb->ZeroCount(param::submaps);
    Update();
    sc.ClearCache();
    sc.mtlNum = 9;
    EXPECT_EQ(map->EvalNormalPerturb(sc), Point3(0, 0, 0));
    // Even with nothing to pick, the generator is seeded with key 9's hash, so its first draw is
    // still the next value.
    EXPECT_EQ(runtime::rand(), Lcg(ReferenceHash(9, 12345)).Next());
}

TEST_F(EvalTest, NormalPerturbIsThePickedTexturesEvenWithTheFlatColour) {
    UseThreeTextures();
    SetInt(param::use_color, 1);
    Update();
    const Point3 perturbs[] = {a->perturb, a->perturb, b->perturb,
                               c->perturb, c->perturb, c->perturb};
    for (int key = 0; key < 30; ++key) {
        sc.ClearCache();
        sc.mtlNum = key;
        // The flat colour changes only the colour. The perturbation still follows the first draw.
        const int pick = Lcg(ReferenceHash(key, 12345)).Next();
        EXPECT_EQ(map->EvalNormalPerturb(sc), perturbs[pick % 6]) << key;
    }
}

TEST_F(EvalTest, NoSubTextureGivesOpaqueBlack) {
    Update();
    // With no sub-texture and the flat colour off, the colour is black with alpha 1.
    EXPECT_EQ(ColorOf(3), AColor(0, 0, 0, 1));
}

TEST_F(EvalTest, TheFirstDrawOf32767PicksEntryOneOfThree) {
    auto* x = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* y = new FlatTexmap(AColor(0, 1, 0, 1));
    auto* z = new FlatTexmap(AColor(0, 0, 1, 1));
    SetSubmaps({x, y, z});
    Update();
    int key = 0;
    while (Lcg(ReferenceHash(key, 12345)).Next() != 32767) ++key;
    ColorOf(key);
    EXPECT_EQ(x->evalCount, 0);
    EXPECT_EQ(y->evalCount, 1);
    EXPECT_EQ(z->evalCount, 0);
}

TEST_F(EvalTest, MaterialIdZeroPicksTheSameForEverySeed) {
    UseThreeTextures();
    // Key 0 hashes to 0 for every seed, so the draws and the colour cannot depend on the seed.
    const AColor first = ColorOf(0);
    for (int seed : {1, 500, 99999}) {
        SetInt(param::seed, seed);
        Update();
        EXPECT_EQ(ColorOf(0), first) << seed;
    }
}

// The colour variation on single flat colours, where the result can be said in words.
TEST_F(EvalTest, VariationOfAFlatColour) {
    struct Case {
        const char* what;
        Color sub;
        Variation v;
        AColor expected;
    };
    Variation halfGammaAlways;  // occ_gamma 100: the offset is always -1
    halfGammaAlways.rndGamma = 0.5;
    halfGammaAlways.occGamma = 100;
    Variation hueAlwaysUp;  // occ_hue 100: the offset is always +1
    hueAlwaysUp.rndHue = 120;
    hueAlwaysUp.occHue = 100;
    Variation exponentZero;
    exponentZero.allGamma = 0;
    Variation quarterTurn;
    quarterTurn.allHue = 90;
    Variation fullTurn;
    fullTurn.allHue = 360;
    Variation backQuarter;
    backQuarter.allHue = -90;
    Variation backFiveQuarters;
    backFiveQuarters.allHue = -450;
    Variation tripleSat;
    tripleSat.allSat = 300;
    const Case cases[] = {
        {"grey to the power 0.5", Color(0.25f, 0.25f, 0.25f), halfGammaAlways,
         AColor(0.5f, 0.5f, 0.5f, 1)},
        {"red turned a third", Color(1, 0, 0), hueAlwaysUp, AColor(0, 1, 0, 1)},
        {"exponent 0: lit channels full", Color(0.3f, 0, 0.7f), exponentZero, AColor(1, 0, 1, 1)},
        {"hue 0.25", Color(1, 0, 0), quarterTurn, AColor(0.5f, 1, 0, 1)},
        {"hue exactly 1 stays 1", Color(1, 0, 0), fullTurn, AColor(1, 0, 0, 1)},
        {"hue -0.25 becomes 0.75", Color(1, 0, 0), backQuarter, AColor(0.5f, 0, 1, 1)},
        {"hue -1.25 becomes 0.75", Color(1, 0, 0), backFiveQuarters, AColor(0.5f, 0, 1, 1)},
        {"saturation cut to 1", Color(1, 0.5f, 0.5f), tripleSat, AColor(1, 0, 0, 1)},
    };
    // Each case's offsets are fixed: either the random amount is 0, or occ 100 makes the offset -1
    // or +1 on every draw. So every key gives the same colour.
    SetInt(param::use_color, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pb->SetValue(param::sub_color, 0, k.sub, 0);
        Apply(k.v);
        for (int key : {0, 1, 2, 77}) ExpectColorNear(ColorOf(key), k.expected, 1e-5f);
    }
}

// The hue and saturation steps are single-precision sums and products in a fixed order: the
// offset is scaled and added to the base before the one division. These values round
// differently when the division is spread over the terms.
TEST_F(EvalTest, HueAndSaturationFollowTheirSinglePrecisionOrder) {
    SetInt(param::use_color, 1);
    Variation hue;  // offset exactly +1: hue = (1 * 1 + 46) / 360 + 0
    hue.rndHue = 1;
    hue.allHue = 46;
    hue.occHue = 100;
    pb->SetValue(param::sub_color, 0, Color(1, 0, 0), 0);
    Apply(hue);
    const Color hueShifted = HSVtoRGB(Color((1.0f * 1.0f + 46.0f) / 360.0f, 1.0f, 1.0f));
    ASSERT_NE(hueShifted, HSVtoRGB(Color(1.0f / 360.0f + 46.0f / 360.0f, 1.0f, 1.0f)));
    EXPECT_EQ(ColorOf(5), AColor(hueShifted));

    Variation sat;  // no offset: saturation = (30 / 100) * 0.7
    sat.allSat = 30;
    const Color pink(1.0f, 0.3f, 0.3f);
    pb->SetValue(param::sub_color, 0, pink, 0);
    Apply(sat);
    // For pink (1, 0.3, 0.3), s0 = (1 - 0.3) / 1 = 0.7.
    const float s0 = RGBtoHSV(pink).g;
    const Color desaturated = HSVtoRGB(Color(0.0f, (30.0f / 100.0f) * s0, 1.0f));
    ASSERT_NE(desaturated, HSVtoRGB(Color(0.0f, (30.0f * s0) / 100.0f, 1.0f)));
    EXPECT_EQ(ColorOf(5), AColor(desaturated));
}

TEST_F(EvalTest, AlphaIsAlwaysOne) {
    // Even a sub-texture with alpha 0.3 gives a result with alpha 1.
    auto* seeThrough = new FlatTexmap(AColor(0.2f, 0.4f, 0.6f, 0.3f));
    SetSubmaps({seeThrough});
    Update();
    for (int key = 0; key < 10; ++key) EXPECT_EQ(ColorOf(key).a, 1.0f);
}

TEST_F(EvalTest, EvalMonoIsTheMeanOfTheChannels) {
    SetInt(param::use_color, 1);
    pb->SetValue(param::sub_color, 0, Color(0.3f, 0.6f, 0.9f), 0);
    Update();
    sc.ClearCache();
    // (0.3 + 0.6 + 0.9) / 3 = 0.6.
    EXPECT_NEAR(map->EvalMono(sc), 0.6f, 1e-6f);
}

TEST_F(EvalTest, GBufferIdIsRecordedOnlyWhenSet) {
    UseThreeTextures();
    sc.SetGBufferID(3);
    ColorOf(1);
    // The map's own id is unset, so the context keeps 3. After SetGBufID(7), colour and
    // perturbation evaluations both write 7.
    EXPECT_EQ(sc.GetGBufferID(), 3);
    map->SetGBufID(7);
    ColorOf(1);
    EXPECT_EQ(sc.GetGBufferID(), 7);
    sc.SetGBufferID(0);
    sc.ClearCache();
    map->EvalNormalPerturb(sc);
    EXPECT_EQ(sc.GetGBufferID(), 7);
}

TEST_F(EvalTest, KeysByNodeAndTileOnlyDuringANormalRender) {
    UseThreeTextures();
    // A variation large enough that every key shows in the colour.
    Variation v;
    v.rndHue = 180;
    v.rndSat = 50;
    Apply(v);
    TestNode node(0x80000005u);  // a handle above INT_MAX keys as a negative number
    sc.SetNode(&node);
    sc.SetUVW(TileIdMapChannel, Point3(0.0f, 0.0f, 3.7f));
    const int handleKey = static_cast<int>(0x80000005u);
    struct Case {
        int rndBy;
        ULONG renderFlags;  // 0xFF: no render
        int key;
    };
    // A renderFlags value of 0xFF skips RenderBegin, so every mode keys by the material id 42.
    // During a render with flags 0, object mode keys by the node handle and tile mode keys by the
    // truncated z of 3.7, which is 3.
    const Case cases[] = {
        {RandomizeByMaterialId, 0xFF, 42},
        {RandomizeByObject, 0xFF, 42},
        {RandomizeByTile, 0xFF, 42},
        {RandomizeByMaterialId, 0, 42},
        {RandomizeByObject, 0, handleKey},
        {RandomizeByTile, 0, 3},
        {7, 0, 3},                   // any other value keys by tile
        {RandomizeByObject, 1, 42},  // a special render keeps the material id
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rndBy << " " << k.renderFlags);
        SetInt(param::rnd_by, k.rndBy);
        Update();
        if (k.renderFlags != 0xFF) map->RenderBegin(0, k.renderFlags);
        ExpectColorNear(ColorOf(42), ReferenceColor(k.key, v, list, nullptr));
        // RenderEnd runs after every case, including those that never called RenderBegin.
        map->RenderEnd(0);
    }
}

TEST_F(EvalTest, TileIdsTruncateTowardZeroAndAMissingNodeKeysByZero) {
    UseThreeTextures();
    Variation v;
    v.rndHue = 180;
    v.rndSat = 50;
    Apply(v);
    map->RenderBegin(0, 0);
    SetInt(param::rnd_by, RandomizeByTile);
    Update();
    for (float z : {3.7f, -3.7f, 0.2f, 12.0f}) {
        sc.SetUVW(TileIdMapChannel, Point3(0.0f, 0.0f, z));
        ExpectColorNear(ColorOf(5),
                        ReferenceColor(static_cast<int>(std::trunc(z)), v, list, nullptr));
    }
    SetInt(param::rnd_by, RandomizeByObject);
    Update();
    sc.SetNode(nullptr);
    // Object mode with no node keys by 0.
    ExpectColorNear(ColorOf(5), ReferenceColor(0, v, list, nullptr));
    map->RenderEnd(0);
}

TEST_F(EvalTest, AnEvaluationAllocatesNothing) {
    UseThreeTextures();
    Variation v{1.1, 10.0, 100.0, 0.5, 60.0, 40.0, 30.0, 60.0, 70.0, 777};
    Apply(v);
    // Twenty thousand colour, mono and perturbation evaluations must leave the allocation count
    // unchanged. The sum uses every result and shows that the output is not all zero.
    const long before = testing::AllocationCount();
    float sum = 0.0f;
    for (int key = 0; key < 20000; ++key) {
        const AColor col = ColorOf(key);
        sum += col.r + map->EvalMono(sc) + map->EvalNormalPerturb(sc).x;
    }
    EXPECT_EQ(testing::AllocationCount(), before);
    EXPECT_GT(sum, 0.0f);
}

TEST_F(EvalTest, AnEvaluationOfBitmapSubTexturesAllocatesNothing) {
    std::vector<Texmap*> bitmaps;
    for (int k = 0; k < 4; ++k) {
        auto* bitmap =
            static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
        ASSERT_NE(bitmap, nullptr);
        Image image;
        image.width = image.height = 16;
        // Each bitmap is a uniform 16 by 16 image at a different grey level, 40 + 50 * k.
        image.rgba.assign(16 * 16 * 4, static_cast<std::uint8_t>(40 + 50 * k));
        bitmap->SetImage(image);
        bitmaps.push_back(bitmap);
    }
    SetSubmaps(bitmaps);
    Set(param::rnd_hue, 30.0f);
    Update();
    const long before = testing::AllocationCount();
    float sum = 0.0f;
    for (int key = 0; key < 20000; ++key) {
        // The u coordinate cycles through 97 values, so the bitmap lookups run across the image.
        sc.SetUVW(1, Point3(static_cast<float>(key % 97) / 97.0f, 0.25f, 0.0f));
        sum += ColorOf(key).g;
    }
    EXPECT_EQ(testing::AllocationCount(), before);
    EXPECT_GT(sum, 0.0f);
}

}  // namespace
}  // namespace tombola
