// The game screen: where the game is played. Its frame runs every game rule in a fixed order
// of steps; P pauses, and a few keys change songs, swap the stereo sides and help testing.
#pragma once

#include <cstdint>

constexpr int START_LIVES = 3;
// The play field's side walls: the first column right of the left wall and the last column
// left of the right wall. Balls and capsules bounce off both.
constexpr int LEFT_WALL = 20;
constexpr int RIGHT_WALL = 619;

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
