#include "screens/main_menu.h"

namespace mainMenu {
void enter() {}
void paint() {}
void frame() {}
void onKey(int) {}
void leave(int) {}
} // namespace mainMenu
