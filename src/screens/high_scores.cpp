#include "screens/high_scores.h"

namespace highScores {
void enter() {}
void paint() {}
void frame() {}
void onKey(int) {}
void leave(int) {}
} // namespace highScores

void initHighScores() {}
void readHighScores() {}
