// What the screens and the rules may ask of the screen machine (shell/screens.cpp, which defines
// all of it): which screen runs, a change to another at the end of this frame, a repaint of the
// current screen and the full leave three screens share.
#pragma once

enum ScreenId {
    SCREEN_MAIN_MENU = 0,
    SCREEN_GAME = 1,
    SCREEN_BOARD_EDITOR = 2,
    SCREEN_HIGH_SCORES = 3,
    SCREEN_INTRO = 4,
};
constexpr int SCREEN_COUNT = 5;

extern int currentScreen;

// The change waits until the current screen's frame is over: its leave(1), then the new screen's
// enter.
void requestScreenChange(int id);
// The current screen's paint, through the screen table: a screen repaints itself this way.
void paintCurrentScreen();
// The full leave the intro, the main menu and the high-score screen share: the palette faded
// out, the background, front and back surfaces black, every sprite bank and sound freed, the song
// stopped.
void fadeOutAndReleaseScreen();
