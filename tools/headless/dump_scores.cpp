// The dump's fields: highScores.
#include "runner.h"

void dumpHighScores(std::string&) {}
