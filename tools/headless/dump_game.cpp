// The dump's fields: score, lives, boardIndex, bricksLeft, paused, paddle, balls, capsules,
// bullets, sparks, blasts, flags, grid.
#include "runner.h"

void dumpGame(std::string&) {}
