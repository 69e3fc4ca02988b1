#include "game/guns.h"

#include "audio/sound.h"
#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "services/random.h"

namespace {

void addBullet(int x, int y) {
    bulletList.add();
    Bullet& bullet = *bulletList.current;
    bullet.x = x;
    bullet.y = y;
    bullet.previousX = x;
    bullet.previousY = y;
}

} // namespace

void fireGuns() {
    const int w = spriteWidth(BULLET_SPRITE);
    const int h = spriteHeight(BULLET_SPRITE);
    // The guns are not quite symmetric: the left one sits 0.425 of the width from the centre,
    // the right one 0.43 (each truncated, taken in whole thousandths so every machine truncates
    // the same product).
    const int leftX = objects.paddleX - objects.paddleWidth * 425 / 1000 - w / 2;
    const int rightX = objects.paddleX + objects.paddleWidth * 430 / 1000 - w / 2;
    const int y = objects.paddleY - h / 2;
    addBullet(leftX, y);
    addBullet(rightX, y);
    objects.bulletCount += 2;
    restartSound(SOUND_GUNFIRE, panForX(rightX));
}

void updateBullets() {
    if (bulletList.first() == 0) {
        return;
    }
    const int w = spriteWidth(BULLET_SPRITE);
    do {
        Bullet& bullet = *bulletList.current;
        bullet.previousX = bullet.x;
        bullet.previousY = bullet.y;
        bullet.y -= 8;
        frameState.capsuleLaunchDx = 1 - randomBelow(3);
        frameState.capsuleLaunchDy = -2;
        const int column = (bullet.x + w / 2 - GRID_LEFT) / CELL_WIDTH;
        const int row = (bullet.y - GRID_TOP) / CELL_HEIGHT;
        if (bullet.y < 0) {
            removeBullet();
            continue;
        }
        // The paddle keeps its guns over the grid, so the column is always one of the 20; the
        // test only keeps a stray bullet from reading outside the board.
        if (row >= 0 && row < GRID_ROWS && column >= 0 && column < GRID_COLUMNS &&
            board.brickGrid[column + GRID_COLUMNS * row] != BRICK_EMPTY) {
            if (effects.throughOn == 0) {
                removeBullet();
            }
            if (hitBrick(column, row) == 1) {
                session.score += 4;
            }
        }
    } while (bulletList.next() == 1);
}

void removeBullet() {
    bulletList.removeCurrent();
    --objects.bulletCount;
}
