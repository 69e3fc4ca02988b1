#include "game/capsules.h"

std::int32_t capsuleCount = 0;
std::int32_t gunsOn = 0;
std::int32_t catchOn = 0;
std::int32_t throughOn = 0;
std::int32_t dropBricksArmed = 0;
std::int32_t slowDownPending = 0;
std::int32_t speedUpPending = 0;
std::int32_t altBallPending = 0;
std::int32_t splitPending = 0;
std::int32_t fireballPending = 0;

void trySpawnCapsule(int, int, int, int) {}
void updateCapsules() {}
void drawCapsules() {}
void removeCapsule() {}
void applyCapsule() {}
void releaseHeldBalls() {}
void splitBalls() {}
void makeFireballs() {}
void slowDownBalls() {}
void speedUpBalls() {}
