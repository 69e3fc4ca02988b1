// The intro screen: the hardware report, the credits, the scroller and the palette bars.
#pragma once

namespace intro {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace intro
