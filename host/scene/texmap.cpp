/*
 * Default Texmap behaviour: intensity as the mean of the colour channels, and a viewport bitmap
 * drawn by evaluating the map at each pixel centre and packing the result as 0xAARRGGBB.
 */
#include "host/scene/texmap.h"

#include <cmath>

#include "host/scene/shade_context.h"

const wchar_t TEXMAP_CAT_COMP[] = L"Compositors";

float Texmap::EvalMono(ShadeContext& sc) {
    AColor c = EvalColor(sc);
    // Alpha is ignored; for example (0.3, 0.6, 0.9) gives 0.6.
    return (c.r + c.g + c.b) / 3.0f;
}

namespace {
// One channel in [0, 1] as a byte, rounded; NaN gives 0.
DWORD ToByte(float v) {
    // !(v > 0) also catches NaN and negative values.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    // For example 0.5 * 255 = 127.5, which rounds to 128.
    return static_cast<DWORD>(std::lround(v * 255.0f));
}
}  // namespace

BITMAPINFO* Texmap::GetVPDisplayDIB(TimeValue t, TexHandleMaker& thmaker, Interval& valid,
                                    BOOL mono, int forceW, int forceH) {
    // A zero or negative forced size falls back to the maker's size.
    const int w = forceW > 0 ? forceW : thmaker.Size();
    const int h = forceH > 0 ? forceH : thmaker.Size();
    Update(t, valid);
    auto* bmi = new BITMAPINFO;
    bmi->width = w;
    bmi->height = h;
    bmi->pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    ShadeContext sc;
    sc.SetTime(t);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel is a new point, so values cached for the previous pixel must not be
            // reused.
            sc.ClearCache();
            // For w = h = 64, pixel (0, 0) gives u = 0.0078125 and v = 0.9921875: the top row lies
            // near v = 1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            sc.SetUVW(1, Point3(u, v, 0.0f));
            AColor c;
            if (mono) {
                float m = EvalMono(sc);
                c = AColor(m, m, m, 1.0f);
            } else {
                c = EvalColor(sc);
            }
            // Rows run from the top; the size_t casts keep y * w from overflowing int.
            bmi->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(x)] =
                (ToByte(c.a) << 24) | (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
        }
    }
    return bmi;
}
