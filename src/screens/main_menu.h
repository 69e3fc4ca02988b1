// The main menu: the picture with its texts and the last score, the banner of wobbling dots
// spelling PELLOID, the two palette rotations and the menu song. A left click starts a game,
// CTRL+F1 opens the board editor.
#pragma once

#include <cstdint>

constexpr int BANNER_COLUMNS = 41;
constexpr int BANNER_ROWS = 7;
constexpr int BANNER_DOTS = BANNER_COLUMNS * BANNER_ROWS;
constexpr int BANNER_STEP_MS = 50;

struct MenuDot {
    int x; // rest position, screen pixels
    int y;
    int phase; // degrees; selects the dot's offset in bannerWobble
    int lit;   // 1 for the dots that form the letters
};

// The dots row by row, top row first.
struct MenuBanner {
    MenuDot dots[BANNER_DOTS];
};

struct WobbleOffset {
    int dx;
    int dy;
};

extern MenuBanner menuBanner;
extern WobbleOffset bannerWobble[360];
extern std::uint32_t lastBannerStep;

namespace mainMenu {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace mainMenu

void buildMenuBanner();
void stepMenuBanner();
