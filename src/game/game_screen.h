// The game screen: where the game is played. Its frame runs every game rule in a fixed order
// of steps; P pauses, and a few keys change songs, swap the stereo sides and help testing.
#pragma once

// The play field's walls are in data/data_layout.h, which the play field picture is painted by.
#include "data/data_layout.h"
#include "game/level.h"

#include <cstdint>

constexpr int START_LIVES = 3;

// What one game keeps from its first board to its last, and a new game starts afresh: the
// score and what the panel shows of it, the lives, the pause, and the paddle's animation (it runs
// on from one level into the next).
struct Session {
    std::int32_t score = 0;
    std::int32_t lives = START_LIVES;
    std::int32_t paused = 0;
    // The score the panel shows.
    std::int32_t scoreShown = SCORE_REDRAW;
    std::int32_t paddleFrame = 0;
    std::uint32_t paddleFrameTime = 0;
};

extern Session session;

// The game screen's enter starts every game this way.
void resetSession();

// What one step of the game frame leaves for a later step or the next frame.
struct FrameState {
    // 1 in the frame after a left click: held balls are launched.
    std::int32_t clickedThisFrame = 0;
    // 1 when a ball sat on the paddle during this frame (the frame clears it first).
    std::int32_t ballHeld = 0;
    // Start velocity of a capsule released by the next destroyed brick.
    std::int32_t capsuleLaunchDx = 0;
    std::int32_t capsuleLaunchDy = 0;
    // 1 when an explosion was queued since the frame's explosion step last sounded one.
    std::int32_t explosionSoundPending = 0;
    // Clock time of the last palette rotation.
    std::uint32_t paletteCycleTime = 0;
};

extern FrameState frameState;

// Nothing handed on: no click, no held ball, no capsule velocity, no explosion to sound and the
// palette due to turn. Where the tests start the frame from.
void resetFrameState();

namespace game {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
// The level flow's part: fades, releases the screen's assets and empties the game's lists.
void leave(int full);
} // namespace game
