/*
 * Runs one screen at a time through a table of handler pointers indexed by ScreenId. WinMain's
 * loop calls runFrame once per pass. The first pass creates the picture surface, loads the shared
 * data, tests the refresh rate and enters the intro. Every later pass checks for lost surfaces,
 * then runs the current screen's frame. A change requested during the frame is applied afterwards:
 * the old screen's leave(1), then the new screen's enter. The 0/1 flags here are shared with the
 * window procedure, which sets surfacesNeedCheck on focus loss.
 */
#include "shell/screens.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "game/board_editor.h"
#include "game/boards.h"
#include "game/game_screen.h"
#include "screens/high_scores.h"
#include "screens/intro.h"
#include "screens/main_menu.h"
#include "services/clock.h"
#include "services/random.h"
#include "video/display.h"
#include "video/palette.h"
#include "video/sprites.h"

#include <cstdio>
#include <cstdlib>

// See NOT-BUGS.md, "The first screen is the intro".
int currentScreen = SCREEN_MAIN_MENU;
// The target of the pending change; it is read only when screenChangePending is 1.
int nextScreen = SCREEN_MAIN_MENU;
int screenChangePending = 0;
// Stays 1 until runFrame has run firstFrameInit. Until then, controlsScreenNow reports Other and
// releaseScreenLayer leaves the current screen itself.
int firstFramePending = 1;
// Set to 1 by the window procedure when focus is lost. It is cleared by checkSurfaces each frame
// and by the first frame.
int surfacesNeedCheck = 0;
std::uint64_t framesRun = 0;

// Indexed by ScreenId.
ScreenHandlers screenTable[SCREEN_COUNT] = {
    {mainMenu::enter, mainMenu::paint, mainMenu::frame, mainMenu::onKey, mainMenu::leave},
    {game::enter, game::paint, game::frame, game::onKey, game::leave},
    {boardEditor::enter, boardEditor::paint, boardEditor::frame, boardEditor::onKey,
     boardEditor::leave},
    {highScores::enter, highScores::paint, highScores::frame, highScores::onKey, highScores::leave},
    {intro::enter, intro::paint, intro::frame, intro::onKey, intro::leave},
};

namespace {

// An out-of-range currentScreen gives null, so every dispatch below then does nothing instead of
// indexing past the table.
const ScreenHandlers* current() {
    if (currentScreen < 0 || currentScreen >= SCREEN_COUNT) {
        return nullptr;
    }
    return &screenTable[currentScreen];
}

constexpr int REFRESH_TEST_BLANKS = 32;
constexpr std::uint32_t REFRESH_TEST_LIMIT_MS = 400;

} // namespace

void enterCurrentScreen() {
    if (const ScreenHandlers* s = current()) {
        s->enter();
    }
}

void paintCurrentScreen() {
    if (const ScreenHandlers* s = current()) {
        s->paint();
    }
}

void frameCurrentScreen() {
    if (const ScreenHandlers* s = current()) {
        s->frame();
    }
}

void keyCurrentScreen(int virtualKey) {
    if (const ScreenHandlers* s = current()) {
        s->onKey(virtualKey);
    }
}

void leaveCurrentScreen(int full) {
    if (const ScreenHandlers* s = current()) {
        s->leave(full);
    }
}

// See NOT-BUGS.md, "One screen change per frame".
void requestScreenChange(int id) {
    // Each call overwrites nextScreen, so only the last request in a frame takes effect: asking
    // for the game and then the menu in one frame enters only the menu.
    nextScreen = id;
    screenChangePending = 1;
}

int runFrame() {
    // Counted before anything else, so the first frame is number 1.
    ++framesRun;
    if (firstFramePending == 1) {
        // firstFrameInit sets currentScreen to the intro before this enter runs, so the intro is
        // the first screen entered, whatever currentScreen started as.
        firstFrameInit();
        enterCurrentScreen();
        firstFramePending = 0;
        surfacesNeedCheck = 0;
    }
    // Runs before the screen's frame, so the frame draws on restored surfaces.
    checkSurfaces();
    frameCurrentScreen();
    // Applied after the frame, so the old screen finishes its own frame before its leave runs.
    if (screenChangePending == 1) {
        leaveCurrentScreen(1);
        currentScreen = nextScreen;
        enterCurrentScreen();
        screenChangePending = 0;
    }
    return 1;
}

ControlsScreen controlsScreenNow() {
    if (firstFramePending == 1) {
        return ControlsScreen::Other;
    }
    switch (currentScreen) {
    case SCREEN_MAIN_MENU:
        return ControlsScreen::Menu;
    case SCREEN_GAME:
        return session.paused != 0 ? ControlsScreen::GamePaused : ControlsScreen::Game;
    case SCREEN_BOARD_EDITOR:
        return ControlsScreen::Editor;
    case SCREEN_HIGH_SCORES:
        return highScoreScreen.enteringName != 0 ? ControlsScreen::NameEntry
                                                 : ControlsScreen::Other;
    default:
        return ControlsScreen::Other;
    }
}

int vblankPacingFor(std::uint32_t elapsedMs) {
    // 32 blanks at 60 Hz take about 533 ms, which is above 400, so pacing is 1. At 85 Hz they take
    // about 376 ms, which gives 0.
    return elapsedMs > REFRESH_TEST_LIMIT_MS ? 1 : 0;
}

void firstFrameInit() {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    // A missing DirectDraw object or a failed creation ends the program with status 1.
    // startPaintFromPicture copies from this surface.
    if (display.directDraw == nullptr ||
        display.directDraw->CreateSurface(&desc, &display.pictureSurface, nullptr) != DD_OK) {
        std::fputs("pelloid: cannot create the picture surface\n", stderr);
        std::exit(1);
    }
    screenChangePending = 0;
    currentScreen = SCREEN_INTRO;
    nextScreen = SCREEN_INTRO;
    initHighScores();
    readHighScores();
    loadBoardSet("default.bds");
    seedRandom();
    clearSurface(display.frontSurface, 0);
    createPalette();

    // The refresh-rate test only matters when the display set-up left page flipping open:
    // compatible mode clears its result at once, and the 32 blanks would keep the screen black
    // for half a second at 60 Hz.
    if (display.compatibleMode == 1) {
        display.vblankPacing = 0;
    } else {
        const std::uint32_t t0 = currentTimeMs();
        // See NOT-BUGS.md, "Half a second of black at start".
        for (int i = 0; i < REFRESH_TEST_BLANKS; ++i) {
            display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
        }
        // Unsigned subtraction still gives the right span if the millisecond count wraps between
        // the two reads.
        const std::uint32_t elapsed = currentTimeMs() - t0;
        display.vblankPacing = vblankPacingFor(elapsed);
    }
    // A hardware display refreshing at 80 Hz or more is put in compatible mode. With no hardware,
    // compatibleMode keeps whatever earlier set-up gave it.
    if (display.noHardware == 0 && display.vblankPacing == 0) {
        display.compatibleMode = 1;
    }
    // Taken after the refresh test, so the time spent on the test lies before the first recorded
    // frame time.
    display.lastFrameTime = currentTimeMs();
}

void checkSurfaces() {
    // The windowed build restores only after a focus loss has set surfacesNeedCheck. Full screen
    // instead asks the front surface each frame whether it was lost.
    if (windowedBuild == 1) {
        if (surfacesNeedCheck == 1) {
            restoreSurfaces();
            surfacesNeedCheck = 0;
        }
        return;
    }
    if (display.frontSurface != nullptr &&
        display.frontSurface->GetBltStatus(DDGBS_CANBLT) == DDERR_SURFACELOST) {
        restoreSurfaces();
    }
    if (surfacesNeedCheck == 1) {
        surfacesNeedCheck = 0;
    }
}

void fadeOutAndReleaseScreen() {
    fadeWholePalette(FADE_OUT);
    clearSurface(display.backgroundSurface, 0);
    clearSurface(display.frontSurface, 0);
    // A window has no back buffer, so only full screen copies the black background into it.
    if (!display.windowed) {
        copyWholeSurface(display.backSurface, display.backgroundSurface);
    }
    freeAllSpriteBanks();
    freeAllSounds();
    stopSong();
}

void releaseScreenLayer(int full) {
    if (firstFramePending == 1) {
        leaveCurrentScreen(full);
    }
    if (display.pictureSurface != nullptr) {
        display.pictureSurface->Release();
        // The pointer is nulled after Release, so a second call leaves the surface alone.
        display.pictureSurface = nullptr;
    }
}
