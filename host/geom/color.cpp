#include "host/geom/color.h"

#include <cmath>

Color RGBtoHSV(Color rgb) {
    const float maxc = std::fmax(rgb.r, std::fmax(rgb.g, rgb.b));
    const float minc = std::fmin(rgb.r, std::fmin(rgb.g, rgb.b));
    const float delta = maxc - minc;
    const float v = maxc;
    // Black and greys carry no hue; report hue and saturation 0 rather than divide by zero.
    if (!(maxc > 0.0f) || !(delta > 0.0f)) return Color(0.0f, 0.0f, v);
    const float s = delta / maxc;
    float h;
    if (rgb.r == maxc) {
        h = (rgb.g - rgb.b) / delta;
    } else if (rgb.g == maxc) {
        h = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        h = 4.0f + (rgb.r - rgb.g) / delta;
    }
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
    return Color(h, s, v);
}

Color HSVtoRGB(Color hsv) {
    const float s = hsv.g;
    const float v = hsv.b;
    if (!(s > 0.0f)) return Color(v, v, v);
    // Hue in sixths of the circle; whole turns fold away so that 1 is the same as 0.
    float h6 = (hsv.r - std::floor(hsv.r)) * 6.0f;
    if (!(h6 < 6.0f)) h6 = 0.0f;  // rounding may give exactly 6, and NaN hue falls here too
    const float sector = std::floor(h6);
    const float f = h6 - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (static_cast<int>(sector)) {
        case 0:
            return Color(v, t, p);
        case 1:
            return Color(q, v, p);
        case 2:
            return Color(p, v, t);
        case 3:
            return Color(p, q, v);
        case 4:
            return Color(t, p, v);
        default:
            return Color(v, p, q);
    }
}
