// What a backend provides to the platform layer. Two backends exist, chosen at link time:
// sdl/ (the real window, display and clock) and headless/ (a virtual clock and display driven
// by a script). Only src/platform includes this header.
#pragma once

#include <cstdint>
#include <string>

struct PALETTEENTRY;
struct RECT;

// ---- Clock
// Milliseconds since an arbitrary origin; monotonic, 32-bit, wrapping.
std::uint32_t backendTimeMs();
// Blocks until backendTimeMs() reaches the deadline (the headless clock jumps there).
void backendSleepUntil(std::uint32_t deadline);

// ---- Single instance
// The file whose flock marks a running copy.
std::string backendLockPath(const char* name);

// ---- Window and events
// Creates the one window, hidden. Returns false when no window can be had.
bool backendCreateWindow(const char* title);
void backendShowWindow(bool shown);
void backendDestroyWindow();
// Turns pending backend events into posted messages (postPlatformMessage). With `wait` set,
// blocks until at least one message has been posted.
void backendPumpEvents(bool wait);
// True when nothing has waited (a sleep, a vertical blank) since the last call: the message
// loop went round without pacing itself, as the paused game does. Always false where the
// clock moves only when the program waits.
bool backendLoopSpinning();
// Turns pending events into posted messages, first blocking until one arrives or until the
// display's next refresh.
void backendIdleUntilRefresh();
// Shows a message box and returns the answer (IDOK, IDYES, ...).
int backendMessageBox(const char* text, const char* caption, unsigned int type);
// The program moved the cursor (SetCursorPos).
void backendCursorMoved(int x, int y);
// A replay reached a frame it was asked to hold: the picture just shown stays on the screen,
// and nothing of the game runs, until the holder lets it go on or the window is closed.
void backendHoldPicture(std::uint64_t frame);

// ---- Display
struct BackendDisplayInfo {
    bool hardware;                 // presentation runs on a real GPU
    std::uint32_t videoMemoryFree; // bytes
    int refreshHz;                 // 0 when the display reports none
};
// Takes the display for the 640x480 8-bit picture. False when that is impossible.
bool backendOpenDisplay();
BackendDisplayInfo backendDisplayInfo();
// Shows the front surface through the palette. `rects` lists what changed since the last
// presentation; `everything` asks for the whole picture (a flip, a palette change).
void backendPresent(const std::uint8_t* pixels, int pitch, const PALETTEENTRY* palette,
                    const RECT* rects, int rectCount, bool everything);
// Blocks until the display's next vertical blank.
void backendWaitVerticalBlank();
