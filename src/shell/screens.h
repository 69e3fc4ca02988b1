// The five screens and the machine that runs exactly one of them: the per-frame driver, the
// pending screen change, the first frame's initialisation and the lost-surface check.
#pragma once

#include "platform/controls/controls.h"
#include "services/screen_change.h"

#include <cstdint>

struct ScreenHandlers {
    void (*enter)();
    void (*paint)();
    void (*frame)();
    void (*onKey)(int virtualKey);
    // full = 1: the screen is left for another (fade out, free its pictures, sprites, sounds
    // and song); full = 0: the window is going away, and only what must stop now stops.
    void (*leave)(int full);
};

// The five screens' handlers, indexed by ScreenId.
extern ScreenHandlers screenTable[SCREEN_COUNT];

extern int nextScreen;
extern int screenChangePending;
extern int firstFramePending;
extern int surfacesNeedCheck;
// Calls of runFrame so far (the headless runner counts frames by it).
extern std::uint64_t framesRun;

void enterCurrentScreen();
void frameCurrentScreen();
void keyCurrentScreen(int virtualKey);
void leaveCurrentScreen(int full);
int runFrame();
void firstFrameInit();
void checkSurfaces();
void releaseScreenLayer(int full);

// What the screen in front takes from the keys and a pad (the platform's controls ask it).
ControlsScreen controlsScreenNow();

// The refresh-rate test's decision: 32 blanks in more than 400 ms is below 80 Hz.
int vblankPacingFor(std::uint32_t elapsedMs);
