// The virtual backend: a clock that moves only when the program waits, a display refreshing
// at a chosen rate, events fed by a driver (the scripted runner), message boxes answered from
// a queue, and the picture a player would see, kept for screenshots.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <cstdint>
#include <string>

// The driver's hook, called whenever the program looks for events. With `wait` set the program
// has nothing to do until a message arrives (it is inactive), and the driver must post one or
// end the run.
using HeadlessEventHook = void (*)(bool wait);
void setHeadlessEventHook(HeadlessEventHook hook);

void setHeadlessClock(std::uint32_t ms);
void setHeadlessRefreshRate(int hz);
// What the display set-up finds: whether the display accelerates, and its free video memory in
// bytes (by default an accelerated display with 8 MB free).
void setHeadlessDisplayCapabilities(bool hardware, std::uint32_t videoMemoryFree);
// Advances the virtual clock as a waiting program would.
void advanceHeadlessClock(std::uint32_t ms);

// Answers for the next message boxes, in order (IDOK, IDYES, ...). Without one, a box gets
// the answer that goes on: OK, Yes, or Ignore.
void queueMessageBoxAnswer(int answer);
// Every message box shown so far, as "caption: text" lines.
const std::string& headlessMessageBoxLog();

// The picture a player would see: the front surface as last presented, through its palette.
const std::uint8_t* headlessShownPixels(); // 640x480, pitch 640
const PALETTEENTRY* headlessShownPalette();
bool writeScreenshot(const std::string& path);
