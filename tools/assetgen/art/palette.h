// The master palette every picture and sprite bank of the game shares, and the index ranges the
// screens animate. Each picture stores this palette; the screens only rotate their own ranges.
#pragma once
#include "data/data_layout.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <utility>

struct PaletteColour {
    uint8_t r, g, b;
};

using Palette = std::array<PaletteColour, 256>;
using PaletteMask = std::bitset<256>;

// Ramps of the master palette, darkest first unless noted.
constexpr int GREY_FIRST = 1; // 15 cool greys, 1..15
constexpr int GREY_COUNT = 15;
// HOT_SPARK_COLOUR (16..22): capsule release and lightning sparks, white-hot to ember.
constexpr int GOLD_FIRST = 23; // 9 golds
constexpr int GOLD_COUNT = 9;
constexpr int NAVY_FIRST = 32; // 16 night blues
constexpr int NAVY_COUNT = 16;
// MENU_FLOW_FIRST..MENU_FLOW_LAST (48..63): the main menu rotates them every frame.
// COPPER_FIRST..COPPER_LAST (48..168): the intro's colour bars, black and swept by the screen.
constexpr int COPPER_LAST = COPPER_FIRST + COPPER_SPAN;
constexpr int RED_FIRST = 64; // the brick hues, 7 shades each, darkest first
constexpr int ORANGE_FIRST = 71;
constexpr int YELLOW_FIRST = 78;
constexpr int GREEN_FIRST = 85;
constexpr int FIELD_FIRST = 92; // 3 deep tones of the play field
// TRAIL_SPARK_COLOUR (95..101): fireball trail sparks.
constexpr int CYAN_FIRST = 102;
constexpr int BLUE_FIRST = 109;
constexpr int SHADOW_FIRST = 116; // 3 deep violets
// GLASS_SPARK_COLOUR (119..125): a shattered invisible brick.
constexpr int VIOLET_FIRST = 126;
constexpr int MAGENTA_FIRST = 133;
constexpr int TEAL_FIRST = 140;
constexpr int PINK_FIRST = 147;
constexpr int BRONZE_FIRST = 154;
constexpr int BOLT_FIRST = 161;  // 8 lightning blues-violets
constexpr int CANDY_FIRST = 169; // 7 candy pinks
// RICOCHET_SPARK_COLOUR (176..182): a fast ball striking the paddle.
constexpr int CANDY_WARM_FIRST = 183; // 6 candy oranges
// PULSE_ENTRY (189): the intro cycles it through blues.
constexpr int PURPLE_FIRST = 190; // 10 purples
// CHASE_FIRST..CHASE_LAST (200..207): menu dots and chase lights, the high-score frame.
constexpr int CRIMSON_FIRST = 208; // 16 crimsons
constexpr int CRIMSON_COUNT = 16;
// ENERGY_FIRST..ENERGY_LAST (224..231): the game rotates them.
constexpr int JADE_FIRST = 232; // 16 jade greens
constexpr int JADE_COUNT = 16;
constexpr int SILVER_FIRST = 248; // 8 lavender silvers
constexpr int RAMP7 = 7;

const Palette& masterPalette();

// Colours a quantiser may choose for art shown on each screen: everything the screen does not
// animate (animated entries are placed on purpose, never picked by nearest colour).
PaletteMask maskWithout(std::initializer_list<std::pair<int, int>> ranges);
PaletteMask introMask();  // intro picture and its fonts: no bars, no pulse
PaletteMask menuMask();   // main menu picture
PaletteMask scoresMask(); // high-score picture and its font
PaletteMask gameMask();   // play field, bolt, game sprites
PaletteMask sharedMask(); // banks shown on menu and game alike (fonts, pointer, dots)
