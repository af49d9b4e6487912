// Color and AColor: the host's colour without and with alpha, three or four single-precision
// channels, and the conversions between RGB and HSV.
#pragma once

class AColor;

class Color {
  public:
    float r = 0.0f, g = 0.0f, b = 0.0f;

    Color() = default;
    constexpr Color(float R, float G, float B) : r(R), g(G), b(B) {}
    // The colour part of an AColor; alpha is dropped.
    constexpr explicit Color(const AColor& c);

    Color operator+(const Color& c) const { return Color(r + c.r, g + c.g, b + c.b); }
    Color operator-(const Color& c) const { return Color(r - c.r, g - c.g, b - c.b); }
    Color operator*(float f) const { return Color(r * f, g * f, b * f); }
    bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const Color& c) const { return !(*this == c); }
    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }
};

class AColor {
  public:
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    AColor() = default;
    constexpr AColor(float R, float G, float B, float A = 1.0f) : r(R), g(G), b(B), a(A) {}
    constexpr explicit AColor(const Color& c, float A = 1.0f) : r(c.r), g(c.g), b(c.b), a(A) {}

    AColor operator+(const AColor& c) const { return AColor(r + c.r, g + c.g, b + c.b, a + c.a); }
    AColor operator*(float f) const { return AColor(r * f, g * f, b * f, a * f); }
    bool operator==(const AColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const AColor& c) const { return !(*this == c); }

    // Limits each of r, g, b and a to [0, 1]; a NaN channel stays NaN.
    void ClampMinMax() {
        r = Clamp01(r);
        g = Clamp01(g);
        b = Clamp01(b);
        a = Clamp01(a);
    }

  private:
    static constexpr float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
};

constexpr Color::Color(const AColor& c) : r(c.r), g(c.g), b(c.b) {}

// RGB to HSV: hue in [0, 1) in r, saturation in g, value in b. A grey colour (no chroma) has
// hue 0 and saturation 0.
Color RGBtoHSV(Color rgb);
// HSV (hue in r, saturation in g, value in b) to RGB. Hue is taken modulo 1, so 1 is red as 0
// is; HSVtoRGB(RGBtoHSV(c)) gives c back to within rounding.
Color HSVtoRGB(Color hsv);
