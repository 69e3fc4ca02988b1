// Sparks (coloured particles that fly, fall and fade through a run of seven palette
// colours), fireball blasts, and the lightning that strikes a board's last brick.
#pragma once

#include "data/data_layout.h"
#include "platform/win/win.h"

#include <cstdint>

constexpr int BOLT_SPRITE_BANK = 2;
constexpr int BOLT_SPRITE = 1;

// Clock value (timeGetTime) at which the lightning strikes; 0 while it is not armed.
extern std::int32_t lightningTime;
// Frames the bolt is still drawn, where, and which part of its sprite.
extern std::int32_t boltFrames;
extern std::int32_t boltX;
extern std::int32_t boltY;
extern RECT boltSource;

void spawnSpark(int x, int y, int dx, int dy, int colour, int gravity);
void updateSparks();
void drawSparks();
void startBlast(int x, int y);
void updateBlasts();
void updateLightning();
// Where the bolt whose lower end touches (cx, cy) is drawn, and which part of its sprite
// stays on the screen.
void placeBolt(int cx, int cy);
void drawBolt();
