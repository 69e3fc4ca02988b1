// What a strike does to a brick: the reaction of each kind, the hit flash and explosion
// animations, explosive chains, the count of bricks still to destroy, and the operations that
// change the whole board at once.
#pragma once

#include "game/boards.h"

#include <cstdint>

// 1 when the strike counts for points, 0 when an indestructible brick survived it.
int hitBrick(int column, int row);
void queueExplosion(int column, int row);
void startBrickExplosion(int column, int row);
void startBrickFlash(int column, int row, int survives);
void processPendingExplosions();
void updateBrickAnimations();
int countBricks();
void weakenAllBricks();
void detonateExplosiveBricks();
void spreadExplosiveBricks();
void dropBricks();
