#include "game/boards.h"

#include "game/bricks.h"
#include "platform/files/files.h"
#include "services/screen_change.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdio>
#include <cstring>

std::int8_t boardSet[BOARD_SET_BYTES];
Board board;

void resetBoardState() {
    board = Board{};
}

void loadBoardSet(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return;
    }
    // A short file replaces only its own length; the rest of the set stays as it was.
    std::fread(boardSet, 1, BOARD_SET_BYTES, file);
    std::fclose(file);
}

bool saveBoardSet(const char* fileName) {
    // A full disk or a crash mid-write never leaves half a board set behind, and a board file
    // that is a link to a shared set saves into that set.
    return saveFile(fileName, boardSet, BOARD_SET_BYTES);
}

void loadBoard(int index) {
    std::memcpy(board.brickGrid, boardSet + BOARD_BYTES * index, BOARD_BYTES);
}

void storeBoard(int index) {
    std::memcpy(boardSet + BOARD_BYTES * index, board.brickGrid, BOARD_BYTES);
}

void resetBoard() {
    std::memset(board.cellExploding, 0, sizeof(board.cellExploding));
    loadBoard(board.boardIndex);
}

void drawBrickCell(int column, int row, int untracked) {
    const int left = GRID_LEFT + CELL_WIDTH * column;
    const int top = GRID_TOP + CELL_HEIGHT * row;
    const int kind = board.brickGrid[column + GRID_COLUMNS * row];
    // Empty cells, and invisible bricks during play, show the play-field picture.
    if (kind == BRICK_EMPTY || (kind == BRICK_INVISIBLE && currentScreen == SCREEN_GAME)) {
        RECT cell{left, top, left + CELL_WIDTH, top + CELL_HEIGHT};
        if (drawTarget != nullptr) {
            drawTarget->BltFast(left, top, display.pictureSurface, &cell, DDBLTFAST_WAIT);
        }
    } else if (kind >= BRICK_RED && kind <= LAST_BRICK_KIND) {
        drawSpriteOpaque(brickSprite(kind), left, top);
    }
    if (untracked == 0) {
        markDirtyBoth(left, top, left + CELL_WIDTH, top + CELL_HEIGHT);
    }
}

void drawBrickGrid(int untracked) {
    setDrawTarget(display.backgroundSurface);
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            drawBrickCell(column, row, untracked);
        }
    }
}

namespace {
const Sprite* brickBankSprite(int index) {
    if (index < 0 || index >= MAX_SPRITE_SLOTS) {
        return nullptr;
    }
    return spriteBanks[BRICK_SPRITE_BANK].sprites[index];
}
} // namespace

int spriteWidth(int index) {
    const Sprite* sprite = brickBankSprite(index);
    return sprite != nullptr ? sprite->width : 0;
}

int spriteHeight(int index) {
    const Sprite* sprite = brickBankSprite(index);
    return sprite != nullptr ? sprite->height : 0;
}
