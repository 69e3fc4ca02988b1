#include "game/board_editor.h"

namespace boardEditor {
void enter() {}
void paint() {}
void frame() {}
void onKey(int) {}
void leave(int) {}
} // namespace boardEditor
