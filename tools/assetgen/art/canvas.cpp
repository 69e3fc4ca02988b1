/*
 * Implements the canvas and its reduction to palette indices. Each pixel keeps a float colour, a
 * coverage from 0 to 1, and a fixed palette index that is -1 when absent. Shapes are painted by
 * sampling a distance function at pixel centres and blending by coverage. quantize then turns each
 * pixel into an index. The noise helpers and Dice depend only on their inputs and seeds, so
 * repeated runs paint identical art.
 */
#include "art/canvas.h"

#include <algorithm>

Rgb paletteRgb(int index) {
    const PaletteColour& p = masterPalette()[size_t(index)];
    return rgb(p.r, p.g, p.b);
}

// Spreads t over the count-1 gaps of the ramp and blends the two entries around it. The min keeps
// t = 1 in the last gap at weight 1 instead of reading one entry past the ramp, so count must be
// at least 2. Example: count 5 and t 0.6 give pos 2.4, which mixes entries first+2 and first+3 at
// 0.4.
Rgb rampRgb(int first, int count, float t) {
    const float pos = clamp01(t) * float(count - 1);
    const int i = std::min(int(pos), count - 2);
    return mix(paletteRgb(first + i), paletteRgb(first + i + 1), pos - float(i));
}

Canvas::Canvas(int width, int height)
    : w(width), h(height), px(size_t(width * height)), cover(size_t(width * height), 0.0f),
      fixed(size_t(width * height), -1) {}

// Composites non-premultiplied paint over what lies beneath: the new coverage is a + under(1-a),
// and the colour is the coverage-weighted average. Over an empty pixel the colour becomes c
// exactly. A pixel off the canvas, or a of zero or less, changes nothing.
void Canvas::blend(int x, int y, Rgb c, float a) {
    if (!inside(x, y) || a <= 0) {
        return;
    }
    a = clamp01(a);
    const size_t i = size_t(y * w + x);
    const float under = cover[i];
    const float out = a + under * (1 - a);
    if (out > 0) {
        px[i] = (c * a + px[i] * (under * (1 - a))) * (1.0f / out);
    }
    cover[i] = out;
    // Paint of at least half coverage cancels a fixed index, so quantize then matches the blended
    // colour. Fainter paint keeps the exact entry.
    if (a >= 0.5f) {
        fixed[i] = -1;
    }
}

void Canvas::set(int x, int y, Rgb c, float a) {
    if (!inside(x, y)) {
        return;
    }
    const size_t i = size_t(y * w + x);
    px[i] = c;
    cover[i] = a;
    fixed[i] = -1;
}

void Canvas::setIndex(int x, int y, int index) {
    if (!inside(x, y)) {
        return;
    }
    const size_t i = size_t(y * w + x);
    fixed[i] = int16_t(index);
    cover[i] = 1.0f;
    px[i] = paletteRgb(index);
}

void Canvas::clearIndex(int x, int y) {
    if (inside(x, y)) {
        fixed[size_t(y * w + x)] = -1;
    }
}

namespace {

float distance2(Rgb a, const PaletteColour& p) {
    // Weighted so that the eye's stronger response to green counts more.
    const float dr = a.r - float(p.r);
    const float dg = a.g - float(p.g);
    const float db = a.b - float(p.b);
    const float meanRed = (a.r + float(p.r)) * 0.5f;
    return (2.0f + meanRed / 256.0f) * dr * dr + 4.0f * dg * dg +
           (2.0f + (255.0f - meanRed) / 256.0f) * db * db;
}

const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

} // namespace

// Linear search over the entries the mask allows; only a strictly smaller distance replaces the
// best, so ties keep the lowest index. An empty mask yields 0.
int nearestIndex(Rgb c, const PaletteMask& mask) {
    const Palette& pal = masterPalette();
    int best = -1;
    float bestD = 0;
    for (int i = 0; i < 256; ++i) {
        if (!mask.test(size_t(i))) {
            continue;
        }
        const float d = distance2(c, pal[size_t(i)]);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best < 0 ? 0 : best;
}

IndexedImage quantize(const Canvas& canvas, const PaletteMask& mask, float dither) {
    IndexedImage out;
    out.width = canvas.width();
    out.height = canvas.height();
    out.pixels.assign(size_t(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int fixed = canvas.fixedIndex(x, y);
            uint8_t index = 0;
            // A fixed index wins regardless of coverage or painted colour.
            if (fixed >= 0) {
                index = uint8_t(fixed);
            } else if (canvas.alpha(x, y) >= 0.5f) {
                Rgb c = canvas.colour(x, y);
                // The thresholds run from 0 to 15, so the offset spans about -0.47 to +0.47 times
                // dither, and all three channels get the same offset. A dither of 0 adds nothing.
                const float d = (float(BAYER[y & 3][x & 3]) / 16.0f - 0.47f) * dither;
                c = {std::clamp(c.r + d, 0.0f, 255.0f), std::clamp(c.g + d, 0.0f, 255.0f),
                     std::clamp(c.b + d, 0.0f, 255.0f)};
                index = uint8_t(nearestIndex(c, mask));
            }
            out.pixels[size_t(y * out.width + x)] = index;
        }
    }
    return out;
}

// Clips the box to the canvas, with x1 and y1 exclusive, then sets coverage to 0.5 minus the
// distance at each pixel centre. A centre half a pixel or more inside is fully covered, and one
// half a pixel or more outside is untouched. Example: a distance of 0.2 gives coverage 0.3 times
// opacity.
void fillShape(Canvas& c, int x0, int y0, int x1, int y1,
               const std::function<float(float, float)>& distance, const ColourAt& colour,
               float opacity) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, c.width());
    y1 = std::min(y1, c.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float fx = float(x) + 0.5f;
            const float fy = float(y) + 0.5f;
            const float a = clamp01(0.5f - distance(fx, fy)) * opacity;
            if (a > 0) {
                c.blend(x, y, colour(fx, fy), a);
            }
        }
    }
}

void fillRect(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour, float opacity) {
    for (int y = std::max(y0, 0); y < std::min(y1, c.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, c.width()); ++x) {
            c.blend(x, y, colour, opacity);
        }
    }
}

float sdBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    const float qx = std::abs(x - cx) - (hw - radius);
    const float qy = std::abs(y - cy) - (hh - radius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdCircle(float x, float y, float cx, float cy, float r) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

float sdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax;
    const float py = y - ay;
    const float dx = bx - ax;
    const float dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0.0f;
    const float ex = px - dx * t;
    const float ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

// The box is widened by one pixel on each side to absorb truncation. Inside the radius each
// channel gains colour times k = (1-d)^2 * strength, capped at 255. Example: d 0.5 with strength 1
// gives k 0.25. Coverage rises to at least min(1, 2k), and set drops any fixed index.
void addGlow(Canvas& c, float cx, float cy, float radius, Rgb colour, float strength) {
    const int x0 = int(cx - radius) - 1;
    const int x1 = int(cx + radius) + 2;
    const int y0 = int(cy - radius) - 1;
    const int y1 = int(cy + radius) + 2;
    for (int y = std::max(y0, 0); y < std::min(y1, c.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, c.width()); ++x) {
            const float d = std::sqrt((float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) +
                                      (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy)) /
                            radius;
            if (d >= 1) {
                continue;
            }
            const float k = (1 - d) * (1 - d) * strength;
            Rgb p = c.colour(x, y);
            p = {std::min(255.0f, p.r + colour.r * k), std::min(255.0f, p.g + colour.g * k),
                 std::min(255.0f, p.b + colour.b * k)};
            const float a = std::max(c.alpha(x, y), std::min(1.0f, k * 2));
            c.set(x, y, p, a);
        }
    }
}

float hashNoise(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float valueNoise(float x, float y, uint32_t seed) {
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float a = hashNoise(ix, iy, seed);
    const float b = hashNoise(ix + 1, iy, seed);
    const float c = hashNoise(ix, iy + 1, seed);
    const float d = hashNoise(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0;
    float amp = 0.5f;
    float total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + uint32_t(i) * 101u) * amp;
        total += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / total;
}

// Xorshift with shifts 13, 17 and 5. The constructor replaces a seed of 0 with 1 because an
// all-zero state would stay zero forever.
uint32_t Dice::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
