// The high-score screen and its table file.
#pragma once

namespace highScores {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace highScores

void initHighScores();
void readHighScores();
