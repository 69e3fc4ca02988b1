#include "game/boards.h"

void loadBoardSet(const char*) {}
