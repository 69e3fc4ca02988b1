// How many frames a palette fade waits, by the palette's rule: each pass moves every channel one
// step toward its goal (a channel within one step jumps there), is shown and waited for, and the
// pass that finds nothing left to change is waited for too. A fade over a distance of d by steps
// of s therefore waits ceil(d / s) + 1 frames: from full brightness to black by 6, 43 + 1 = 44.
// The palette's own tests hold this with literal counts; the screens' tests use it to say which
// fade they make. Frames are counted on the virtual clock at 60 Hz from a frame period's start.
#pragma once

#include "platform/headless/headless.h"
#include "platform/win/win.h"

#include <cmath>
#include <cstdint>

namespace test_support {

constexpr int fadeFrames(int distance, int step) {
    return (distance + step - 1) / step + 1;
}

// The virtual clock set on a frame period's start at 60 Hz, so that waits count whole periods.
constexpr std::uint32_t FRAME_START_MS = 8333;

inline void startClockOnAFrame() {
    setHeadlessRefreshRate(60);
    setHeadlessClock(FRAME_START_MS);
}

inline int framesWaited() {
    return static_cast<int>(std::lround((timeGetTime() - FRAME_START_MS) * 60 / 1000.0));
}

} // namespace test_support
