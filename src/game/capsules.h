// Power-up capsules: released by destroyed and exploding bricks, they fall toward the paddle
// and, when caught, give 100 points and one of eighteen effects on the paddle, the balls or
// the whole board. At most one capsule is in flight at a time.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

enum CapsuleKind {
    CAPSULE_EXTRA_LIFE = 0,
    CAPSULE_NEXT_BOARD = 1,
    CAPSULE_WEAKEN = 2,
    CAPSULE_SLOW = 3,
    CAPSULE_SPREAD = 4,
    CAPSULE_THROUGH = 5,
    CAPSULE_DETONATE = 6,
    CAPSULE_FIREBALL = 7,
    CAPSULE_GUNS = 8,
    CAPSULE_CATCH = 9,
    CAPSULE_EXPAND = 10,
    CAPSULE_SHRINK = 11,
    CAPSULE_SPLIT = 12,
    CAPSULE_DEATH = 13,
    CAPSULE_UNUSED = 14, // never released; would act as a fast capsule
    CAPSULE_FAST = 15,
    CAPSULE_TINY = 16,
    CAPSULE_DROP = 17,
    CAPSULE_ALT_BALL = 18,
};

void trySpawnCapsule(int column, int row, int dx, int dy);
void updateCapsules();
void drawCapsules();
void removeCapsule();
void applyCapsule();
void releaseHeldBalls();
void splitBalls();
void makeFireballs();
void slowDownBalls();
void speedUpBalls();
