// The platform layer's hooks into the demo recorder: the only places that know about demos
// (win.cpp, ddraw.cpp, dsound.cpp, output.cpp) include this, not the recorder or the file format.
#pragma once

#include "platform/win/win.h"

#include <cstdint>

// What a Result record answers: an answer or device result the game read (docs/demo-format.md).
enum class DemoResult : std::uint8_t {
    Answer = 1,          // a message box's answer
    Hardware = 2,        // the display presents on a real GPU
    VideoMemory = 3,     // the display's video memory
    VideoMemoryFree = 4, // the display's free video memory
    AudioOpen = 5,       // opening the sound output (its result code)
    AudioLost = 6,       // the sound output went away
    AudioReopen = 7,     // opening the sound output again after it went away
};

bool demoReplaying();
// A clock reading handed to the game.
std::uint32_t demoClock(std::uint32_t live);
// The game's clock as it stands, read without a record (for the runner's dump).
std::uint32_t demoClockNow();
// A deadline of the game's clock, on the backend's clock.
std::uint32_t demoDeadline(std::uint32_t deadline);
// A message from the backend for the queue: false when it must not go there (in a replay
// only the recorded messages reach the game; ESC and closing the window stop it).
bool demoAdmitsMessage(UINT message, WPARAM wParam, LPARAM lParam);
// The program finished a look at its queue; `before` is where the cursor stood when it began.
// In a replay the recorded arrivals of this look are delivered here.
void demoEndLook(POINT before);
// At the start of a look for messages: the frame whose picture must be held now, else 0.
std::uint64_t demoFrameToHold();
// An answer or device result handed to the game (in a replay `live` is ignored).
int demoResult(DemoResult kind, int live);
// The backend lost the display's surfaces: false when that must not reach the game.
bool demoAdmitsSurfaceLoss();
// The game ends (its window is being destroyed): the demo is finished.
void demoFinish();

// Provided by win.cpp and ddraw.cpp for the replay.
void queueRecordedMessage(UINT message, WPARAM wParam, LPARAM lParam);
void placeRecordedCursor(int x, int y);
void loseSurfacesNow();
