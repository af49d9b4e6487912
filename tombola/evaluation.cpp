// The per-point evaluation: the key of a shaded point, the seeding from key and seed, the
// pick from the weighted list and the random variation of gamma, hue and saturation.
#include "tombola/evaluation.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "host/runtime/runtime_rand.h"
#include "host/scene/object.h"
#include "host/scene/shade_context.h"
#include "tombola/tombola_map.h"

namespace tombola {

float SkewedOffset(float x, float r) {
    // The end tests are made in double precision: a skew of 0.00001 held in single precision
    // lies just below the double constant and counts as 0.
    if (static_cast<double>(x) < 1e-5) return -1.0f;
    if (static_cast<double>(x) > 0.99999) return 1.0f;
    const float d = 1.0f - x;
    float v;
    if (d > r) {
        v = (x / d) * r;
    } else {
        // Also taken when r is NaN.
        v = ((r - 1.0f) * d) / x + 1.0f;
    }
    return (v + v) - 1.0f;
}

unsigned int KeyHash(int key, int seed) {
    // Signed 32-bit arithmetic that wraps: unsigned arithmetic gives the same low 32 bits
    // without the undefined overflow.
    const std::uint32_t k = static_cast<std::uint32_t>(key) * static_cast<std::uint32_t>(seed);
    std::uint32_t t = k * k;
    t = t * 15731u;
    t = t + 789221u;
    return static_cast<unsigned int>(t * k);
}

namespace {

// The third texture coordinate truncated toward zero; a value an int cannot hold (or NaN)
// gives INT_MIN, as the platform's conversion does.
int TileKey(float z) {
    if (z >= -2147483648.0f && z < 2147483648.0f) return static_cast<int>(z);
    return INT_MIN;
}

// A uniform value in [0, 1] from one draw: divided in double precision, rounded to single.
float UnitDraw() { return static_cast<float>(static_cast<double>(runtime::rand()) / 32767.0); }

}  // namespace

int TombolaMap::PickKey(ShadeContext& sc) const {
    if (rnd_by == RandomizeByMaterialId || outsideRender != 0) return sc.mtlNum;
    if (rnd_by == RandomizeByObject) {
        // Without a node every point keys by 0.
        INode* node = sc.Node();
        return node ? static_cast<int>(node->GetHandle()) : 0;
    }
    return TileKey(sc.UVW(TileIdMapChannel).z);
}

AColor TombolaMap::EvalColor(ShadeContext& sc) {
    AColor result(0.0f, 0.0f, 0.0f, 0.0f);
    if (sc.GetCache(this, result)) return result;
    if (const int id = GetGBufID(); id != 0) sc.SetGBufferID(id);

    // Always exactly four draws after seeding, whatever follows, so that every key gets the
    // same pick and variation however the rest is set.
    runtime::srand(KeyHash(PickKey(sc), seed));
    const int pick = runtime::rand();
    const float gammaDraw = UnitDraw();
    const float hueDraw = UnitDraw();
    const float satDraw = UnitDraw();

    if (use_color != 0) {
        result = AColor(sub_color.r, sub_color.g, sub_color.b, 1.0f);
    } else if (const int n = weightedMaps.Count(); n > 0) {
        result = weightedMaps[pick % n]->EvalColor(sc);
    }

    // Gamma: a positive exponent applies to each channel; otherwise every lit channel goes to
    // full and black stays black.
    const float p = SkewedOffset(gammaSkew, gammaDraw) * rnd_gamma + all_gamma;
    if (p > 0.0f) {
        result.r = std::pow(result.r, p);
        result.g = std::pow(result.g, p);
        result.b = std::pow(result.b, p);
    } else {
        result.r = result.r == 0.0f ? 0.0f : 1.0f;
        result.g = result.g == 0.0f ? 0.0f : 1.0f;
        result.b = result.b == 0.0f ? 0.0f : 1.0f;
    }

    const Color hsv = RGBtoHSV(Color(result.r, result.g, result.b));
    float hue = hsv.r;
    float sat = hsv.g;
    const float value = hsv.b;  // the variation leaves the value alone

    // Hue wraps into [0, 1]; exactly 1 stays 1 (the same hue as 0).
    hue = (SkewedOffset(hueSkew, hueDraw) * rnd_hue + all_hue) / 360.0f + hue;
    if (hue > 1.0f) {
        hue = hue - std::trunc(hue);
    } else if (hue < 0.0f) {
        hue = hue - std::floor(hue);
    }

    sat = ((SkewedOffset(satSkew, satDraw) * rnd_sat + all_sat) / 100.0f) * sat;
    if (sat > 1.0f) sat = 1.0f;
    if (sat < 0.0f) sat = 0.0f;

    const Color rgb = HSVtoRGB(Color(hue, sat, value));
    result = AColor(rgb.r, rgb.g, rgb.b, 1.0f);
    result.ClampMinMax();
    sc.PutCache(this, result);
    return result;
}

float TombolaMap::EvalMono(ShadeContext& sc) {
    const AColor c = EvalColor(sc);
    return (c.g + c.r + c.b) / 3.0f;
}

Point3 TombolaMap::EvalNormalPerturb(ShadeContext& sc) {
    Point3 result(0.0f, 0.0f, 0.0f);
    if (sc.GetCache(this, result)) return result;
    if (const int id = GetGBufID(); id != 0) sc.SetGBufferID(id);
    // The same seeding as EvalColor: the first draw picks the same entry for the same key.
    runtime::srand(KeyHash(PickKey(sc), seed));
    if (const int n = weightedMaps.Count(); n > 0) {
        const int pick = runtime::rand();
        result = weightedMaps[pick % n]->EvalNormalPerturb(sc);
    }
    sc.PutCache(this, result);
    return result;
}

}  // namespace tombola
