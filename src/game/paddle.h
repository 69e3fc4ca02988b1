// The paddle: follows the mouse along its line near the bottom of the screen, holds the
// cursor inside its range, and is drawn in four animation frames, five widths and with its
// held-ball, electric-arc and gun variants.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

constexpr int PADDLE_Y = 450;
constexpr int PADDLE_BAND = 7;

// What moves on the play field in a level: the paddle, and how many balls, capsules and bullets
// are in flight (the objects themselves are in the lists of game/object_list.h).
struct PlayObjects {
    std::int32_t paddleX = 0;
    std::int32_t paddleY = PADDLE_Y;
    std::int32_t paddleWidth = 0;
    std::int32_t paddleSprite = PADDLE_SPRITE;
    // Where the paddle stood when the last frame was drawn: balls and capsules collide with
    // this, its top PADDLE_BAND lines.
    std::int32_t paddleHitX = 0;
    std::int32_t paddleHitY = 0;
    // Balls in play.
    std::int32_t ballCount = 0;
    // Capsules in flight: 0 or 1.
    std::int32_t capsuleCount = 0;
    // Bullets in flight.
    std::int32_t bulletCount = 0;
};

extern PlayObjects objects;

// The objects as a level starts them: nothing in flight, and the paddle on its line with its
// own sprite and width, centred on the mouse by the width the last level left it, not yet drawn
// anywhere a ball or capsule could meet it. startLevel's own step.
void resetObjects();

void updatePaddle();
void drawPaddle();
