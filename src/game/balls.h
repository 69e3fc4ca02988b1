// Balls: created resting on the paddle, launched at an angle set by where they lie on it,
// moved in whole pixels per frame, bounced off the walls, the ceiling, the paddle and the
// bricks they probe, sped up with play and lost at the bottom.
#pragma once

#include "data/data_layout.h"
#include "game/object_list.h"

#include <cstdint>

// The line below which a ball is lost (the walls are the game screen's).
constexpr int BOTTOM_EDGE = 479;

constexpr int BALL_SPEED_START = 5;
constexpr int BALL_SPEED_MAX = 9;
// The horizontal part of a launch is this much stronger than the angle alone gives: 1.2, in
// tenths.
constexpr int HORIZONTAL_BOOST_TENTHS = 12;

void newBall();
void updateBalls();
// Launch angle and velocity of the current ball from its place on the paddle.
void bounceOffPaddle();
int probeBrick(int px, int py);
void removeBall();
// dx = trunc(cos(angle) x speed x 1.2), dy = trunc(-(sin(angle) x speed)), with cos and sin
// the tables' 1024ths.
void setBallVelocity(Ball& ball);
// The launch angle for a ball centred `offset` pixels from the paddle's left end, by the
// fraction of the paddle's `width` that is.
int launchAngle(int offset, int width);
