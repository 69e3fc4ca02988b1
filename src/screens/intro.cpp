#include "screens/intro.h"

namespace intro {
void enter() {}
void paint() {}
void frame() {}
void onKey(int) {}
void leave(int) {}
} // namespace intro
