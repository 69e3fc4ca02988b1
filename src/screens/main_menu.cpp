/*
 * Runs the main menu. enter loads the picture, banks and song, builds the banner, takes one banner
 * step and fades in; paint writes the text lines into the background surface one frame period
 * apart. Each frame erases dirty areas, steps the banner at most once per BANNER_STEP_MS, presents
 * and rotates the flowing palette range. A left click asks for the game, CTRL+F1 for the board
 * editor.
 */
#include "screens/main_menu.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "data/data_layout.h"
#include "game/game_screen.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen_change.h"
#include "services/trig.h"
#include "services/version.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstring>
#include <string>

MenuBanner menuBanner;
WobbleOffset bannerWobble[360];
std::uint32_t lastBannerStep = 0;

std::string menuVersionText() {
    return std::string("V ") + GAME_VERSION;
}

std::string menuTitleText() {
    return std::string("PELLOID FOR LINUX ") + GAME_VERSION;
}

namespace {

// The lit dots spell the name five dots high; the outer rows and columns stay unlit.
const char* const BANNER_PATTERN[BANNER_ROWS] = {
    ".........................................", "...####.####.#....#.....###..###.####....",
    "...#..#.#....#....#....#...#..#..#...#...", "...####.###..#....#....#...#..#..#...#...",
    "...#....#....#....#....#...#..#..#...#...", "...#....####.####.####..###..###.####....",
    ".........................................",
};

// Unlit dots are written in the first chase entry, whose colour changes as each banner step
// rotates the chase range down by one.
constexpr int BANNER_DOT_COLOUR = CHASE_FIRST;
constexpr int BANNER_PHASE_STEP = 30;

// The phase a dot moves on to at a step; a starting phase above 359 comes into range here.
int advancePhase(int phase) {
    phase += BANNER_PHASE_STEP;
    if (phase > 359) {
        phase %= 360;
    }
    return phase;
}

// The unlit dots are single pixels written straight into the background surface. A lock that
// fails because the surface is lost is not retried: the next frame's check restores it.
void writeBackgroundDots() {
    // The lock is retried only while the surface is still drawing; any other failure leaves pixels
    // null and no dot is written, though every phase still advances.
    IDirectDrawSurface* surface = display.backgroundSurface;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    HRESULT locked = DDERR_GENERIC;
    if (surface != nullptr) {
        do {
            locked = surface->Lock(nullptr, &desc, 0, nullptr);
        } while (locked == DDERR_WASSTILLDRAWING);
    }
    auto* pixels = static_cast<std::uint8_t*>(locked == DD_OK ? desc.lpSurface : nullptr);
    for (MenuDot& dot : menuBanner.dots) {
        if (dot.lit) {
            continue;
        }
        dot.phase = advancePhase(dot.phase);
        const int x = dot.x + bannerWobble[dot.phase].dx;
        const int y = dot.y + bannerWobble[dot.phase].dy;
        if (pixels != nullptr && x >= 0 && y >= 0 && x < static_cast<int>(desc.dwWidth) &&
            y < static_cast<int>(desc.dwHeight)) {
            // One byte per pixel, rows lPitch bytes apart; dots whose wobbled position falls off
            // the surface are skipped.
            pixels[static_cast<std::size_t>(y) * desc.lPitch + x] = BANNER_DOT_COLOUR;
        }
    }
    if (locked == DD_OK) {
        surface->Unlock(nullptr);
    }
}

// Lit dots are sprites drawn to the current draw target, which stepMenuBanner sets to the
// background surface.
void drawLitDots() {
    for (MenuDot& dot : menuBanner.dots) {
        if (!dot.lit) {
            continue;
        }
        dot.phase = advancePhase(dot.phase);
        drawSprite(LIT_DOT_SPRITE, dot.x + bannerWobble[dot.phase].dx,
                   dot.y + bannerWobble[dot.phase].dy);
    }
}

} // namespace

// Example: row 1, column 3 is lit, so x = 146, y = 41 + 10 - 5 = 46 and phase = 10 + 60 + 30 =
// 100; neighbouring dots start 10 or 20 degrees apart, so the wobble runs across the banner as a
// wave.
void buildMenuBanner() {
    for (int row = 0; row < BANNER_ROWS; ++row) {
        for (int column = 0; column < BANNER_COLUMNS; ++column) {
            MenuDot& dot = menuBanner.dots[row * BANNER_COLUMNS + column];
            dot.lit = BANNER_PATTERN[row][column] == '#' ? 1 : 0;
            dot.x = 116 + 10 * column;
            dot.y = 41 + 10 * row - (dot.lit ? 5 : 0);
            dot.phase = 10 * row + 20 * column + (dot.lit ? 30 : 0);
        }
    }
    // The offset table for each angle a: dx from polarX with 4, dy from polarY with 3.
    for (int a = 0; a < 360; ++a) {
        bannerWobble[a].dx = polarX(0, a, 4);
        bannerWobble[a].dy = polarY(0, a, 3);
    }
}

// Returns at once until BANNER_STEP_MS have passed since lastBannerStep; otherwise restores the
// banner area from the picture, draws all dots, marks the area dirty and rotates the chase
// colours.
void stepMenuBanner() {
    if (!intervalElapsed(lastBannerStep, BANNER_STEP_MS)) {
        return;
    }
    setDrawTarget(display.backgroundSurface);
    if (display.backgroundSurface != nullptr && display.pictureSurface != nullptr) {
        RECT area{BANNER_LEFT, BANNER_TOP, BANNER_RIGHT, BANNER_BOTTOM};
        display.backgroundSurface->BltFast(BANNER_LEFT, BANNER_TOP, display.pictureSurface, &area,
                                           DDBLTFAST_WAIT);
    }
    writeBackgroundDots();
    drawLitDots();
    markDirtyBoth(BANNER_LEFT, BANNER_TOP, BANNER_RIGHT, BANNER_BOTTOM);
    cyclePaletteDown(CHASE_FIRST, CHASE_LAST, 1);
    lastBannerStep = currentTimeMs();
}

namespace mainMenu {

void enter() {
    resetDirtyRects();
    clearSurface(display.pictureSurface, 0);
    loadPcx(display.pictureSurface, "mainmenu.pcx", PCX_PALETTE_TARGET, 0, 0);
    loadSpriteBank(0, 1, "mainmenu.sbk");
    loadSpriteBank(1, 0, "thefont.sbk");
    loadSpriteBank(2, 0, "sfont.sbk");
    selectSpriteBank(0);
    selectFontBank(1);
    playSong("ethno_pa.mds");
    setRestoreSource(display.backgroundSurface);
    // Zero makes the first stepMenuBanner below run instead of waiting.
    lastBannerStep = 0;
    setTrackTarget(shownBuffer());
    // The banner is built and drawn after the painting, and presented before the fade, so the fade
    // in shows the banner.
    paintCurrentScreen();
    buildMenuBanner();
    stepMenuBanner();
    eraseDirtyRects();
    if (!display.windowed) {
        presentFrame();
    }
    fadeWholePalette(FADE_IN);
}

void paint() {
    startPaintFromPicture();
    setDrawTarget(display.backgroundSurface);
    selectFontBank(2);
    // See NOT-BUGS.md, "The menu paints in seven frame periods".
    // One frame period before each row, the score row included when it is not drawn.
    waitFrames(1);
    if (session.score != 0) {
        drawText(3, MENU_TOP_LINE_BASELINE, "Last Score - " + std::to_string(session.score));
    }
    waitFrames(1);
    drawText(615, MENU_TOP_LINE_BASELINE, menuVersionText());
    waitFrames(1);
    drawText(MENU_CREDIT_LEFT, MENU_CREDIT_BASELINE, MENU_CREDIT_TEXT);
    waitFrames(1);
    drawText(3, MENU_NOTICE_BASELINE, MENU_NOTICE_TEXT);
    waitFrames(1);
    drawText(3, MENU_TERMS_BASELINE, MENU_TERMS_TEXT);
    selectFontBank(1);
    waitFrames(1);
    drawTextCentred(MENU_TEXT_CENTRE_X, MENU_TITLE_BASELINE, menuTitleText());
    waitFrames(1);
    drawTextCentred(MENU_TEXT_CENTRE_X, MENU_PROMPT_BASELINE, MENU_PROMPT_TEXT);
    showBackgroundSurface();
}

void frame() {
    if (display.windowed) {
        waitFrames(1);
    }
    eraseDirtyRects();
    stepMenuBanner();
    if (!display.windowed) {
        presentFrame();
    }
    cyclePaletteUp(MENU_FLOW_FIRST, MENU_FLOW_LAST, 1);
    if (input.mouseButton == 1) {
        requestScreenChange(SCREEN_GAME);
        input.mouseButton = 0;
    }
    if (input.mouseButton == 2) {
        input.mouseButton = 0;
    }
}

void onKey(int virtualKey) {
    // Only the low byte of the key code is compared, and F1 without CTRL does nothing.
    if ((virtualKey & 0xFF) == VK_F1 && input.ctrlHeld) {
        requestScreenChange(SCREEN_BOARD_EDITOR);
    }
}

void leave(int full) {
    if (full != 1) {
        return;
    }
    fadeOutAndReleaseScreen();
}

} // namespace mainMenu
