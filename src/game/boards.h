// The boards: the set of 50 read from the board file, the board in play and the drawing of its
// cells. The board file's layout, the grid's place on the screen, the brick kinds and the
// sprites that show them are in data/data_layout.h, which the data generator paints by.
#pragma once

#include "data/data_layout.h"

#include <cstdint>

// The sprite bank ("mball2.sbk") that holds the bricks, balls, paddles and capsules.
constexpr int BRICK_SPRITE_BANK = 0;

// Board b holds bytes 400 b .. 400 b + 399; a cell is column + 20 row, top row first.
extern std::int8_t boardSet[BOARD_SET_BYTES];

// The board in play (or in the editor) and how its level stands: a new level loads its grid
// and counts its bricks, and ends when the flags say so.
struct Board {
    // Which of the set's boards is in the grid.
    int boardIndex = 0;
    // Cells ordered like a board of the set.
    std::int8_t brickGrid[BOARD_BYTES] = {};
    // 1 while an explosion runs on the cell; cells ordered like brickGrid.
    std::uint8_t cellExploding[BOARD_BYTES] = {};
    // Bricks still to destroy; the board is done when it reaches 0.
    std::int32_t bricksLeft = 0;
    // 1 from the moment the level must end until the next startLevel.
    std::int32_t levelOver = 0;
    // 1 when the level ends because its board was finished.
    std::int32_t levelCompleted = 0;
};

extern Board board;

// Board 0 with every cell empty, nothing exploding, no brick left and the level running: the
// state every test of the play field starts from (the game itself loads a board instead).
void resetBoardState();

void loadBoardSet(const char* fileName);
// Writes the whole set to the file the name leads to (see saveFile); true when written, false
// with the old file as it was.
bool saveBoardSet(const char* fileName);
void loadBoard(int index);
void storeBoard(int index);
void resetBoard();
void drawBrickCell(int column, int row, int untracked);
void drawBrickGrid(int untracked);

// Size of sprite `index` of the brick bank; 0 for a sprite the bank does not hold.
int spriteWidth(int index);
int spriteHeight(int index);
