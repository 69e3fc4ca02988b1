// Level flow: setting a level up, ending it when the board is cleared or a life is lost (with
// the grey fade), game over, leaving the game screen; and the score panel with its life icons.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

// Score value that makes the panel redraw itself.
constexpr std::int32_t SCORE_REDRAW = 999999999;

void updateScorePanel();
void drawScorePanel();
void advanceLevel();
void loseLife();
void gameOver();
void startLevel();
// What a level starts without: no capsule's effect in force or pending, no lightning armed or
// striking (its hum stopped), the paddle's arc to be drawn afresh. startLevel's own step, and
// the one place the tests reset the same state.
void clearLevelEffects();
void checkLevelOver();
void clearGameLists();
