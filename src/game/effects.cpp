#include "game/effects.h"

std::int32_t lightningTime = 0;
std::int32_t boltFrames = 0;
std::int32_t boltX = 0;
std::int32_t boltY = 0;
RECT boltSource = {0, 0, 0, 0};

void spawnSpark(int, int, int, int, int, int) {}
void updateSparks() {}
void drawSparks() {}
void startBlast(int, int) {}
void updateBlasts() {}
void updateLightning() {}
void drawBolt() {}
