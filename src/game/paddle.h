// The paddle: follows the mouse along its line near the bottom of the screen, holds the
// cursor inside its range, and is drawn in four animation frames, five widths and with its
// held-ball, electric-arc and gun variants.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

constexpr int PADDLE_Y = 450;

extern std::int32_t paddleX;
extern std::int32_t paddleY;
extern std::int32_t paddleWidth;
extern std::int32_t paddleSprite;
// Where the paddle stood when the last frame was drawn: balls and capsules collide with this,
// its top PADDLE_BAND lines.
extern std::int32_t paddleHitX;
extern std::int32_t paddleHitY;
constexpr int PADDLE_BAND = 7;

void updatePaddle();
void drawPaddle();
