// The intro screen: the hardware report, the credits, the text scrolling along a sine curve,
// the palette bars sweeping behind the report and the pulsing colour, over a looping whine.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

constexpr int PULSE_VALUE_COUNT = 66;
constexpr int SCROLL_TEXT_LENGTH = 3480;

// The scroller's text keeps the game's own name, though constants are spelled in capitals.
extern const char scrollText[SCROLL_TEXT_LENGTH + 1]; // NOLINT(readability-identifier-naming)
extern int scrollIndex;
extern int scrollShift;
extern int glyphAdvance;
extern int bandPhase;
extern int copperPhase;
// 22 RGB triples, rotated in place one triple per frame.
extern int pulseColours[PULSE_VALUE_COUNT];

// The two report lines the display flags call for, the first that holds winning.
struct IntroReport {
    const char* finding;
    const char* consequence;
};
IntroReport introReport();

namespace intro {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace intro

void stepIntroScroller();
void drawIntroWave();
void drawIntroBands();
void stepCopperBars();
