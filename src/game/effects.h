// Sparks (coloured particles that fly, fall and fade through a run of seven palette
// colours), fireball blasts, and the lightning that strikes a board's last brick.
#pragma once

#include "data/data_layout.h"
#include "platform/win/win.h"

#include <cstdint>

constexpr int BOLT_SPRITE_BANK = 2;
constexpr int BOLT_SPRITE = 1;

// What runs on the play field until its level ends: the caught capsules' effects, the ball
// effects waiting for their step of the frame, the lightning and its bolt, the paddle's arc.
struct Effects {
    // Effects of caught capsules.
    std::int32_t gunsOn = 0;
    std::int32_t catchOn = 0;
    std::int32_t throughOn = 0;
    std::int32_t dropBricksArmed = 0;
    // Ball effects waiting for their fixed step of the game frame, which clears each after use.
    std::int32_t slowDownPending = 0;
    std::int32_t speedUpPending = 0;
    std::int32_t altBallPending = 0;
    std::int32_t splitPending = 0;
    std::int32_t fireballPending = 0;
    // Clock value (timeGetTime) at which the lightning strikes; 0 while it is not armed.
    std::int32_t lightningTime = 0;
    // Frames the bolt is still drawn, where, and which part of its sprite.
    std::int32_t boltFrames = 0;
    std::int32_t boltX = 0;
    std::int32_t boltY = 0;
    RECT boltSource = {0, 0, 0, 0};
    // The electric arc over a ball held on the paddle: its sprite, when it next changes, and the
    // paddle width it was chosen for.
    std::int32_t electricSprite = 0;
    std::uint32_t electricNextTime = 0;
    std::int32_t electricWidth = 0;
};

extern Effects effects;

// What a level starts without: no capsule's effect in force or pending, no lightning armed or
// striking (its hum stopped), the paddle's arc to be drawn afresh. startLevel's own step, and
// the one place the tests reset the same state. The bolt's place and part are left: a strike
// sets them before a frame draws it.
void clearLevelEffects();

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
