// The painter's canvas: art is painted in full colour with coverage, then reduced to the master
// palette. Pixels that must hold one exact palette entry (the ranges a screen rotates) are
// placed as fixed indices and survive the reduction untouched.
#pragma once
#include "art/palette.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float f) {
    return {a.r * f, a.g * f, a.b * f};
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}
inline float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline Rgb rgb(int r, int g, int b) {
    return {float(r), float(g), float(b)};
}
// A colour of the master palette, for painting in exactly the tones a ramp holds.
Rgb paletteRgb(int index);
// A smooth walk along a ramp of the master palette: t 0 is the first entry, 1 the last.
Rgb rampRgb(int first, int count, float t);

class Canvas {
  public:
    Canvas(int width, int height);
    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb colour(int x, int y) const { return px[size_t(y * w + x)]; }
    float alpha(int x, int y) const { return cover[size_t(y * w + x)]; }
    int fixedIndex(int x, int y) const { return fixed[size_t(y * w + x)]; }
    // Paints colour over the pixel with the given coverage.
    void blend(int x, int y, Rgb c, float a);
    void set(int x, int y, Rgb c, float a = 1.0f);
    // Puts an exact palette entry on the pixel (fully covered).
    void setIndex(int x, int y, int index);
    void clearIndex(int x, int y);

  private:
    int w, h;
    std::vector<Rgb> px;
    std::vector<float> cover;
    std::vector<int16_t> fixed;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // row by row, top row first
    uint8_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

// Reduces the canvas to palette indices chosen from mask. Pixels covered less than half become
// index 0 (transparent in sprites). dither is the strength of the ordered dither, 0 for none.
IndexedImage quantize(const Canvas& canvas, const PaletteMask& mask, float dither);
int nearestIndex(Rgb c, const PaletteMask& mask);

// ---- Shapes, painted by signed distance (negative inside), with one pixel of soft edge.
using ColourAt = std::function<Rgb(float x, float y)>;
void fillShape(Canvas& c, int x0, int y0, int x1, int y1,
               const std::function<float(float x, float y)>& distance, const ColourAt& colour,
               float opacity = 1.0f);
void fillRect(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour, float opacity = 1.0f);
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float radius);
float sdCircle(float x, float y, float cx, float cy, float r);
float sdSegment(float x, float y, float ax, float ay, float bx, float by);
// Adds light around a point, fading with distance (additive, for glows and flares).
void addGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float strength);

// ---- Noise and chance, all from fixed seeds.
float hashNoise(int x, int y, uint32_t seed);      // 0..1 per lattice point
float valueNoise(float x, float y, uint32_t seed); // smooth 0..1
float fractalNoise(float x, float y, int octaves, uint32_t seed);
class Dice {
  public:
    explicit Dice(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t next();
    int below(int n) { return int(next() % uint32_t(n)); }
    float unit() { return float(next() & 0xFFFFFF) / float(0x1000000); }

  private:
    uint32_t state;
};
