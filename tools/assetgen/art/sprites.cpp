/*
 * Paints every game and menu sprite onto Canvas objects and quantizes each one into a
 * palette-indexed SpriteImage. buildGameSprites and buildMenuSprites each start from a bank filled
 * with 2x2 placeholders, and their put helper turns a 1-based sprite number into a vector slot.
 * All bricks share paintSlab's bevel and gloss and differ only in their face function. The balls
 * and the menu bead share sphere's normal-based lighting. Paddles, arcs, capsules and the flash,
 * explosion and blast frame sequences each have their own painter. Every random input takes a seed
 * built here from constants, frame numbers or widths.
 */
#include "art/sprites.h"

#include "art/canvas.h"
#include "art/palette.h"

#include <algorithm>
#include <cmath>

// Indexed by capsule kind, in step with CAPSULE_LOOKS. Kind 13 has an empty label because capsule
// draws a skull for it instead of text.
const char* const CAPSULE_LABELS[CAPSULE_KIND_COUNT] = {
    "LIFE", "NEXT", "WEAK", "SLOW", "TNT",  "THRU", "BOOM", "FIRE", "GUNS", "HOLD",
    "WIDE", "SLIM", "X2",   "",     "FAST", "FAST", "TINY", "DROP", "ALT"};

namespace {

constexpr float PI = 3.14159265f;

// Takes the game palette mask and clears entry 0. Index 0 is also the value placeholder fills its
// pixels with and the value toSprite passes to quantize.
PaletteMask spriteMask() {
    PaletteMask m = gameMask();
    m.reset(0);
    return m;
}

SpriteImage toSprite(const Canvas& c, const PaletteMask& mask) {
    SpriteImage s;
    s.image = quantize(c, mask, 0);
    return s;
}

// Every bank slot starts as this 2x2 image of index 0, so any sprite number that no put call
// reaches keeps it.
SpriteImage placeholder() {
    SpriteImage s;
    s.image.width = 2;
    s.image.height = 2;
    s.image.pixels.assign(4, 0);
    return s;
}

// Maps t onto the RAMP7-long palette ramp that begins at rampFirst.
Rgb shade(int rampFirst, float t) {
    return rampRgb(rampFirst, RAMP7, t);
}
Rgb grey(float t) {
    return rampRgb(GREY_FIRST, GREY_COUNT, t);
}

// ---- Bricks: bevelled slabs, light from the top left.

using FaceFn = std::function<Rgb(int x, int y)>;

// The order of the tests sets the bevel at the corners. The outer bottom and right edges are
// tested first, so the top-right and bottom-left corner pixels come out darkest (t = 0). Next come
// the lit top row (0.97) and left column (0.82), then the inner dark ring (0.2) and the inner
// light ring (0.78). A pixel inside all four rings uses face when one is given. Without a face, it
// uses a vertical gradient: y=2 gives 0.62 and y=7 gives 0.52.
void paintSlab(Canvas& c, const std::function<Rgb(float)>& tone, const FaceFn& face) {
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        for (int x = 0; x < CELL_WIDTH; ++x) {
            float t;
            if (y == CELL_HEIGHT - 1 || x == CELL_WIDTH - 1) {
                t = 0.0f;
            } else if (y == 0 || x == 0) {
                t = y == 0 ? 0.97f : 0.82f;
            } else if (y == CELL_HEIGHT - 2 || x == CELL_WIDTH - 2) {
                t = 0.2f;
            } else if (y == 1 || x == 1) {
                t = 0.78f;
            } else {
                c.set(x, y, face ? face(x, y) : tone(0.62f - 0.2f * float(y - 2) / 10.0f));
                // Skips the shared tone(t) call below, because the face pixel is already set.
                continue;
            }
            c.set(x, y, tone(t));
        }
    }
    // A soft gloss across the upper face.
    for (int y = 2; y < 6; ++y) {
        for (int x = 3; x < CELL_WIDTH - 4; ++x) {
            // The alpha is 0.22 at y=2 and falls linearly to 0.055 at y=5. It is also weighted by
            // smooth(0, 6, d), where d is the distance to the nearer end of the span from x=3 to
            // CELL_WIDTH-5.
            const float a = 0.22f * (1.0f - float(y - 2) / 4.0f) *
                            smooth(0.0f, 6.0f, float(std::min(x - 3, CELL_WIDTH - 5 - x)));
            c.blend(x, y, tone(1.0f), a);
        }
    }
}

Canvas colourBrick(int rampFirst) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [rampFirst](float t) { return shade(rampFirst, t); }, nullptr);
    return c;
}

void stud(Canvas& c, float cx, float cy, int rampFirst) {
    fillShape(
        c, int(cx) - 4, int(cy) - 4, int(cx) + 5, int(cy) + 5,
        [=](float x, float y) { return sdCircle(x, y, cx, cy, 2.3f); },
        [=](float x, float y) {
            const float l = clamp01(0.55f - 0.35f * (x - cx) - 0.35f * (y - cy));
            return shade(rampFirst, 0.15f + 0.85f * l);
        });
}

// Steps each segment in n = max(|dx|, |dy|) integer stages, so every stage moves at most one pixel
// per axis. max(n, 1) stops a division by zero when two consecutive points are equal. A list with
// fewer than two points draws nothing. Every crack pixel also gets a lighter copy blended at half
// strength one pixel down and right.
void crack(Canvas& c, const std::vector<std::pair<int, int>>& points, Rgb colour) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [ax, ay] = points[i];
        const auto [bx, by] = points[i + 1];
        const int n = std::max(std::abs(bx - ax), std::abs(by - ay));
        for (int k = 0; k <= n; ++k) {
            const int x = ax + (bx - ax) * k / std::max(n, 1);
            const int y = ay + (by - ay) * k / std::max(n, 1);
            c.set(x, y, colour);
            c.blend(x + 1, y + 1, colour * 1.6f, 0.5f);
        }
    }
}

// The studs are spaced 8 pixels apart and centred on x=15. With 3 studs, first = 15 - 8 = 7,
// giving 7, 15 and 23. With 2 studs they sit at 11 and 19, and 1 stud sits at 15. With 0 studs the
// loop does not run, which the weakened brick uses.
Canvas stoneBrick(int studs, bool cracked) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [](float t) { return shade(BRONZE_FIRST, t * 0.9f); },
        [](int x, int y) {
            // Bronze stone texture comes from three octaves of noise with seed 77. It darkens by
            // 0.012 per row.
            const float n = fractalNoise(float(x) * 0.45f, float(y) * 0.45f, 3, 77);
            return shade(BRONZE_FIRST, 0.38f + 0.3f * n - 0.012f * float(y));
        });
    const float spacing = 8.0f;
    // Centres the whole row of studs on x=15 whatever their number.
    const float first = 15.0f - spacing * float(studs - 1) / 2.0f;
    for (int i = 0; i < studs; ++i) {
        stud(c, first + spacing * float(i), 7.5f, YELLOW_FIRST);
    }
    if (cracked) {
        // Both cracks use the darkest bronze tone. They are drawn after the studs so that they lie
        // on top.
        crack(c, {{6, 2}, {9, 6}, {8, 9}, {12, 12}}, shade(BRONZE_FIRST, 0.0f));
        crack(c, {{22, 3}, {20, 7}, {23, 10}}, shade(BRONZE_FIRST, 0.0f));
    }
    return c;
}

Canvas steelBrick() {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [](float t) { return grey(0.25f + 0.75f * t); },
        [](int x, int y) {
            // The first term varies by row only, which gives horizontal brushing. The second term
            // changes every three columns within a row.
            const float brushed = hashNoise(0, y, 11) * 0.08f + hashNoise(x / 3, y, 12) * 0.04f;
            // A Gaussian band along the diagonal x = 1.6y + 8: at y=0 it peaks at x=8, and at y=5
            // at x=16.
            const float sheen = 0.18f * std::exp(-std::pow(float(x - y * 1.6f - 8), 2) / 30.0f);
            return grey(0.55f + brushed + sheen - 0.015f * float(y));
        });
    for (const auto& rivet : std::vector<std::pair<float, float>>{
             {3.5f, 3.5f}, {25.5f, 3.5f}, {3.5f, 10.5f}, {25.5f, 10.5f}}) {
        // Plain copies: lambdas capture them with every compiler the build allows.
        const float x = rivet.first;
        const float y = rivet.second;
        fillShape(
            c, int(x) - 3, int(y) - 3, int(x) + 4, int(y) + 4,
            [=](float px, float py) { return sdCircle(px, py, x + 0.5f, y + 0.5f, 1.4f); },
            [=](float px, float py) {
                // Lights each rivet from the upper left: tone 0.9 at the rivet's nominal point,
                // darker toward the lower right.
                return grey(clamp01(0.9f - 0.5f * (px - x) - 0.5f * (py - y)));
            });
    }
    return c;
}

Canvas glassBrick() {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [](float t) { return shade(CYAN_FIRST, 0.25f + 0.75f * t); },
        [](int x, int y) {
            // Two diagonal highlights along x = 2.2y + 6 (3 pixels wide) and x = 2.2y + 16 (1.5
            // wide). The stronger one pulls the cyan face up to 70% toward near-white.
            const float streak =
                std::max(0.0f, 1.0f - std::abs(float(x) - 2.2f * float(y) - 6) / 3);
            const float streak2 =
                std::max(0.0f, 1.0f - std::abs(float(x) - 2.2f * float(y) - 16) / 1.5f);
            return mix(shade(CYAN_FIRST, 0.45f), rgb(240, 255, 255),
                       0.7f * std::max(streak, streak2));
        });
    return c;
}

Canvas explosiveBrick() {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [](float t) { return shade(RED_FIRST, t); },
        [](int x, int y) {
            // Caution stripes across the middle band, dark red above and below.
            if (y >= 4 && y <= 10) {
                // Integer division by 4 groups the sums x+y into runs of four, so the stripes are
                // diagonal bands four pixels wide that alternate dark and yellow.
                const bool dark = ((x + y) / 4) % 2 == 0;
                return dark ? rgb(30, 24, 20) : shade(YELLOW_FIRST, 0.6f - 0.02f * float(y));
            }
            return shade(RED_FIRST, 0.55f - 0.02f * float(y));
        });
    // A bright fuse spark in the middle.
    fillShape(
        c, 11, 3, 19, 12, [](float x, float y) { return sdCircle(x, y, 15, 7.5f, 3.2f); },
        [](float x, float y) {
            // d is the distance from the spark centre as a fraction of its 3.2 radius. The spark
            // stays near-white up to about 0.2 of the radius and reaches the red ramp at the rim.
            const float d = std::sqrt((x - 15) * (x - 15) + (y - 7.5f) * (y - 7.5f)) / 3.2f;
            return mix(rgb(255, 255, 230), paletteRgb(RED_FIRST + 2), smooth(0.2f, 1.0f, d));
        });
    return c;
}

Canvas hardeningBrick() {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [](float t) { return grey(0.2f + 0.7f * t); },
        [](int x, int y) {
            // A blue inset panel. Its top and left edges are dark (0.15) and its bottom and right
            // edges are light (0.85), so it reads as recessed. The edge test runs first, so the
            // panel's two mixed corners (4,10) and (25,4) come out dark.
            if (x >= 4 && x <= 25 && y >= 4 && y <= 10) {
                const float t = 0.7f - 0.05f * float(y - 4);
                const bool edge = x == 4 || y == 4;
                const bool low = x == 25 || y == 10;
                return shade(BLUE_FIRST, edge ? 0.15f : (low ? 0.85f : t));
            }
            return grey(0.5f - 0.02f * float(y));
        });
    return c;
}

Canvas diamondBrick(int rampFirst, int accentFirst) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [=](float t) { return shade(rampFirst, t); },
        [=](int x, int y) {
            // An L1 distance scaled so that d = 1 traces a diamond 9 pixels wide and 4.5 pixels
            // tall on each side of (14.5, 7).
            const float d = std::abs(float(x) - 14.5f) / 9.0f + std::abs(float(y) - 7.0f) / 4.5f;
            if (d < 1.0f) {
                const bool upperLeft = float(x) < 14.5f && float(y) < 7.0f;
                // The outer quarter of the diamond is a bevel, lit in the upper-left quadrant and
                // dark elsewhere. Inside the bevel the tone falls from 0.75 at the centre.
                return shade(accentFirst,
                             d > 0.75f ? (upperLeft ? 0.95f : 0.15f) : 0.75f - 0.25f * d);
            }
            return shade(rampFirst, 0.6f - 0.02f * float(y));
        });
    return c;
}

Canvas stripedBrick(int rampFirst) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    paintSlab(
        c, [=](float t) { return shade(rampFirst, t); },
        [=](int x, int y) {
            // Two bright columns in every six: x = 4, 5, 10, 11, 16, 17 and so on.
            const bool band = ((x + 2) % 6) < 2;
            return shade(rampFirst, (band ? 0.82f : 0.55f) - 0.02f * float(y));
        });
    return c;
}

Canvas ghostBrick() {
    // Rim and glint only: keyed over a brick it is the flash of a hit that does not break it;
    // drawn whole in the editor it marks an invisible brick.
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    // The top row and the left column are white, and the bottom row and the right column are pale
    // blue. The column loop runs second, so it overwrites the top-right corner to blue and the
    // bottom-left corner to white.
    for (int x = 0; x < CELL_WIDTH; ++x) {
        c.set(x, 0, rgb(255, 255, 255));
        c.set(x, CELL_HEIGHT - 1, rgb(150, 220, 255));
    }
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        c.set(0, y, rgb(255, 255, 255));
        c.set(CELL_WIDTH - 1, y, rgb(150, 220, 255));
    }
    for (int y = 1; y < CELL_HEIGHT - 1; ++y) {
        for (int x = 1; x < CELL_WIDTH - 1; ++x) {
            // s stays in [0, 3) along a diagonal streak. At y=1 it covers x = 6..8, and it moves
            // two columns right for each row down.
            const float s = float(x) - 2.0f * float(y) - 4.0f;
            if (s >= 0 && s < 3) {
                c.set(x, y, rgb(230, 250, 255));
            }
        }
    }
    // Two small cross-shaped sparkles: a white centre with four pale-blue arms. Pixels that none
    // of these steps touch are never set.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 3}, {26, 11}}) {
        c.set(x, y, rgb(255, 255, 255));
        c.set(x - 1, y, rgb(170, 230, 255));
        c.set(x + 1, y, rgb(170, 230, 255));
        c.set(x, y - 1, rgb(170, 230, 255));
        c.set(x, y + 1, rgb(170, 230, 255));
    }
    return c;
}

// The two frames of a brick breaking up: a white burst, then glowing shards.
Canvas breakFlash(int frame) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    // The seed depends only on the frame, so each frame's shards are fixed. Every frame other than
    // 0 takes the shard branch.
    Dice dice(900 + uint32_t(frame));
    if (frame == 0) {
        for (int y = 0; y < CELL_HEIGHT; ++y) {
            for (int x = 0; x < CELL_WIDTH; ++x) {
                const float u = (float(x) - 14.5f) / 15.0f;
                const float v = (float(y) - 7.0f) / 7.5f;
                const float r = std::sqrt(u * u + v * v);
                const float n = fractalNoise(float(x) * 0.5f, float(y) * 0.5f, 2, 31);
                // The heat falls off over an ellipse, normalized by 15 horizontally and 7.5
                // vertically. Noise roughens its edge, and only pixels whose heat is above 0.25
                // are set.
                const float heat = 1.15f - r + (n - 0.5f) * 0.5f;
                if (heat > 0.25f) {
                    c.set(x, y,
                          mix(paletteRgb(HOT_SPARK_COLOUR + 3), rgb(255, 255, 240),
                              smooth(0.25f, 0.9f, heat)));
                }
            }
        }
    } else {
        // Shards flung out from the middle, hot at their leading edge.
        for (int i = 0; i < 16; ++i) {
            const float a = dice.unit() * 2 * PI;
            // r spans 0.35 to 1 of the ellipse, so shards are never placed close to the centre.
            const float r = 0.35f + 0.65f * dice.unit();
            const int x = int(14.5f + std::cos(a) * 13.0f * r);
            const int y = int(7.0f + std::sin(a) * 6.5f * r);
            // The shard's tail length is 1 plus dice.below(2).
            const int len = 1 + dice.below(2);
            for (int k = 0; k <= len; ++k) {
                // The tail steps back toward the middle along the shard's angle, with its vertical
                // step halved. The head pixel (k = 0) is the palest, and each step back uses the
                // next HOT_SPARK_COLOUR entry.
                const int px = x - int(std::round(std::cos(a) * float(k)));
                const int py = y - int(std::round(std::sin(a) * float(k) * 0.5f));
                c.set(px, py, k == 0 ? rgb(255, 250, 210) : paletteRgb(HOT_SPARK_COLOUR + 2 + k));
            }
        }
    }
    return c;
}

// Seven frames of a brick blowing up, drawn opaque over its cell: white flash, fireball,
// flames, then smoke with embers.
Canvas explosionFrame(int frame) {
    Canvas c(CELL_WIDTH, CELL_HEIGHT);
    // Scales the centre heat down frame by frame. frame must be below EXPLOSION_SPRITES because it
    // indexes this table.
    const float heatScale[EXPLOSION_SPRITES] = {1.5f, 1.3f, 1.1f, 0.9f, 0.7f, 0.5f, 0.34f};
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        for (int x = 0; x < CELL_WIDTH; ++x) {
            const float u = (float(x) - 14.5f) / 16.0f;
            const float v = (float(y) - 7.0f) / 8.0f;
            const float r = std::sqrt(u * u + v * v);
            // Each frame shifts the noise by 0.9 in y and also changes its seed, so the fire
            // churns from frame to frame.
            const float n = fractalNoise(float(x) * 0.28f, float(y) * 0.28f + float(frame) * 0.9f,
                                         3, 300 + uint32_t(frame));
            // Before noise, a pixel near the centre has heat of about 1.05 × 1.5 ≈ 1.57 in frame
            // 0, which is the white-hot band. In frame 6 it has about 1.05 × 0.34 ≈ 0.36, which is
            // in the ember-to-smoke range.
            const float heat = (1.05f - r * 0.75f) * heatScale[frame] + (n - 0.5f) * 0.9f;
            Rgb col;
            // Four heat bands, each blending into the next: above 1 white, 0.6 to 1 yellow, 0.3 to
            // 0.6 orange-red, and smoke below 0.3. Every pixel is set, so each frame fully covers
            // the cell.
            if (heat > 1.0f) {
                col = mix(rgb(255, 236, 140), rgb(255, 255, 240), smooth(1.0f, 1.3f, heat));
            } else if (heat > 0.6f) {
                col = mix(paletteRgb(HOT_SPARK_COLOUR + 3), rgb(255, 236, 140),
                          smooth(0.6f, 1.0f, heat));
            } else if (heat > 0.3f) {
                col = mix(paletteRgb(HOT_SPARK_COLOUR + 5), paletteRgb(HOT_SPARK_COLOUR + 3),
                          smooth(0.3f, 0.6f, heat));
            } else {
                const float smoke = 0.12f + 0.3f * n;
                col = mix(grey(smoke), paletteRgb(HOT_SPARK_COLOUR + 5), smooth(0.1f, 0.3f, heat));
            }
            c.set(x, y, col);
        }
    }
    return c;
}

// ---- Balls.

void sphere(Canvas& c, float cx, float cy, float r,
            const std::function<Rgb(float, float, float)>& env, Rgb rim) {
    // The fill box reaches a pixel or two beyond the radius on each side.
    fillShape(
        c, int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2,
        [=](float x, float y) { return sdCircle(x, y, cx, cy, r); },
        [=](float x, float y) {
            // (nx, ny, nz) is the unit-sphere normal under the pixel. nz is clamped at 0 outside
            // the disc so that sqrt never sees a negative value.
            const float nx = (x - cx) / r;
            const float ny = (y - cy) / r;
            const float d2 = nx * nx + ny * ny;
            const float nz = std::sqrt(std::max(0.0f, 1 - d2));
            Rgb col = env(nx, ny, nz);
            // A specular highlight toward a light up, left and in front. The power of 18 narrows
            // it to a small glint.
            const float glint = std::pow(clamp01(-0.45f * nx - 0.55f * ny + 0.7f * nz), 18.0f);
            col = mix(col, rgb(255, 255, 255), glint);
            // From 72% of the radius outward, the colour blends toward rim to darken the edge.
            return mix(col, rim, smooth(0.72f, 1.0f, std::sqrt(d2)));
        });
}

Canvas normalBall() {
    Canvas c(10, 10);
    sphere(
        c, 5, 5, 4.9f,
        [](float, float ny, float nz) {
            // Chrome: sky above the horizon, dark ground below it, the lit limb bright.
            if (ny < 0.1f) {
                return mix(rgb(150, 190, 250), rgb(245, 250, 255), clamp01(-ny * 1.4f + nz * 0.2f));
            }
            return mix(rgb(96, 108, 140), rgb(200, 210, 235), clamp01((ny - 0.1f) * 1.6f));
        },
        rgb(20, 24, 40));
    return c;
}

Canvas altBall() {
    Canvas c(12, 12);
    sphere(
        c, 6, 6, 5.9f,
        [](float nx, float ny, float nz) {
            const float glow = clamp01(nz * 1.1f);
            // sin(6 × angle) gives six lobes around the ball. The nz term twists them toward the
            // middle.
            const float swirl = 0.5f + 0.5f * std::sin(6.0f * std::atan2(ny, nx) + 5.0f * nz);
            return mix(paletteRgb(JADE_FIRST + 4),
                       mix(paletteRgb(JADE_FIRST + 12), rgb(230, 255, 240), swirl * 0.5f), glow);
        },
        paletteRgb(JADE_FIRST + 2));
    return c;
}

Canvas fireball() {
    Canvas c(12, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const float u = (float(x) - 5.5f) / 6.0f;
            const float v = (float(y) - 5.5f) / 6.0f;
            const float r = std::sqrt(u * u + v * v);
            const float n = fractalNoise(float(x) * 0.6f, float(y) * 0.6f, 2, 61);
            // Heat falls from 1.2 at the centre, with noise added. Pixels below 0.2 are skipped,
            // which leaves a ragged outline.
            const float heat = 1.2f - r + (n - 0.5f) * 0.55f;
            if (heat < 0.2f) {
                continue;
            }
            Rgb col;
            if (heat > 0.8f) {
                col = mix(paletteRgb(TRAIL_SPARK_COLOUR + 1), rgb(255, 255, 235),
                          smooth(0.8f, 1.1f, heat));
            } else if (heat > 0.45f) {
                col = mix(paletteRgb(TRAIL_SPARK_COLOUR + 3), paletteRgb(TRAIL_SPARK_COLOUR + 1),
                          smooth(0.45f, 0.8f, heat));
            } else {
                col = mix(paletteRgb(TRAIL_SPARK_COLOUR + 5), paletteRgb(TRAIL_SPARK_COLOUR + 3),
                          smooth(0.2f, 0.45f, heat));
            }
            c.set(x, y, col);
        }
    }
    return c;
}

// ---- The paddle: red end caps, a chrome body and an energy strip whose pulses travel along it
// through the four animation frames.

enum class PaddleMode { Normal, Held, Guns };

// One brightness per row of the paddle. It dips at rows 6 and 7, where the energy strip is drawn.
// row must be in [0, PADDLE_H), and the callers clamp it to that range.
float chromeProfile(int row) {
    static const float rows[PADDLE_H] = {0.95f, 1.0f,  0.86f, 0.7f,  0.55f, 0.4f,  0.18f,
                                         0.28f, 0.62f, 0.74f, 0.66f, 0.5f,  0.32f, 0.14f};
    return rows[row];
}

void paddleBody(Canvas& c, int top, int w, int frame, PaddleMode mode) {
    const float r = PADDLE_H / 2.0f;
    // The cap length is 14% of the width, held between 5 and 12 pixels. For example, w=40 gives
    // 5.6, and w=100 gives 14 which is held to 12.
    const float capLen = std::min(12.0f, std::max(5.0f, float(w) * 0.14f));
    const float cy = float(top) + r;
    fillShape(
        c, 0, top, w, top + PADDLE_H,
        [=](float x, float y) { return sdBox(x, y, float(w) / 2, cy, float(w) / 2, r, r - 0.5f); },
        [=](float x, float y) {
            // Clamps the row because the fill samples may fall slightly outside the body's rows.
            const int row = std::clamp(int(y - float(top)), 0, PADDLE_H - 1);
            const float p = chromeProfile(row);
            const bool cap = x < capLen || x > float(w) - capLen;
            if (cap) {
                return shade(RED_FIRST, clamp01(p * 1.05f));
            }
            // The cap test above runs first, so this dark seam only appears on the body side of
            // each cap boundary, less than one pixel wide.
            if (std::abs(x - capLen) < 1.0f || std::abs(x - (float(w) - capLen)) < 1.0f) {
                return grey(0.1f);
            }
            Rgb body = grey(0.15f + 0.85f * p);
            if (row >= 6 && row <= 7) {
                // The energy strip: pulses run along it, a quarter period per frame.
                const float phase = (x / 16.0f - float(frame) / 4.0f) * 2 * PI;
                const float pulse = 0.5f + 0.5f * std::sin(phase);
                const int ramp = mode == PaddleMode::Held ? VIOLET_FIRST : CYAN_FIRST;
                body = shade(ramp, 0.35f + 0.65f * pulse - (row == 7 ? 0.15f : 0.0f));
            }
            return body;
        });
    // A glint on each cap.
    for (float x : {capLen * 0.45f, float(w) - capLen * 0.55f}) {
        c.blend(int(x), top + 2, rgb(255, 230, 230), 0.9f);
        c.blend(int(x) + 1, top + 2, rgb(255, 200, 200), 0.5f);
    }
}

// The body always occupies the bottom PADDLE_H rows. The extra rows of the held and gun modes sit
// above it for the electrodes or guns. The body is painted last, so it covers the lower ends of
// those parts.
Canvas paddle(int w, int frame, PaddleMode mode) {
    const int h = mode == PaddleMode::Normal
                      ? PADDLE_H
                      : (mode == PaddleMode::Held ? PADDLE_HELD_H : PADDLE_GUNS_H);
    Canvas c(w, h);
    const int top = h - PADDLE_H;
    if (mode == PaddleMode::Held) {
        // Two electrodes rise from the ends; the arc plays between their glowing tips.
        const int inset = std::max(1, int(float(w) * 0.04f));
        for (int side = 0; side < 2; ++side) {
            const int x0 = side == 0 ? inset : w - inset - 3;
            // Each electrode is a three-column post, light on its left, mid in its centre and dark
            // on its right. It runs down to top+1, where the body later covers it.
            for (int y = 1; y < top + 2; ++y) {
                for (int x = x0; x < x0 + 3; ++x) {
                    c.set(x, y, grey(x == x0 ? 0.8f : (x == x0 + 2 ? 0.25f : 0.55f)));
                }
            }
            for (int x = x0 - 1; x < x0 + 4; ++x) {
                // A cyan tip one pixel wider than the post on each side, with a white spark at its
                // centre.
                c.set(x, 0, shade(CYAN_FIRST, 0.9f));
                c.set(x, 1, shade(CYAN_FIRST, 0.6f));
            }
            c.set(x0 + 1, 0, rgb(255, 255, 255));
        }
    }
    if (mode == PaddleMode::Guns) {
        for (float centre : {float(w) * 0.075f, float(w) * 0.93f}) {
            // The guns sit at 7.5% and 93% of the width. Clamping keeps a gun centre at least 2.5
            // pixels inside the canvas on very narrow paddles.
            const float cx = std::clamp(centre, 2.5f, float(w) - 2.5f);
            // Mount, barrel and a hot muzzle.
            fillShape(
                c, int(cx) - 4, top - 5, int(cx) + 5, top + 2,
                [=](float x, float y) {
                    return sdBox(x, y, cx, float(top) - 1.5f, 3.0f, 3.0f, 1.0f);
                },
                [=](float x, float) { return shade(RED_FIRST, clamp01(0.8f - 0.25f * (x - cx))); });
            for (int y = 2; y < top - 3; ++y) {
                for (int x = int(cx) - 2; x < int(cx) + 2; ++x) {
                    const int k = x - (int(cx) - 2);
                    // The barrel is four columns wide, with a bright second column for a rounded
                    // look. Rows 0 and 1 above it form the yellow and orange muzzle.
                    c.set(x, y, grey(k == 0 ? 0.5f : (k == 1 ? 0.95f : (k == 2 ? 0.6f : 0.25f))));
                }
            }
            for (int x = int(cx) - 2; x < int(cx) + 2; ++x) {
                c.set(x, 0, shade(YELLOW_FIRST, 0.9f));
                c.set(x, 1, shade(ORANGE_FIRST, 0.6f));
            }
        }
    }
    paddleBody(c, top, w, frame, mode);
    return c;
}

// The electric arc over a paddle that holds a ball: a jagged bow from end to end.
Canvas arc(int w, int variant) {
    Canvas c(w, ARC_H);
    // The seed mixes the width and variant, so each paddle size and frame gets its own jagged arc
    // that is the same on every run.
    Dice dice(5000 + uint32_t(w) * 7 + uint32_t(variant));
    auto strand = [&](float bow, float jitter) {
        // At least 6 segments, and one per 6 pixels on wide paddles. The ends stay at y=10 without
        // jitter, so the arc always joins at the same height. The middle bows up by bow pixels.
        const int n = std::max(6, w / 6);
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / float(n);
            const float x = 2.0f + t * float(w - 5);
            float y = 10.0f - bow * std::sin(PI * t);
            if (i > 0 && i < n) {
                y += (dice.unit() - 0.5f) * jitter;
            }
            // Clamping keeps every jittered point inside the 1.5 to 12 band of rows.
            pts.emplace_back(x, std::clamp(y, 1.5f, 12.0f));
        }
        return pts;
    };
    // Returns the distance to the nearest segment of the polyline. The 1e9 start value is only
    // returned when there is no segment at all.
    auto distance = [](const std::vector<std::pair<float, float>>& pts, float x, float y) {
        float d = 1e9f;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            d = std::min(d, sdSegment(x, y, pts[i].first, pts[i].second, pts[i + 1].first,
                                      pts[i + 1].second));
        }
        return d;
    };
    // A faint second strand behind the main one, then the main strand with its glow.
    const auto ghost = strand(4.0f, 7.0f);
    const auto main = strand(6.5f, 5.0f);
    for (int y = 0; y < ARC_H; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) + 0.5f;
            const float fy = float(y) + 0.5f;
            const float d = distance(main, fx, fy);
            const float g = distance(ghost, fx, fy);
            // The cases are tested in priority order: the main core is white, then the main glow,
            // then the ghost line. The noise-thinned halos of the main and ghost strands come
            // last, and any other pixel stays unset.
            if (d < 0.75f) {
                c.set(x, y, rgb(255, 255, 255));
            } else if (d < 1.5f) {
                c.set(x, y, paletteRgb(BOLT_FIRST + 5));
            } else if (g < 0.6f) {
                c.set(x, y, paletteRgb(BOLT_FIRST + 4));
            } else if (d < 2.4f && hashNoise(x, y, uint32_t(variant)) > 0.25f) {
                c.set(x, y, paletteRgb(BOLT_FIRST + 2));
            } else if (g < 1.3f && hashNoise(x, y, uint32_t(variant) + 9) > 0.5f) {
                c.set(x, y, paletteRgb(BOLT_FIRST + 1));
            }
        }
    }
    return c;
}

Canvas lifeIcon() {
    Canvas c(20, 6);
    fillShape(
        c, 0, 0, 20, 6, [](float x, float y) { return sdBox(x, y, 10, 3, 10, 3, 2.5f); },
        [](float x, float y) {
            // Maps the 6 rows of the icon onto the 14 rows of the paddle profile. For example, y=3
            // samples row 7.
            const float p = chromeProfile(std::clamp(int(y * 14 / 6), 0, 13));
            if (x < 4 || x > 16) {
                return shade(RED_FIRST, p);
            }
            // Row 3 of the body is drawn cyan as a miniature of the energy strip.
            return int(y) == 3 ? shade(CYAN_FIRST, 0.7f) : grey(0.2f + 0.8f * p);
        });
    return c;
}

Canvas bullet() {
    Canvas c(4, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The two top corners are skipped to round the tip.
            if (y == 0 && (x == 0 || x == 3)) {
                continue;
            }
            const bool core = x == 1 || x == 2;
            Rgb col;
            if (y < 2) {
                col = rgb(255, 255, 255);
            } else if (y < 6) {
                col = core ? paletteRgb(HOT_SPARK_COLOUR + 1) : paletteRgb(HOT_SPARK_COLOUR + 3);
            } else {
                col = core ? paletteRgb(HOT_SPARK_COLOUR + 3) : paletteRgb(HOT_SPARK_COLOUR + 5);
            }
            // Rows 8 and 9 keep only the two core columns, which tapers the tail.
            if (y >= 8 && !core) {
                continue;
            }
            c.set(x, y, col);
        }
    }
    return c;
}

// ---- Capsules: opaque cartridges, each with its own colour and a label.

struct CapsuleLook {
    int ramp; // brick-hue ramp of 7, or -1 for grey
};

// Indexed by capsule kind, in step with CAPSULE_LABELS. A ramp of -1 (kinds 1 and 8) draws the
// capsule in grey.
const CapsuleLook CAPSULE_LOOKS[19] = {
    {YELLOW_FIRST}, {-1},           {BRONZE_FIRST}, {GREEN_FIRST},  {ORANGE_FIRST},  {VIOLET_FIRST},
    {RED_FIRST},    {ORANGE_FIRST}, {-1},           {CYAN_FIRST},   {BLUE_FIRST},    {PINK_FIRST},
    {TEAL_FIRST},   {RED_FIRST},    {YELLOW_FIRST}, {YELLOW_FIRST}, {MAGENTA_FIRST}, {TEAL_FIRST},
    {BLUE_FIRST}};

Canvas capsule(int kind, const PixelFont& font) {
    Canvas c(CAPSULE_W, CAPSULE_H);
    const int ramp = CAPSULE_LOOKS[kind].ramp;
    // Kind 13 is drawn with the crimson ramp, squeezed into 0.1 to 0.7, and with a skull in place
    // of a label.
    const bool death = kind == 13;
    auto tone = [&](float t) {
        if (death) {
            return rampRgb(CRIMSON_FIRST, CRIMSON_COUNT, 0.1f + t * 0.6f);
        }
        return ramp < 0 ? grey(0.15f + 0.85f * t) : shade(ramp, t);
    };
    for (int y = 0; y < CAPSULE_H; ++y) {
        for (int x = 0; x < CAPSULE_W; ++x) {
            // The four corner pixels are black and the rest of the outer edge takes the darkest
            // tone, which rounds the cartridge.
            const bool corner = (x == 0 || x == CAPSULE_W - 1) && (y == 0 || y == CAPSULE_H - 1);
            if (corner) {
                c.set(x, y, grey(0.0f));
                continue;
            }
            if (x == 0 || y == 0 || x == CAPSULE_W - 1 || y == CAPSULE_H - 1) {
                c.set(x, y, tone(0.0f));
                continue;
            }
            // t runs from 0 at the first inner row to 1 at row CAPSULE_H-2. The sine makes a
            // rounded body, and the Gaussian near t = 0.22 adds a highlight band in the upper
            // part.
            const float t = float(y - 1) / float(CAPSULE_H - 3);
            float p = 0.35f + 0.5f * std::sin(PI * (t * 0.85f + 0.1f));
            p += 0.35f * std::exp(-std::pow((t - 0.22f) / 0.12f, 2.0f));
            // The three columns at each end are chrome rings. The inner column of each ring is 0.3
            // darker, which separates the ring from the coloured body.
            if (x <= 2 || x >= CAPSULE_W - 3) {
                // Chrome end rings.
                c.set(x, y, grey(clamp01(p * 0.95f + (x == 2 || x == CAPSULE_W - 3 ? -0.3f : 0))));
            } else {
                c.set(x, y, tone(clamp01(p)));
            }
        }
    }
    // A dark label window across the middle, lit letters in it.
    for (int y = 3; y <= 10; ++y) {
        for (int x = 3; x < CAPSULE_W - 3; ++x) {
            const bool edge = y == 3 || y == 10 || x == 3 || x == CAPSULE_W - 4;
            // The window border uses tone 0.05, and its inside uses the darkest tone at 45%
            // brightness, so the lit letters stand out.
            c.set(x, y, edge ? tone(0.05f) : tone(0.0f) * 0.45f);
        }
    }
    auto light = [&](int x, int y) {
        // Lit pixels are plain white on the death capsule. Elsewhere they are the brightest tone,
        // mixed 60% toward white.
        c.set(x, y, death ? rgb(250, 250, 250) : mix(tone(1.0f), rgb(255, 255, 255), 0.6f));
    };
    if (death) {
        static const char* skull[7] = {".#####.", "#######", "#..#..#", "#..#..#",
                                       "#######", ".##.##.", ".#.#.#."};
        for (int pass = 0; pass < 2; ++pass) {
            for (int y = 0; y < 7; ++y) {
                for (int x = 0; x < 7; ++x) {
                    if (skull[y][x] != '#') {
                        continue;
                    }
                    if (pass == 1) {
                        // Places the 7x7 skull with its top-left corner at (10, 3).
                        light(10 + x, 3 + y);
                    }
                }
            }
        }
        return c;
    }
    const std::string label = CAPSULE_LABELS[kind];
    // Centres the label. Integer division puts any odd leftover pixel on the right.
    const int left = (CAPSULE_W - pixelTextWidth(font, label)) / 2;
    // pixelText draws the label through light, with its top on row 3, the window's top edge.
    pixelText(font, label, left, 3, light);
    return c;
}

// ---- The blast of a fireball or the lightning: 22 frames, a flash, a ball of fire with a
// shock ring, then smoke thinning out.

Canvas blastFrame(int frame) {
    Canvas c(BLAST_WIDTH, BLAST_HEIGHT);
    const float cx = 24.0f;
    const float cy = 23.0f;
    // Radius and heat through the life of the blast: a white flash that swells into a ball of
    // fire, burns down to embers and leaves smoke that thins away.
    const float grow = std::min(1.0f, float(frame + 1) / 9.0f);
    const float radius = 6.0f + 12.0f * std::sqrt(grow);
    // Energy is 1.6 for frames 0 to 2. From frame 3 it falls linearly from 1.5 to 0.25 at frame
    // 21.
    const float energy = frame < 3 ? 1.6f : 1.5f - 1.25f * float(frame - 3) / 18.0f;
    // From frame 12, thin raises the cut-off. At frame 21 the cut-off is 0.05 + 0.9 × 0.55 ≈ 0.55,
    // so only the inner part of the smoke survives.
    const float thin = frame < 12 ? 0.0f : float(frame - 12) / 10.0f;
    for (int y = 0; y < BLAST_HEIGHT; ++y) {
        for (int x = 0; x < BLAST_WIDTH; ++x) {
            const float dx = float(x) + 0.5f - cx;
            const float dy = float(y) + 0.5f - cy;
            const float r = std::sqrt(dx * dx + dy * dy) / radius;
            // Turbulence that scales with the ball and rolls outward as it grows.
            const float n =
                fractalNoise(dx / radius * 2.2f + 10.0f + float(frame) * 0.12f,
                             dy / radius * 2.2f + 10.0f - float(frame) * 0.08f, 3, 1450);
            const float edge = 1.0f - r + (n - 0.5f) * 0.6f;
            // Pixels below the cut-off are left unset, so the blast has a ragged outline that
            // shrinks as thin grows.
            if (edge < 0.05f + thin * 0.55f) {
                continue;
            }
            const float heat = edge * energy + (n - 0.5f) * 0.4f;
            Rgb col;
            if (heat > 1.0f) {
                col = mix(rgb(255, 240, 150), rgb(255, 255, 240), smooth(1.0f, 1.3f, heat));
            } else if (heat > 0.6f) {
                col = mix(paletteRgb(TRAIL_SPARK_COLOUR + 3), rgb(255, 240, 150),
                          smooth(0.6f, 1.0f, heat));
            } else if (heat > 0.3f) {
                col = mix(paletteRgb(TRAIL_SPARK_COLOUR + 5), paletteRgb(TRAIL_SPARK_COLOUR + 3),
                          smooth(0.3f, 0.6f, heat));
            } else {
                col = mix(grey(0.1f + 0.3f * n), paletteRgb(TRAIL_SPARK_COLOUR + 5),
                          smooth(0.12f, 0.3f, heat));
            }
            c.set(x, y, col);
        }
    }
    if (frame < 8) {
        // The shock ring exists for frames 0 to 7 only. Its radius grows from 7 to 18.9. Its noise
        // threshold rises from 0.2 to 0.76, which makes the ring sparser as it spreads, and its
        // colour moves from cream toward the spark colour.
        const float ring = 7.0f + 1.7f * float(frame);
        for (int y = 0; y < BLAST_HEIGHT; ++y) {
            for (int x = 0; x < BLAST_WIDTH; ++x) {
                const float d = std::sqrt(std::pow(float(x) + 0.5f - cx, 2.0f) +
                                          std::pow(float(y) + 0.5f - cy, 2.0f));
                if (std::abs(d - ring) < 0.75f &&
                    hashNoise(x, y, uint32_t(frame)) > 0.2f + 0.08f * float(frame)) {
                    c.set(x, y,
                          mix(rgb(255, 255, 220), paletteRgb(HOT_SPARK_COLOUR + 3),
                              float(frame) / 8.0f));
                }
            }
        }
    }
    return c;
}

} // namespace

SpriteBankImage buildGameSprites(const PixelFont& font) {
    const PaletteMask mask = spriteMask();
    SpriteBankImage bank(GAME_SPRITE_COUNT, placeholder());
    // Sprite numbers are 1-based, so sprite number 1 is stored in slot 0.
    auto put = [&](int index, const Canvas& c) { bank[size_t(index - 1)] = toSprite(c, mask); };

    put(NORMAL_BALL_SPRITE, normalBall());
    put(ALT_BALL_SPRITE, altBall());
    put(FIREBALL_SPRITE, fireball());

    // Bricks by kind, each at the sprite the game shows it with.
    put(brickSprite(BRICK_RED), colourBrick(RED_FIRST));
    put(brickSprite(BRICK_INDESTRUCTIBLE), steelBrick());
    put(brickSprite(BRICK_THREE_HITS), stoneBrick(3, false));
    put(brickSprite(BRICK_TWO_HITS), stoneBrick(2, false));
    put(brickSprite(BRICK_LAST_HIT), stoneBrick(1, true));
    put(brickSprite(BRICK_REVEALED), glassBrick());
    put(brickSprite(BRICK_EXPLOSIVE), explosiveBrick());
    // hues is indexed by a kind's offset from BRICK_ORANGE, so the kinds from BRICK_ORANGE to
    // BRICK_PINK take these hues in order.
    const int hues[9] = {ORANGE_FIRST, YELLOW_FIRST,  GREEN_FIRST, CYAN_FIRST, BLUE_FIRST,
                         VIOLET_FIRST, MAGENTA_FIRST, TEAL_FIRST,  PINK_FIRST};
    for (int kind = BRICK_ORANGE; kind <= BRICK_PINK; ++kind) {
        put(brickSprite(kind), colourBrick(hues[kind - BRICK_ORANGE]));
    }
    put(brickSprite(BRICK_BRONZE_DIAMOND), diamondBrick(BRONZE_FIRST, YELLOW_FIRST));
    put(brickSprite(BRICK_BLUE_STRIPED), stripedBrick(BLUE_FIRST));
    put(brickSprite(BRICK_WEAKENED), stoneBrick(0, true));
    put(brickSprite(BRICK_HARDENING), hardeningBrick());
    put(brickSprite(BRICK_VIOLET_DIAMOND), diamondBrick(VIOLET_FIRST, PINK_FIRST));
    put(INVISIBLE_BRICK_SPRITE, ghostBrick());
    for (int i = 0; i < DESTROYED_FLASH_SPRITES; ++i) {
        put(DESTROYED_FLASH_SPRITE + i, breakFlash(i));
    }
    for (int i = 0; i < EXPLOSION_SPRITES; ++i) {
        put(FIRST_EXPLOSION_SPRITE + i, explosionFrame(i));
    }
    put(LIVES_ICON_SPRITE, lifeIcon());
    put(BULLET_SPRITE, bullet());
    for (int kind = 0; kind < CAPSULE_KIND_COUNT; ++kind) {
        put(CAPSULE_FIRST_SPRITE + kind, capsule(kind, font));
    }
    // The five paddle widths are half, one, two, three and four times PADDLE_BASE_W.
    const int widths[PADDLE_WIDTHS] = {PADDLE_BASE_W / 2, PADDLE_BASE_W, 2 * PADDLE_BASE_W,
                                       3 * PADDLE_BASE_W, 4 * PADDLE_BASE_W};
    for (int s = 0; s < PADDLE_WIDTHS; ++s) {
        for (int f = 0; f < PADDLE_FRAMES; ++f) {
            put(paddleSpriteOf(NORMAL_PADDLE_SPRITES, s, f),
                paddle(widths[s], f, PaddleMode::Normal));
            put(paddleSpriteOf(HELD_PADDLE_SPRITES, s, f), paddle(widths[s], f, PaddleMode::Held));
            put(paddleSpriteOf(GUN_PADDLE_SPRITES, s, f), paddle(widths[s], f, PaddleMode::Guns));
            // The arc's variant is the frame number, so each animation frame gets a differently
            // jagged arc.
            put(paddleSpriteOf(ELECTRIC_SPRITES, s, f), arc(widths[s], f));
        }
    }
    // blastFrame's timings assume BLAST_FRAMES frames numbered from 0.
    for (int i = 0; i < BLAST_FRAMES; ++i) {
        put(BLAST_FIRST_SPRITE + i, blastFrame(i));
    }
    return bank;
}

SpriteBankImage buildMenuSprites() {
    // Uses the shared palette minus entry 0, in the same way spriteMask does for the game bank.
    PaletteMask mask = sharedMask();
    mask.reset(0);
    SpriteBankImage bank(MENU_SPRITE_COUNT, placeholder());
    auto put = [&](int index, const Canvas& c) { bank[size_t(index - 1)] = toSprite(c, mask); };

    // A lit dot of the title banner, a glowing red-gold bead.
    Canvas dot(9, 9);
    sphere(
        dot, 4.5f, 4.5f, 4.4f,
        [](float, float ny, float nz) {
            // The bead is lit toward the viewer and the top. It moves from mid crimson to bright
            // gold as nz grows and ny falls.
            return mix(rampRgb(CRIMSON_FIRST, CRIMSON_COUNT, 0.45f),
                       rampRgb(GOLD_FIRST, GOLD_COUNT, 0.85f), clamp01(nz * 0.9f - ny * 0.3f));
        },
        rampRgb(CRIMSON_FIRST, CRIMSON_COUNT, 0.2f));
    put(LIT_DOT_SPRITE, dot);

    // The editor's pointer, an arrow with its hot spot at the top-left pixel; the hand is the
    // same arrow lit gold over a brick of the palette.
    static const char* arrow[19] = {"X",          "XX",         "X.X",         "X..X",
                                    "X...X",      "X....X",     "X.....X",     "X......X",
                                    "X.......X",  "X........X", "X.........X", "X......XXXXX",
                                    "X...X..X",   "X..XX..X",   "X.X  X..X",   "XX   X..X",
                                    "X     X..X", "      X..X", "       XX"};
    for (int variant = 0; variant < 2; ++variant) {
        Canvas c(12, 19);
        for (int y = 0; y < 19; ++y) {
            // Rows have different lengths, and each stops at its terminating zero. Spaces and the
            // area past a row's end are never set.
            for (int x = 0; arrow[y][x] != 0; ++x) {
                const char p = arrow[y][x];
                if (p == 'X') {
                    c.set(x, y, rgb(12, 12, 20));
                } else if (p == '.') {
                    // The fill shades down the 19 rows, from the top colour at y=0 to the bottom
                    // colour at y=18.
                    const float t = float(y) / 18.0f;
                    c.set(x, y,
                          variant == 0 ? mix(rgb(255, 255, 255), rgb(170, 190, 220), t)
                                       : mix(rgb(255, 250, 200), rgb(240, 160, 30), t));
                }
            }
        }
        put(variant == 0 ? POINTER_ARROW : POINTER_HAND, c);
    }
    return bank;
}
