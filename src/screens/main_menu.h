// The main menu: the picture with its texts and the last score, the banner of wobbling dots
// spelling PELLOID, the two palette rotations and the menu song. A left click starts a game,
// CTRL+F1 opens the board editor.
#pragma once

#include <cstdint>
#include <string>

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

// The menu's fixed lines, written in the small font under the banner and along the bottom.
constexpr const char MENU_CREDIT_TEXT[] = "by the Pelloid crew";
constexpr const char MENU_NOTICE_TEXT[] =
    "Pelloid for Linux: all pictures, sounds and songs are ours.";
constexpr const char MENU_TERMS_TEXT[] = "Free software under the MIT licence: you may copy it, "
                                         "change it and share it freely. No warranty of any kind.";
// The version line at the top right, and the large line naming the game, both with its version.
std::string menuVersionText();
std::string menuTitleText();
constexpr const char MENU_PROMPT_TEXT[] = "LEFT CLICK TO PLAY!";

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
