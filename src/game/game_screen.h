// The game screen: where the game is played. Its frame runs every game rule in a fixed order
// of steps; P pauses, and a few keys change songs, swap the stereo sides and help testing.
#pragma once

// The play field's walls are in data/data_layout.h, which the play field picture is painted by.
#include "data/data_layout.h"

#include <cstdint>

constexpr int START_LIVES = 3;

extern std::int32_t score;
extern std::int32_t lives;
extern std::int32_t paused;
// Clock time of the last palette rotation.
extern std::uint32_t paletteCycleTime;

namespace game {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
// The level flow's part: fades, releases the screen's assets and empties the game's lists.
void leave(int full);
} // namespace game
