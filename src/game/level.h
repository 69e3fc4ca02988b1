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
void checkLevelOver();
void clearGameLists();
