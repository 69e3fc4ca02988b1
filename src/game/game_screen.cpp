#include "game/game_screen.h"

namespace game {
void enter() {}
void paint() {}
void frame() {}
void onKey(int) {}
void leave(int) {}
} // namespace game
