// The main menu: the picture, the dot banner, the texts and both palette rotations.
#pragma once

namespace mainMenu {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace mainMenu
