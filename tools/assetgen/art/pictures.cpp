#include "art/pictures.h"

#include "art/fonts.h"
#include "art/palette.h"
#include "data/data_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr float PI = 3.14159265f;

Rgb grey(float t) {
    return rampRgb(GREY_FIRST, GREY_COUNT, t);
}
Rgb navy(float t) {
    return rampRgb(NAVY_FIRST, NAVY_COUNT, t);
}

void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1,
                      const std::function<Rgb(float)>& colour) {
    for (int y = y0; y < y1; ++y) {
        const Rgb col = colour(float(y - y0) / float(std::max(1, y1 - y0 - 1)));
        for (int x = x0; x < x1; ++x) {
            c.set(x, y, col);
        }
    }
}

void stars(Canvas& c, int x0, int y0, int x1, int y1, int count, uint32_t seed) {
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        const int x = x0 + dice.below(x1 - x0);
        const int y = y0 + dice.below(y1 - y0);
        const float b = dice.unit();
        const Rgb col = mix(rgb(120, 140, 200), rgb(255, 255, 255), b);
        c.blend(x, y, col, 0.5f + 0.5f * b);
        if (b > 0.85f) {
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                c.blend(x + dx, y + dy, col, 0.45f);
            }
        }
    }
}

// A raised chrome frame of the given thickness around a rectangle (outer bounds).
void chromeFrame(Canvas& c, int x0, int y0, int x1, int y1, int thick) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int d = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
            if (d >= thick) {
                continue;
            }
            const float across = (float(d) + 0.5f) / float(thick);
            const bool lit = (x - x0 < y1 - 1 - y) && (y - y0 < x1 - 1 - x);
            float t = 0.35f + 0.6f * std::sin(PI * across);
            t += lit ? 0.12f : -0.2f;
            c.set(x, y, grey(clamp01(t)));
        }
    }
}

// A panel of dark glass: darkens what lies under it and adds a faint sheen at its top.
void glassPanel(Canvas& c, int x0, int y0, int x1, int y1, Rgb tint, float darkness) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb under = c.colour(x, y);
            const float sheen = 0.08f * std::exp(-float(y - y0) / 6.0f);
            c.set(x, y, mix(under * (1 - darkness) + tint * darkness, rgb(200, 220, 255), sheen));
        }
    }
}

// Light bulbs around a rectangle whose palette entries run through a rotated range, so the
// light chases around the frame as the screen rotates the range.
void chaseBulbs(Canvas& c, int x0, int y0, int x1, int y1, int step, int first, int count) {
    int n = 0;
    auto bulb = [&](int x, int y) {
        const int index = first + (n++ % count);
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int d2 = dx * dx + dy * dy;
                if (d2 <= 4) {
                    c.setIndex(x + dx, y + dy, index);
                } else if (d2 <= 8) {
                    c.set(x + dx, y + dy, grey(0.08f));
                }
            }
        }
    };
    for (int x = x0; x < x1; x += step) {
        bulb(x, y0);
    }
    for (int y = y0; y < y1; y += step) {
        bulb(x1, y);
    }
    for (int x = x1; x > x0; x -= step) {
        bulb(x, y1);
    }
    for (int y = y1; y > y0; y -= step) {
        bulb(x0, y);
    }
}

using TextFill = std::function<Rgb(float height, int x, int y)>;

// Paints a line of text: a rim of rimWidth pixels, then the letters, anti-aliased into the rim.
void paintText(Canvas& c, const TextMask& m, int left, int baseline, const TextFill& fill, Rgb rim,
               int rimWidth) {
    const int top = baseline - m.baseline;
    for (int y = -rimWidth; y < m.height + rimWidth; ++y) {
        for (int x = -rimWidth; x < m.width + rimWidth; ++x) {
            float r = 0;
            for (int dy = -rimWidth; dy <= rimWidth; ++dy) {
                for (int dx = -rimWidth; dx <= rimWidth; ++dx) {
                    if (dx * dx + dy * dy <= rimWidth * rimWidth + rimWidth) {
                        r = std::max(r, m.at(x + dx, y + dy));
                    }
                }
            }
            if (r <= 0.02f) {
                continue;
            }
            const int px = left + x;
            const int py = top + y;
            const float height = (float(m.baseline - y) - 0.5f) / float(m.capHeight);
            const Rgb colour = mix(rim, fill(height, px, py), m.at(x, y));
            c.blend(px, py, colour, r);
        }
    }
}

// Puts palette entries chosen per pixel on every pixel the text covers (at least half), so that a
// rotated range runs through the letters; a ring of ringWidth around them can take ringIndex.
void indexText(Canvas& c, const TextMask& m, int left, int baseline,
               const std::function<int(int x, int y)>& index, int ringWidth, int ringIndex) {
    const int top = baseline - m.baseline;
    const int reach = ringWidth + 1;
    for (int y = -reach; y < m.height + reach; ++y) {
        for (int x = -reach; x < m.width + reach; ++x) {
            const int px = left + x;
            const int py = top + y;
            if (m.at(x, y) >= 0.5f) {
                if (index) {
                    c.setIndex(px, py, index(px, py));
                }
                continue;
            }
            if (ringWidth <= 0) {
                continue;
            }
            float r = 0;
            for (int dy = -ringWidth; dy <= ringWidth; ++dy) {
                for (int dx = -ringWidth; dx <= ringWidth; ++dx) {
                    if (dx * dx + dy * dy <= ringWidth * ringWidth + 1) {
                        r = std::max(r, m.at(x + dx, y + dy));
                    }
                }
            }
            if (r >= 0.5f) {
                c.setIndex(px, py, ringIndex);
            }
        }
    }
}

int centredLeft(const TextMask& m, int centreX) {
    return centreX - m.width / 2;
}

TextFill chromeFill(Rgb sky, Rgb horizon, Rgb ground, Rgb foot) {
    return [=](float h, int, int) {
        if (h > 0.5f) {
            return mix(sky * 0.75f, mix(sky, rgb(255, 255, 255), 0.85f), smooth(0.5f, 1.0f, h));
        }
        if (h > 0.42f) {
            return mix(horizon, sky * 0.75f, smooth(0.42f, 0.5f, h));
        }
        return mix(foot, ground, smooth(0.0f, 0.42f, h));
    };
}

void pixelLabel(Canvas& c, const PixelFont& font, const std::string& text, int centreX, int top,
                Rgb colour) {
    const int left = centreX - pixelTextWidth(font, text) / 2;
    pixelText(font, text, left, top, [&](int x, int y) { c.set(x + 1, y + 1, rgb(0, 0, 0)); });
    pixelText(font, text, left, top, [&](int x, int y) { c.set(x, y, colour); });
}

IndexedImage finish(const Canvas& c, const PaletteMask& mask) {
    return quantize(c, mask, 10.0f);
}

// ---- The intro: only its top band shows whole (with two chrome bars copied over it from
// lower down), and its scroller ribbon, which the screen shifts and waves.

Rgb introLogoFill(float h, int, int) {
    if (h > 0.5f) {
        return mix(paletteRgb(CRIMSON_FIRST + 10), rgb(255, 245, 235), smooth(0.5f, 1.0f, h));
    }
    if (h > 0.44f) {
        return paletteRgb(CRIMSON_FIRST + 3);
    }
    return mix(paletteRgb(CRIMSON_FIRST + 5), paletteRgb(CRIMSON_FIRST + 12),
               smooth(0.0f, 0.44f, h));
}

// The logo band (rows 19 to 154): a night sky glowing at its horizon, the name in red chrome
// with a neon rim in the entry the intro pulses.
bool paintIntroLogo(Canvas& c, const std::string& assetsDir) {
    verticalGradient(c, 0, 19, SCREEN_WIDTH, 155, [](float t) {
        return mix(navy(0.02f), mix(navy(0.3f), paletteRgb(PURPLE_FIRST + 4), 0.5f),
                   std::pow(t, 1.6f));
    });
    stars(c, 0, 19, SCREEN_WIDTH, 150, 160, 11);
    for (int y = 19; y < 155; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const float d = std::abs(float(x) - SCREEN_CENTRE_X) / SCREEN_CENTRE_X;
            const float glow =
                0.5f * std::exp(-std::pow(float(y - 120) / 30.0f, 2.0f)) * (1 - d * d);
            c.blend(x, y, paletteRgb(CRIMSON_FIRST + 9), glow);
        }
    }
    TextMask logo;
    if (!rasteriseText(assetsDir, "DejaVuSans-Bold.ttf", 92, "PELLOID", 4, logo)) {
        return false;
    }
    const int left = centredLeft(logo, SCREEN_CENTRE_X);
    const int baseline = 114;
    // The ring first, then the letters with their dark rim over its inner part.
    indexText(c, logo, left, baseline, nullptr, 4, PULSE_ENTRY);
    paintText(c, logo, left, baseline, introLogoFill, rgb(20, 4, 10), 2);
    return true;
}

// The two chrome bars the screen copies over the band: one to its top, one under the logo,
// that one with the subtitle.
bool paintIntroBars(Canvas& c, const std::string& assetsDir) {
    for (int y0 : {INTRO_TOP_BAND_ROW, INTRO_LOGO_BAND_ROW}) {
        for (int y = y0; y < y0 + INTRO_BAND_HEIGHT; ++y) {
            const float t = float(y - y0) / 17.0f;
            const float p = t < 0.5f ? 0.55f + 0.45f * std::sin(PI * t * 1.6f)
                                     : 0.2f + 0.5f * (1 - t) + 0.3f * (t > 0.9f);
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                c.set(x, y, grey(clamp01(p)));
            }
        }
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            c.set(x, y0, paletteRgb(GOLD_FIRST + 6));
            c.set(x, y0 + INTRO_BAND_HEIGHT - 1, paletteRgb(GOLD_FIRST + 1));
        }
        const float cy = float(y0) + 8.5f;
        for (int x = 10; x < SCREEN_WIDTH; x += 40) {
            fillShape(
                c, x - 3, int(cy) - 3, x + 4, int(cy) + 4,
                [=](float px, float py) { return sdCircle(px, py, float(x) + 0.5f, cy, 2.2f); },
                [=](float px, float py) {
                    return rampRgb(GOLD_FIRST, GOLD_COUNT,
                                   clamp01(0.75f - 0.3f * (px - float(x)) - 0.3f * (py - cy)));
                });
        }
    }
    TextMask subtitle;
    if (!rasteriseText(assetsDir, "DejaVuSans-Bold.ttf", 12, "THE  ARCADE  BRICK  BREAKER", 2,
                       subtitle)) {
        return false;
    }
    fillRect(c, SCREEN_CENTRE_X - subtitle.width / 2 - 8, 364,
             SCREEN_CENTRE_X + subtitle.width / 2 + 8, 378, grey(0.12f));
    paintText(
        c, subtitle, centredLeft(subtitle, SCREEN_CENTRE_X), 376,
        [](float h, int, int) { return mix(paletteRgb(GOLD_FIRST + 4), rgb(255, 250, 220), h); },
        rgb(0, 0, 0), 0);
    return true;
}

// The scroller ribbon, rows INTRO_SCROLL_TOP to INTRO_SCROLL_BOTTOM, with every column alike: the
// screen shifts the strip left and keeps feeding it from its right edge.
void paintIntroRibbon(Canvas& c) {
    for (int y = INTRO_SCROLL_TOP; y <= INTRO_SCROLL_BOTTOM; ++y) {
        const float t = float(y - INTRO_SCROLL_TOP) / 35.0f;
        Rgb col;
        if (y <= 441 || y >= 473) {
            col = y == INTRO_SCROLL_TOP || y == INTRO_SCROLL_BOTTOM ? grey(0.45f) : grey(0.9f);
        } else {
            col = mix(navy(0.28f), navy(0.08f), std::abs(t - 0.35f) * 1.6f);
        }
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            c.set(x, y, col);
        }
    }
}

// ---- The main menu: a starry sky over a flowing grid floor, the banner panel ringed with chase
// lights, a glass plate for the two large lines.

constexpr int MENU_HORIZON = 338;

void paintMenuSky(Canvas& c) {
    verticalGradient(c, 0, 0, SCREEN_WIDTH, MENU_HORIZON, [](float t) {
        return mix(mix(navy(0.03f), navy(0.12f), t), paletteRgb(PURPLE_FIRST + 4),
                   std::pow(t, 2.2f) * 0.8f);
    });
    stars(c, 0, 14, SCREEN_WIDTH, MENU_HORIZON - 20, 260, 21);
    // A low sun sinking behind the horizon, striped the way sunsets were in those years.
    const float sunRadius = 62.0f;
    for (int y = MENU_HORIZON - 64; y < MENU_HORIZON; ++y) {
        for (int x = 250; x < 390; ++x) {
            const float d = std::sqrt(std::pow(float(x) - 320.0f, 2.0f) +
                                      std::pow(float(y - MENU_HORIZON), 2.0f));
            const int up = MENU_HORIZON - y;
            if (d > sunRadius + 1 || (up < 36 && (up % 9) < (5 - up / 9))) {
                continue;
            }
            c.blend(x, y,
                    mix(paletteRgb(CRIMSON_FIRST + 8), paletteRgb(GOLD_FIRST + 5),
                        float(up) / sunRadius),
                    smooth(sunRadius + 1, sunRadius - 1, d));
        }
    }
}

// The floor: grid lines in the flowing range, so the rotation makes them run toward the player.
void paintMenuFloor(Canvas& c) {
    for (int y = MENU_HORIZON; y < SCREEN_HEIGHT; ++y) {
        // A haze over the far floor, where the grid would crowd into noise.
        const float haze = std::exp(-float(y - MENU_HORIZON) / 10.0f);
        const Rgb ground = mix(paletteRgb(SHADOW_FIRST + 1), paletteRgb(SHADOW_FIRST),
                               float(y - MENU_HORIZON) / 140.0f);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            c.set(x, y, mix(ground, paletteRgb(PURPLE_FIRST + 4), 0.7f * haze));
        }
    }
    // Perspective: a floor row at y lies at depth 900 / (y - horizon); lines run every 4 units
    // of depth across and every 20 units of width along, the colour stepping with depth.
    auto depth = [](int y) { return 900.0f / float(y - MENU_HORIZON); };
    for (int y = MENU_HORIZON + 2; y < 455; ++y) {
        const float d = depth(y);
        const int flow = MENU_FLOW_FIRST + (64 - int(d * 0.8f) % 16) % 16;
        const bool across = d - depth(y + 1) < 1.3f && int(d / 4.0f) != int(depth(y + 1) / 4.0f);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const float world = (float(x) + 0.5f - 320.0f) * d / 30.0f;
            const float nearest = std::round(world / 20.0f) * 20.0f;
            const float px = std::abs(world - nearest) * 30.0f / d;
            if (across || (d < 45.0f && px < 0.5f + 0.3f * float(y - MENU_HORIZON) / 120.0f)) {
                c.setIndex(x, y, flow);
            }
        }
    }
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        c.setIndex(x, MENU_HORIZON, MENU_FLOW_FIRST);
        c.setIndex(x, MENU_HORIZON + 1, MENU_FLOW_FIRST + 8);
    }
}

// The strips end in a rule just clear of the small font's descenders under the top line and
// of its capitals over the notice line.
constexpr int MENU_TOP_STRIP_RULE = MENU_TOP_LINE_BASELINE + 4;
constexpr int MENU_BOTTOM_STRIP_RULE = MENU_NOTICE_BASELINE - 10;

// Top strip for the last score and version; bottom strip for the two small lines.
void paintMenuStrips(Canvas& c) {
    verticalGradient(c, 0, 0, SCREEN_WIDTH, MENU_TOP_STRIP_RULE,
                     [](float t) { return mix(rgb(0, 0, 0), navy(0.06f), t); });
    verticalGradient(c, 0, MENU_BOTTOM_STRIP_RULE + 1, SCREEN_WIDTH, SCREEN_HEIGHT,
                     [](float t) { return mix(navy(0.06f), rgb(0, 0, 0), t); });
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        c.set(x, MENU_TOP_STRIP_RULE, grey(0.3f));
        c.set(x, MENU_BOTTOM_STRIP_RULE, grey(0.3f));
        for (int y = MENU_BOTTOM_STRIP_RULE + 1; y < SCREEN_HEIGHT; ++y) {
            c.clearIndex(x, y);
        }
    }
}

// The banner panel, dark so the dots show: the screen restores the banner's rectangle
// (BANNER_LEFT, BANNER_TOP)-(BANNER_RIGHT, BANNER_BOTTOM) from here
// at every step of the banner.
void paintMenuBannerPanel(Canvas& c) {
    chromeFrame(c, 102, 27, 541, 121, 5);
    fillRect(c, 107, 32, 536, 116, rgb(4, 4, 12));
    for (int y = 32; y < 116; ++y) {
        for (int x = 107; x < 536; ++x) {
            c.blend(x, y, rgb(90, 110, 200), 0.06f * std::exp(-float(y - 32) / 10.0f));
        }
    }
    chaseBulbs(c, 104, 29, 538, 118, 12, CHASE_FIRST, 8);
}

// The glass plate behind the title and the prompt: room for the large font's capitals over
// the title and its descenders under the prompt, centred where the game centres the lines.
constexpr int MENU_PLATE_LEFT = MENU_TEXT_CENTRE_X - 290;
constexpr int MENU_PLATE_RIGHT = MENU_TEXT_CENTRE_X + 290;
constexpr int MENU_PLATE_TOP = MENU_TITLE_BASELINE - 32;
constexpr int MENU_PLATE_BOTTOM = MENU_PROMPT_BASELINE + 12;

// The plate, edged with flowing neon.
void paintMenuPlate(Canvas& c) {
    glassPanel(c, MENU_PLATE_LEFT, MENU_PLATE_TOP, MENU_PLATE_RIGHT, MENU_PLATE_BOTTOM,
               rgb(2, 2, 10), 0.72f);
    for (int x = MENU_PLATE_LEFT; x < MENU_PLATE_RIGHT; ++x) {
        const int flow = MENU_FLOW_FIRST + (x / 5) % 16;
        const int back = MENU_FLOW_FIRST + (15 - (x / 5) % 16);
        c.setIndex(x, MENU_PLATE_TOP - 2, flow);
        c.setIndex(x, MENU_PLATE_TOP - 1, flow);
        c.setIndex(x, MENU_PLATE_BOTTOM, back);
        c.setIndex(x, MENU_PLATE_BOTTOM + 1, back);
        c.set(x, MENU_PLATE_TOP - 3, grey(0.2f));
        c.set(x, MENU_PLATE_BOTTOM + 2, grey(0.2f));
    }
}

} // namespace

bool paintIntro(const std::string& assetsDir, IndexedImage& out) {
    Canvas c(SCREEN_WIDTH, SCREEN_HEIGHT);
    fillRect(c, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, rgb(0, 0, 0));
    if (!paintIntroLogo(c, assetsDir) || !paintIntroBars(c, assetsDir)) {
        return false;
    }
    paintIntroRibbon(c);
    out = finish(c, introMask());
    // The ribbon must stay free of dither so its columns are identical.
    for (int y = INTRO_SCROLL_TOP; y <= INTRO_SCROLL_BOTTOM; ++y) {
        for (int x = 1; x < SCREEN_WIDTH; ++x) {
            out.pixels[size_t(y * SCREEN_WIDTH + x)] = out.pixels[size_t(y * SCREEN_WIDTH)];
        }
    }
    return true;
}

bool paintMainMenu(const std::string& assetsDir, IndexedImage& out) {
    Canvas c(SCREEN_WIDTH, SCREEN_HEIGHT);
    paintMenuSky(c);
    paintMenuFloor(c);
    paintMenuStrips(c);
    paintMenuBannerPanel(c);
    paintMenuPlate(c);
    PixelFont font;
    if (!readPixelFont(assetsDir, font)) {
        return false;
    }
    // The keys' hint, just under the plate and centred with it.
    pixelLabel(c, font, "CTRL+F1  BOARD EDITOR       ESC  QUIT", MENU_TEXT_CENTRE_X,
               MENU_PLATE_BOTTOM + 5, grey(0.8f));
    out = finish(c, menuMask());
    return true;
}

// ---- The high-score screen: the title under a marquee, and a dark table with row bands on the
// 20-pixel pitch of the table.

bool paintHighScores(const std::string& assetsDir, IndexedImage& out) {
    Canvas c(SCREEN_WIDTH, SCREEN_HEIGHT);
    verticalGradient(c, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, [](float t) {
        return mix(paletteRgb(PURPLE_FIRST + 1), paletteRgb(CRIMSON_FIRST + 1), t);
    });
    // Rays of light fanning out from behind the title.
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const float a = std::atan2(float(y) + 40.0f, float(x) - 320.0f);
            const float ray = 0.5f + 0.5f * std::sin(a * 28.0f);
            const float fade = std::exp(-float(y) / 260.0f);
            c.blend(x, y, paletteRgb(PURPLE_FIRST + 5), 0.22f * ray * fade);
        }
    }
    stars(c, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 120, 31);
    chromeFrame(c, 70, 10, 570, 128, 6);
    glassPanel(c, 76, 16, 564, 122, rgb(6, 0, 14), 0.65f);
    chaseBulbs(c, 73, 13, 567, 125, 14, CHASE_FIRST, 8);
    TextMask title;
    if (!rasteriseText(assetsDir, "DejaVuSans-Bold.ttf", 58, "HIGH SCORES", 3, title)) {
        return false;
    }
    paintText(c, title, centredLeft(title, SCREEN_CENTRE_X), 96,
              chromeFill(paletteRgb(GOLD_FIRST + 5), paletteRgb(GOLD_FIRST + 1),
                         paletteRgb(GOLD_FIRST + 7), paletteRgb(GOLD_FIRST + 2)),
              rgb(24, 6, 2), 2);
    // The table: a row per score on the rows' baselines, each framed from 14 above to 5 below.
    glassPanel(c, 3, 146, 637, 460, rgb(2, 0, 8), 0.78f);
    for (int row = 0; row < HIGH_SCORE_COUNT; ++row) {
        const int base = SCORE_ROW_FIRST_BASELINE + SCORE_ROW_SPACING * row;
        for (int y = base - 15; y < base + 5; ++y) {
            for (int x = 6; x < 634; ++x) {
                c.blend(x, y, paletteRgb(PURPLE_FIRST + 3), row % 2 == 0 ? 0.16f : 0.06f);
            }
        }
    }
    chromeFrame(c, 0, 143, SCREEN_WIDTH, 463, 3);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        c.set(x, 470, paletteRgb(GOLD_FIRST + 3));
        c.set(x, 471, paletteRgb(GOLD_FIRST + 1));
    }
    out = finish(c, scoresMask());
    return true;
}

// ---- The play field: chrome pillars with running energy at both sides, a deep tech floor
// behind the bricks, a dim panel strip at the top for the score and lives.

namespace {

// The grid's far edges, one past its last cells; and the pillars that make the walls, one each
// side of the play field, both as wide as the space left of the left wall.
constexpr int GRID_RIGHT = GRID_LEFT + GRID_COLUMNS * CELL_WIDTH;
constexpr int GRID_BOTTOM = GRID_TOP + GRID_ROWS * CELL_HEIGHT;
constexpr int PILLAR_WIDTH = LEFT_WALL;
static_assert(SCREEN_WIDTH - 1 - RIGHT_WALL == PILLAR_WIDTH, "the pillars are alike");

} // namespace

bool paintPlayField(const std::string&, IndexedImage& out) {
    Canvas c(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = LEFT_WALL; x <= RIGHT_WALL; ++x) {
            const float t = float(y) / 479.0f;
            // Deep blue, darkening downward, with slow clouds of violet and jade far behind.
            Rgb col = mix(rgb(12, 20, 48), rgb(4, 7, 20), t);
            const float cloud = fractalNoise(float(x) / 160.0f, float(y) / 160.0f, 3, 404);
            const float jade = fractalNoise(float(x) / 120.0f + 9.0f, float(y) / 120.0f, 3, 405);
            col = mix(col, rgb(44, 18, 76), 0.55f * smooth(0.45f, 0.75f, cloud));
            col = mix(col, rgb(8, 52, 60), 0.4f * smooth(0.5f, 0.8f, jade));
            c.set(x, y, col);
        }
    }
    // Sockets of the brick grid: every cell framed by a faint groove, so emptied cells still
    // read as part of the wall and the editor shows where bricks go.
    for (int y = GRID_TOP; y < GRID_BOTTOM; ++y) {
        for (int x = GRID_LEFT; x < GRID_RIGHT; ++x) {
            const int cx = (x - GRID_LEFT) % CELL_WIDTH;
            const int cy = (y - GRID_TOP) % CELL_HEIGHT;
            if (cx == 0 || cy == 0) {
                c.blend(x, y, rgb(70, 100, 170), 0.22f);
            } else if (cx == CELL_WIDTH - 1 || cy == CELL_HEIGHT - 1) {
                c.blend(x, y, rgb(0, 0, 0), 0.35f);
            }
        }
    }
    // Below the wall, broad armour plates with rivets.
    for (int y = GRID_BOTTOM; y < SCREEN_HEIGHT; ++y) {
        for (int x = LEFT_WALL; x <= RIGHT_WALL; ++x) {
            const int px = (x - LEFT_WALL) % 120;
            const int py = (y - GRID_BOTTOM) % 40;
            if (px == 0 || py == 0) {
                c.blend(x, y, rgb(70, 100, 170), 0.14f);
            } else if (px == 119 || py == 39) {
                c.blend(x, y, rgb(0, 0, 0), 0.3f);
            } else if ((px == 5 || px == 114) && (py == 5 || py == 34)) {
                c.blend(x, y, rgb(120, 140, 190), 0.35f);
            }
        }
    }
    // The score panel strip at the top.
    for (int y = 0; y < 36; ++y) {
        for (int x = LEFT_WALL; x <= RIGHT_WALL; ++x) {
            c.blend(x, y, rgb(0, 0, 6), 0.55f);
        }
    }
    for (int x = LEFT_WALL; x <= RIGHT_WALL; ++x) {
        c.set(x, 36, paletteRgb(GOLD_FIRST + 2));
        c.set(x, 37, paletteRgb(FIELD_FIRST));
    }
    // A warning glow along the bottom, where balls are lost.
    for (int y = 440; y < SCREEN_HEIGHT; ++y) {
        for (int x = LEFT_WALL; x <= RIGHT_WALL; ++x) {
            c.blend(x, y, paletteRgb(CRIMSON_FIRST + 4), 0.45f * smooth(440.0f, 479.0f, float(y)));
        }
    }
    // The pillars.
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : RIGHT_WALL + 1;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const bool joint = y % 60 < 3;
            for (int i = 0; i < PILLAR_WIDTH; ++i) {
                const float across = (float(i) + 0.5f) / float(PILLAR_WIDTH);
                float p = 0.25f + 0.7f * std::pow(std::sin(PI * across), 0.7f);
                p += side == 0 ? 0.15f * (1 - across) : -0.1f * across;
                if (joint) {
                    p = y % 60 == 1 ? 0.95f : 0.12f;
                }
                c.set(x0 + i, y, grey(clamp01(p)));
            }
            // The energy slot down the pillar's middle, fed from the rotated range.
            if (!joint && y % 60 > 6 && y % 60 < 57) {
                c.set(x0 + 7, y, grey(0.05f));
                c.set(x0 + 12, y, grey(0.85f));
                for (int i = 8; i < 12; ++i) {
                    c.setIndex(x0 + i, y, ENERGY_FIRST + (y / 3) % 8);
                }
            }
        }
    }
    out = finish(c, gameMask());
    return true;
}

// ---- The lightning bolt: a jagged white-hot stroke down the whole height, its foot at the
// middle of the bottom row, with a few forks and a violet glow.

IndexedImage paintBigBolt() {
    Canvas c(SCREEN_WIDTH, SCREEN_HEIGHT);
    Dice dice(777);
    struct Stroke {
        std::vector<std::pair<float, float>> pts;
        float width;
    };
    std::vector<Stroke> strokes;
    Stroke main;
    const int steps = 40;
    float x = 70.0f;
    for (int i = 0; i <= steps; ++i) {
        const float y = float(i) * 478.0f / float(steps);
        const float pull = float(i) / float(steps);
        x += (dice.unit() - 0.5f) * 26.0f;
        x = x + (79.5f - x) * pull * pull;
        x = std::clamp(x, 22.0f, 136.0f);
        if (i == steps) {
            x = 79.5f;
        }
        main.pts.emplace_back(x, y);
    }
    main.width = 1.4f;
    strokes.push_back(main);
    for (int b = 0; b < 5; ++b) {
        const auto& from = main.pts[size_t(4 + dice.below(steps - 12))];
        Stroke fork;
        fork.width = 0.55f;
        float fx = from.first;
        float fy = from.second;
        const float dir = dice.unit() < 0.5f ? -1.0f : 1.0f;
        for (int i = 0; i < 8; ++i) {
            fork.pts.emplace_back(fx, fy);
            fx = std::clamp(fx + dir * (3.0f + dice.unit() * 6.0f), 8.0f, 150.0f);
            fy += 6.0f + dice.unit() * 8.0f;
        }
        strokes.push_back(fork);
    }
    for (int py = 0; py < BOLT_HEIGHT; ++py) {
        for (int px = 0; px < BOLT_WIDTH; ++px) {
            float core = 0;
            float glow = 0;
            for (const Stroke& s : strokes) {
                float d = 1e9f;
                for (size_t i = 0; i + 1 < s.pts.size(); ++i) {
                    d = std::min(d, sdSegment(float(px) + 0.5f, float(py) + 0.5f, s.pts[i].first,
                                              s.pts[i].second, s.pts[i + 1].first,
                                              s.pts[i + 1].second));
                }
                core = std::max(core, clamp01((1.6f * s.width + 0.5f - d)));
                glow = std::max(glow, std::exp(-d / (3.5f * s.width)) * s.width);
            }
            const float flicker = 0.75f + 0.5f * hashNoise(px / 2, py / 2, 91);
            glow *= flicker;
            if (core > 0.5f) {
                c.set(px, py, rgb(255, 255, 255));
            } else if (glow > 0.55f) {
                c.set(px, py, paletteRgb(BOLT_FIRST + 5));
            } else if (glow > 0.32f) {
                c.set(px, py, paletteRgb(BOLT_FIRST + 3));
            } else if (glow > 0.2f) {
                c.set(px, py, paletteRgb(BOLT_FIRST + 1));
            }
        }
    }
    PaletteMask mask = gameMask();
    mask.reset(0);
    return quantize(c, mask, 0);
}
