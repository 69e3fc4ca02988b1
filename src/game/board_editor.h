// The board editor.
#pragma once

namespace boardEditor {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace boardEditor
