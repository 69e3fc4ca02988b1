/*
 * Builds the master palette once by painting each index range with one of three fills: ramp for
 * linear gradients, loop for cycles meant to be rotated, and hue for seven-shade brick colours.
 * Entries that no call writes keep the black of the zero-initialised array. The mask functions use
 * the same index constants to work out which entries a quantiser may pick on each screen, clearing
 * the ranges that screen animates.
 */
#include "art/palette.h"

#include <cmath>
#include <vector>

namespace {

struct Key {
    float r, g, b;
};

// Fills count entries from first with a curve through the keys, spaced evenly.
void ramp(Palette& p, int first, int count, const std::vector<Key>& keys) {
    for (int i = 0; i < count; ++i) {
        // Keys sit at even spacing over the range and each entry blends linearly between its two
        // neighbours. With 15 entries over 5 keys, pos = i*4/14, so entry 7 lands exactly on the
        // middle key. A single entry takes the first key.
        const float t = count == 1 ? 0.0f : float(i) / float(count - 1);
        const float pos = t * float(keys.size() - 1);
        // Capping k at the second-to-last key keeps k + 1 in range when pos lands on the last key,
        // where f then becomes 1; keys must hold at least two colours.
        const int k = std::min(int(pos), int(keys.size()) - 2);
        const float f = pos - float(k);
        const Key& a = keys[k];
        const Key& b = keys[k + 1];
        p[first + i] = {uint8_t(std::lround(a.r + (b.r - a.r) * f)),
                        uint8_t(std::lround(a.g + (b.g - a.g) * f)),
                        uint8_t(std::lround(a.b + (b.b - a.b) * f))};
    }
}

// A closed loop of colours for a rotated range: brightness rises and falls once around it, so
// rotating the range makes a band of light travel.
void loop(Palette& p, int first, int count, Key dark, Key mid, Key bright) {
    for (int i = 0; i < count; ++i) {
        // Entry 0 is brightest (t = 1) and entry count/2 darkest (t = 0); with count 16, entries 4
        // and 12 sit at mid. Dividing by count rather than count - 1 makes the step from the last
        // entry back to the first as smooth as any other.
        const float t = 0.5f + 0.5f * std::cos(6.2831853f * float(i) / float(count));
        Key c;
        // The lower half of the brightness curve blends dark to mid, the upper half mid to bright.
        if (t < 0.5f) {
            const float f = t * 2.0f;
            c = {dark.r + (mid.r - dark.r) * f, dark.g + (mid.g - dark.g) * f,
                 dark.b + (mid.b - dark.b) * f};
        } else {
            const float f = (t - 0.5f) * 2.0f;
            c = {mid.r + (bright.r - mid.r) * f, mid.g + (bright.g - mid.g) * f,
                 mid.b + (bright.b - mid.b) * f};
        }
        p[first + i] = {uint8_t(std::lround(c.r)), uint8_t(std::lround(c.g)),
                        uint8_t(std::lround(c.b))};
    }
}

// A brick hue: outline shadow, three face tones, two highlights and a near-white glint.
void hue(Palette& p, int first, Key deep, Key base, Key light) {
    // Five keys spread over seven entries: a shadow at 55% of deep, then deep, base, light, and
    // light moved 60% of the way to white. For example, deep {120, 10, 14} gives the shadow {66,
    // 6, 8} once rounded.
    ramp(p, first, RAMP7,
         {{deep.r * 0.55f, deep.g * 0.55f, deep.b * 0.55f},
          deep,
          base,
          light,
          {light.r + (255 - light.r) * 0.6f, light.g + (255 - light.g) * 0.6f,
           light.b + (255 - light.b) * 0.6f}});
}

Palette build() {
    Palette p{};
    // Index 0 stays black.
    p[0] = {0, 0, 0};
    ramp(p, GREY_FIRST, GREY_COUNT,
         {{14, 15, 22}, {58, 62, 76}, {118, 124, 140}, {190, 196, 208}, {255, 255, 255}});
    ramp(p, HOT_SPARK_COLOUR, SPARK_COLOURS,
         {{255, 255, 236},
          {255, 236, 140},
          {255, 190, 60},
          {250, 132, 24},
          {214, 74, 12},
          {140, 32, 6},
          {70, 12, 2}});
    ramp(p, GOLD_FIRST, GOLD_COUNT,
         {{52, 28, 4},
          {120, 70, 10},
          {196, 128, 24},
          {240, 190, 60},
          {255, 236, 150},
          {255, 252, 220}});
    ramp(p, NAVY_FIRST, NAVY_COUNT,
         {{3, 4, 14}, {10, 16, 44}, {22, 40, 96}, {46, 84, 170}, {96, 150, 236}, {180, 214, 255}});
    // The animated ranges use loop, so rotating them moves a band of light.
    loop(p, MENU_FLOW_FIRST, 16, {10, 6, 48}, {40, 110, 230}, {220, 250, 255});
    hue(p, RED_FIRST, {120, 10, 14}, {210, 32, 30}, {255, 110, 90});
    hue(p, ORANGE_FIRST, {130, 50, 4}, {236, 120, 16}, {255, 186, 80});
    hue(p, YELLOW_FIRST, {128, 100, 4}, {230, 200, 20}, {255, 246, 110});
    hue(p, GREEN_FIRST, {14, 86, 20}, {40, 172, 44}, {130, 236, 110});
    ramp(p, FIELD_FIRST, 3, {{4, 10, 18}, {8, 20, 34}, {14, 32, 52}});
    ramp(p, TRAIL_SPARK_COLOUR, SPARK_COLOURS,
         {{255, 250, 200},
          {255, 216, 96},
          {255, 160, 36},
          {232, 100, 18},
          {180, 52, 10},
          {110, 24, 6},
          {50, 8, 2}});
    hue(p, CYAN_FIRST, {6, 96, 120}, {24, 190, 220}, {130, 240, 255});
    hue(p, BLUE_FIRST, {14, 30, 130}, {40, 80, 230}, {120, 160, 255});
    ramp(p, SHADOW_FIRST, 3, {{14, 6, 26}, {26, 12, 46}, {40, 20, 70}});
    ramp(p, GLASS_SPARK_COLOUR, SPARK_COLOURS,
         {{255, 255, 255},
          {204, 248, 255},
          {140, 226, 250},
          {80, 190, 236},
          {44, 140, 200},
          {24, 84, 140},
          {10, 36, 70}});
    hue(p, VIOLET_FIRST, {60, 20, 130}, {120, 60, 220}, {190, 140, 255});
    hue(p, MAGENTA_FIRST, {120, 10, 100}, {210, 40, 180}, {255, 120, 230});
    hue(p, TEAL_FIRST, {8, 90, 76}, {24, 170, 140}, {110, 236, 200});
    hue(p, PINK_FIRST, {150, 50, 80}, {236, 110, 150}, {255, 180, 210});
    hue(p, BRONZE_FIRST, {80, 44, 20}, {150, 96, 50}, {214, 164, 110});
    ramp(p, BOLT_FIRST, 8,
         {{30, 10, 70},
          {70, 30, 150},
          {110, 80, 230},
          {150, 150, 255},
          {200, 220, 255},
          {255, 255, 255}});
    ramp(p, CANDY_FIRST, RAMP7,
         {{90, 8, 50}, {180, 30, 110}, {250, 80, 170}, {255, 160, 210}, {255, 230, 245}});
    ramp(p, RICOCHET_SPARK_COLOUR, SPARK_COLOURS,
         {{255, 255, 255},
          {210, 240, 255},
          {150, 200, 255},
          {100, 150, 255},
          {76, 90, 230},
          {52, 40, 160},
          {24, 16, 80}});
    ramp(p, CANDY_WARM_FIRST, 6,
         {{160, 60, 10}, {240, 130, 30}, {255, 200, 60}, {255, 240, 150}, {255, 255, 230}});
    // A single entry, set here and left for the intro to change.
    p[PULSE_ENTRY] = {0, 120, 240};
    ramp(p, PURPLE_FIRST, 10,
         {{14, 4, 24}, {40, 12, 66}, {84, 30, 130}, {150, 80, 210}, {230, 170, 255}});
    loop(p, CHASE_FIRST, 8, {80, 34, 4}, {236, 150, 30}, {255, 252, 200});
    ramp(p, CRIMSON_FIRST, CRIMSON_COUNT,
         {{20, 2, 6}, {70, 6, 16}, {150, 14, 30}, {226, 50, 50}, {255, 140, 110}, {255, 236, 220}});
    loop(p, ENERGY_FIRST, 8, {6, 30, 60}, {30, 150, 230}, {220, 255, 255});
    ramp(
        p, JADE_FIRST, JADE_COUNT,
        {{2, 14, 12}, {6, 40, 34}, {14, 86, 72}, {40, 150, 120}, {120, 220, 180}, {230, 255, 240}});
    ramp(p, SILVER_FIRST, 8,
         {{60, 56, 80}, {110, 104, 140}, {170, 166, 200}, {220, 218, 240}, {250, 250, 255}});
    return p;
}

} // namespace

const Palette& masterPalette() {
    // Built on the first call and shared by every later one.
    static const Palette palette = build();
    return palette;
}

PaletteMask maskWithout(std::initializer_list<std::pair<int, int>> ranges) {
    PaletteMask m;
    // Starts with every entry allowed, then clears each range with both ends included; overlapping
    // ranges are harmless.
    m.set();
    for (const auto& [first, last] : ranges) {
        for (int i = first; i <= last; ++i) {
            m.reset(size_t(i));
        }
    }
    return m;
}

PaletteMask introMask() {
    return maskWithout({{COPPER_FIRST, COPPER_LAST}, {PULSE_ENTRY, PULSE_ENTRY}});
}

PaletteMask menuMask() {
    return maskWithout({{MENU_FLOW_FIRST, MENU_FLOW_LAST}, {CHASE_FIRST, CHASE_LAST}});
}

PaletteMask scoresMask() {
    return maskWithout({{CHASE_FIRST, CHASE_LAST}});
}

PaletteMask gameMask() {
    return maskWithout({{ENERGY_FIRST, ENERGY_LAST}});
}

PaletteMask sharedMask() {
    // A bank shown on several screens must avoid every range that any of those screens rotates.
    return maskWithout({{MENU_FLOW_FIRST, MENU_FLOW_LAST},
                        {CHASE_FIRST, CHASE_LAST},
                        {ENERGY_FIRST, ENERGY_LAST}});
}
