// The game screen: where the game is played.
#pragma once

namespace game {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace game
