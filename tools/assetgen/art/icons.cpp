/*
 * Paints the desktop icon at each requested size with the Canvas and signed-distance shape
 * helpers, converts the canvas to 8-bit RGBA and hands it to writePng. Every shape is laid out in
 * a fixed 256-unit square and scaled by size/256, so all four icon sizes share one design and
 * differ only in resolution.
 */
#include "art/icons.h"

#include "art/canvas.h"
#include "art/formats.h"

#include <cmath>

namespace {

// The desktop icon at any size: a row of bricks, a chrome ball with a light trail and the red
// and chrome paddle, on a transparent background. Coordinates are in a 256-unit square.
std::vector<uint8_t> renderIcon(int size) {
    // Units to pixels: size 64 gives k = 0.25, so the 256-unit square fills 64 pixels.
    const float k = float(size) / 256.0f;
    Canvas c(size, size);
    auto box = [&](float cx, float cy, float hw, float hh, float r,
                   const std::function<Rgb(float, float)>& colour) {
        // The bounds are the box in pixels, widened by 2 to 3 pixels. Distances are measured in
        // units and multiplied by k, so fillShape receives them in pixels at this size.
        fillShape(
            c, int((cx - hw) * k) - 2, int((cy - hh) * k) - 2, int((cx + hw) * k) + 3,
            int((cy + hh) * k) + 3,
            [=](float x, float y) { return sdBox(x / k, y / k, cx, cy, hw, hh, r) * k; },
            [=](float x, float y) { return colour(x / k, y / k); });
    };
    // Bricks.
    const Rgb hues[3] = {rgb(220, 40, 40), rgb(240, 170, 30), rgb(40, 160, 240)};
    for (int i = 0; i < 3; ++i) {
        // Brick centres fall at 48, 128 and 208 units; each brick is three boxes painted in order,
        // the last an inset face.
        const float cx = 48.0f + 80.0f * float(i);
        const Rgb hue = hues[i];
        box(cx, 44, 36, 18, 4, [=](float, float y) {
            const float t = (y - 26) / 36;
            return mix(mix(hue, rgb(255, 255, 255), 0.45f), hue * 0.55f, clamp01(t));
        });
        box(cx, 44, 36, 18, 4,
            [=](float, float y) { return y < 32 ? mix(hue, rgb(255, 255, 255), 0.6f) : hue; });
        box(cx, 46, 30, 12, 3, [=](float, float y) {
            return mix(mix(hue, rgb(255, 255, 255), 0.25f), hue * 0.75f, clamp01((y - 34) / 24));
        });
    }
    // The ball's trail and the ball.
    for (int i = 0; i < 6; ++i) {
        // Six circles step from (84, 200) toward the ball, growing from radius 8 to 13, while the
        // final fillShape argument rises from 0.12 to about 0.20.
        const float t = float(i) / 6.0f;
        const float cx = 84.0f + 30.0f * t;
        const float cy = 200.0f - 70.0f * t;
        fillShape(
            c, 0, 0, size, size,
            [=](float x, float y) { return sdCircle(x / k, y / k, cx, cy, 8 + 6 * t) * k; },
            [](float, float) { return rgb(140, 200, 255); }, 0.12f + 0.1f * t);
    }
    fillShape(
        c, 0, 0, size, size,
        [=](float x, float y) { return sdCircle(x / k, y / k, 128, 124, 26) * k; },
        [=](float x, float y) {
            // The point's offset from the ball's centre in radii; nz is the height of a unit
            // sphere above it, zero at the rim.
            const float nx = (x / k - 128) / 26;
            const float ny = (y / k - 124) / 26;
            const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            Rgb col = ny < 0.1f ? mix(rgb(150, 190, 250), rgb(250, 252, 255), clamp01(-ny * 1.4f))
                                : mix(rgb(40, 50, 80), rgb(160, 170, 200), clamp01(ny * 1.4f));
            // A sharp highlight (power 18) where the surface faces up, left and toward the viewer.
            const float glint = std::pow(clamp01(-0.45f * nx - 0.55f * ny + 0.7f * nz), 18.0f);
            col = mix(col, rgb(255, 255, 255), glint);
            // Darkens the ball toward its rim, between 0.85 and 1.0 of the radius.
            return mix(col, rgb(20, 24, 40), smooth(0.85f, 1.0f, std::sqrt(nx * nx + ny * ny)));
        });
    // The paddle.
    box(128, 212, 104, 22, 22, [](float x, float y) {
        // t runs from 0 at the paddle's top to 1 at its bottom. p falls from 1 to 0.46 by t =
        // 0.45, then restarts at 0.3 and climbs to about 0.8, giving two chrome bands.
        const float t = (y - 190) / 44;
        // Beyond 70 units from the centre, the rounded ends take the red ramp.
        const bool cap = x < 58 || x > 198;
        const float p = t < 0.45f ? 1.0f - t * 1.2f : 0.3f + (t - 0.45f) * 0.9f;
        if (cap) {
            return mix(rgb(110, 10, 14), rgb(255, 120, 100), clamp01(p));
        }
        if (std::abs(y - 212) < 3.5f) {
            return rgb(60, 210, 250);
        }
        return mix(rgb(40, 44, 60), rgb(250, 252, 255), clamp01(p));
    });
    std::vector<uint8_t> rgba(size_t(size * size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb p = c.colour(x, y);
            const size_t i = size_t(y * size + x) * 4;
            // Channels are clamped to 0..255 before rounding; alpha is the canvas coverage scaled
            // to 0..255.
            rgba[i] = uint8_t(std::lround(std::clamp(p.r, 0.0f, 255.0f)));
            rgba[i + 1] = uint8_t(std::lround(std::clamp(p.g, 0.0f, 255.0f)));
            rgba[i + 2] = uint8_t(std::lround(std::clamp(p.b, 0.0f, 255.0f)));
            rgba[i + 3] = uint8_t(std::lround(clamp01(c.alpha(x, y)) * 255.0f));
        }
    }
    return rgba;
}

} // namespace

bool writeIcons(const std::string& outDir) {
    // Stops at the first file that cannot be written; icons written before it stay on disk.
    for (int size : {48, 64, 128, 256}) {
        const std::string path = outDir + "/icons/pelloid-" + std::to_string(size) + ".png";
        if (!writePng(path, size, size, renderIcon(size))) {
            return false;
        }
    }
    return true;
}
