/*
 * Handles bricks hit by a ball or caught in blasts: each kind's reaction, their flash and
 * explosion animations, and board-wide changes such as weakening, spreading and dropping bricks.
 * hitBrick reacts and redraws; explosive bricks are queued rather than cleared.
 * processPendingExplosions turns queued cells into explosion animations, and updateBrickAnimations
 * steps those. An explosion empties its cell partway through and queues its neighbours, so a chain
 * spreads one step at a time. board.bricksLeft follows the grid: a cell leaves the count when it
 * stops being counted (isCounted), and it joins the count when it becomes counted.
 */
#include "game/bricks.h"

#include "audio/sound.h"
#include "game/balls.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/object_list.h"
#include "services/random.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/present.h"

namespace {

// Tags in BrickAnim::kind that updateBrickAnimations dispatches on.
constexpr int EXPLOSION_ANIM = 1;
constexpr int FLASH_ANIM = 2;
// An animation's steps: one per sprite, then the one that redraws the cell.
constexpr int SURVIVING_FLASH_FRAMES = 2; // its one sprite
// A flash that destroys its brick steps through each of its sprites, then one more step redraws
// the cell and ends the flash.
constexpr int DESTROYED_FLASH_FRAMES = DESTROYED_FLASH_SPRITES + 1;
constexpr int EXPLOSION_FRAMES = EXPLOSION_SPRITES + 1;
// The explosion clears its cell, and passes itself on, when this many frames are left.
constexpr int EXPLOSION_SPREAD_FRAMES = 5;
// Score added for each explosion that starts, and again for each explosive brick that
// detonateExplosiveBricks hits.
constexpr int EXPLOSION_POINTS = 4;

// A reference, so assigning through it changes the grid itself.
std::int8_t& cell(int column, int row) {
    return board.brickGrid[column + GRID_COLUMNS * row];
}

int cellLeft(int column) {
    return GRID_LEFT + CELL_WIDTH * column;
}

int cellTop(int row) {
    return GRID_TOP + CELL_HEIGHT * row;
}

RECT cellRect(int column, int row) {
    return RECT{cellLeft(column), cellTop(row), cellLeft(column) + CELL_WIDTH,
                cellTop(row) + CELL_HEIGHT};
}

// The bricks still to destroy are every cell but the empty ones and the indestructible walls.
bool isCounted(int kind) {
    return kind != BRICK_EMPTY && kind != BRICK_INDESTRUCTIBLE;
}

// Entries start active; processPendingExplosions starts an explosion only for an active entry.
void appendCell(ObjectList<CellEntry>& list, int column, int row) {
    list.add();
    list.current->active = 1;
    list.current->column = column;
    list.current->row = row;
}

// An invisible brick shatters like glass when its first hit reveals it.
void shatterGlass(int column, int row) {
    const int count = inCompatibleMode() ? 4 : 8;
    for (int i = 0; i < count; ++i) {
        const int dy = 2 - randomBelow(5);
        const int dx = 2 - randomBelow(5);
        const int y = cellTop(row) + randomBelow(CELL_HEIGHT);
        const int x = cellLeft(column) + randomBelow(CELL_WIDTH);
        spawnSpark(x, y, dx, dy, GLASS_SPARK_COLOUR, 1);
    }
}

// A hit the brick survives: it flashes and becomes `after`, or in through mode is cleared.
// Each kind's reaction says what that does to the count of bricks to destroy.
void surviveHit(int column, int row, int after) {
    startBrickFlash(column, row, 1);
    cell(column, row) = static_cast<std::int8_t>(effects.throughOn ? BRICK_EMPTY : after);
}

// Returns 1 in every case except an indestructible brick hit outside through mode, which is the
// case that gives no score in probeBrick.
int react(int column, int row, int pan) {
    const int kind = cell(column, row);
    switch (kind) {
    case BRICK_EMPTY:
        return 1;
    case BRICK_INDESTRUCTIBLE:
        surviveHit(column, row, BRICK_INDESTRUCTIBLE);
        restartSound(SOUND_AO_LASER, pan);
        return effects.throughOn ? 1 : 0;
    case BRICK_THREE_HITS:
    case BRICK_TWO_HITS:
        // Becomes the next kind number up. The count does not change unless through mode empties
        // the cell.
        surviveHit(column, row, kind + 1);
        if (effects.throughOn) {
            --board.bricksLeft;
        }
        restartSound(SOUND_EFFECT, pan);
        return 1;
    case BRICK_INVISIBLE:
        // A revealed brick is still counted, so only the through-mode clearing lowers the count.
        surviveHit(column, row, BRICK_REVEALED);
        if (effects.throughOn) {
            --board.bricksLeft;
        }
        restartSound(SOUND_GLASS, pan);
        shatterGlass(column, row);
        return 1;
    case BRICK_EXPLOSIVE:
        // The explosion starts later in this frame; the brick stays until then.
        frameState.explosionSoundPending = 1;
        // The cell stays explosive, and so counted, until explosionStep empties it.
        appendCell(explosionQueue, column, row);
        return 1;
    case BRICK_HARDENING:
        // Cleared or hardened into a wall, it is no longer a brick to destroy.
        surviveHit(column, row, BRICK_INDESTRUCTIBLE);
        --board.bricksLeft;
        restartSound(SOUND_EFFECT, pan);
        return 1;
    // Kinds below BRICK_RED or above LAST_BRICK_KIND fall through to the plain-value case.
    default:
        break;
    }
    if (kind >= BRICK_RED && kind <= LAST_BRICK_KIND) {
        startBrickFlash(column, row, 0);
        cell(column, row) = BRICK_EMPTY;
        --board.bricksLeft;
        restartSound(SOUND_WOWPULSE, pan);
        return 1;
    }
    // See NOT-BUGS.md, "A cell that holds no brick".
    // A value that is no brick at all (only a hand-made or damaged board file holds one) is
    // cleared without a trace. It was counted among the bricks to destroy when the board began,
    // so it leaves the count as it leaves the grid; otherwise the emptied board would never end.
    cell(column, row) = BRICK_EMPTY;
    --board.bricksLeft;
    return 1;
}

// Queues up to eight cells around the given one. Rows are bounded here and columns in the lambda;
// queueExplosion drops empty cells.
void queueNeighbours(int column, int row) {
    auto queueIfOnGrid = [](int c, int r) {
        if (c >= 0 && c < GRID_COLUMNS) {
            queueExplosion(c, r);
        }
    };
    if (row >= 1) {
        queueIfOnGrid(column, row - 1);
        queueIfOnGrid(column - 1, row - 1);
        queueIfOnGrid(column + 1, row - 1);
    }
    if (row <= GRID_ROWS - 2) {
        queueIfOnGrid(column, row + 1);
        queueIfOnGrid(column - 1, row + 1);
        queueIfOnGrid(column + 1, row + 1);
    }
    queueIfOnGrid(column - 1, row);
    queueIfOnGrid(column + 1, row);
}

// Explosions keep pixel positions in x and y, and the cell is derived from them by division.
// frameDelay 0 means the 1 that delayCounter reaches always passes, so the animation steps every
// frame.
void explosionStep(BrickAnim& anim) {
    ++anim.delayCounter;
    if (anim.delayCounter < anim.frameDelay) {
        return;
    }
    --anim.framesLeft;
    const int column = (anim.x - GRID_LEFT) / CELL_WIDTH;
    const int row = (anim.y - GRID_TOP) / CELL_HEIGHT;
    // The neighbours are queued only if the cell is still explosive at that moment, and the cell
    // leaves the count only if it was counted.
    if (anim.framesLeft == EXPLOSION_SPREAD_FRAMES) {
        if (cell(column, row) == BRICK_EXPLOSIVE) {
            queueNeighbours(column, row);
        }
        if (isCounted(cell(column, row))) {
            --board.bricksLeft;
        }
        cell(column, row) = BRICK_EMPTY;
    }
    if (anim.framesLeft > 0) {
        // Explosion sprites go to the tracking target; compatible mode uses the tracked draw.
        setDrawTarget(trackTarget);
        if (inCompatibleMode()) {
            drawSpriteOpaqueTracked(anim.sprite, anim.x, anim.y);
        } else {
            drawSpriteOpaque(anim.sprite, anim.x, anim.y);
        }
        ++anim.sprite;
        anim.delayCounter = 0;
        return;
    }
    // On the last step the picture is copied back into the background for the cell and the cell
    // stops being marked as exploding, so a later queue entry for it can start a new explosion.
    RECT rect = cellRect(column, row);
    if (display.backgroundSurface != nullptr) {
        display.backgroundSurface->BltFast(rect.left, rect.top, display.pictureSurface, &rect,
                                           DDBLTFAST_WAIT);
    }
    eraseRect(rect);
    board.cellExploding[column + GRID_COLUMNS * row] = 0;
    brickAnimList.removeCurrent();
}

// Flashes keep the column and row in x and y. The cell is redrawn from the grid each step, so
// after surviveHit it shows the new kind under the sprite.
void flashStep(BrickAnim& anim) {
    ++anim.delayCounter;
    if (anim.delayCounter < anim.frameDelay) {
        return;
    }
    --anim.framesLeft;
    // A surviving flash, for example, starts with 2 steps left: its first step leaves 1, so it
    // draws the sprite. Its second step leaves 0, so it redraws the bare cell and ends.
    const int column = anim.x;
    const int row = anim.y;
    setDrawTarget(display.backgroundSurface);
    drawBrickCell(column, row, 0);
    if (anim.framesLeft > 0) {
        drawSprite(anim.sprite, cellLeft(column), cellTop(row));
        ++anim.sprite;
        anim.delayCounter = 0;
    } else {
        brickAnimList.removeCurrent();
    }
    eraseRect(cellRect(column, row));
}

} // namespace

// The cell is redrawn after the reaction so the background shows its new kind, or the picture
// where it was emptied.
int hitBrick(int column, int row) {
    const int pan = panForX(cellLeft(column));
    const int result = react(column, row, pan);
    setDrawTarget(display.backgroundSurface);
    drawBrickCell(column, row, 0);
    return result;
}

void startBrickFlash(int column, int row, int survives) {
    brickAnimList.add();
    BrickAnim& anim = *brickAnimList.current;
    anim.kind = FLASH_ANIM;
    anim.x = column;
    anim.y = row;
    anim.frameDelay = 2;
    // delayCounter starts equal to frameDelay, so the first step comes on the next update, and
    // later steps come every second update.
    anim.delayCounter = 2;
    if (survives == 1) {
        anim.framesLeft = SURVIVING_FLASH_FRAMES;
        anim.sprite = SURVIVING_FLASH_SPRITE;
        return;
    }
    anim.framesLeft = DESTROYED_FLASH_FRAMES;
    anim.sprite = DESTROYED_FLASH_SPRITE;
    // Only a destroyed brick may drop a capsule, which is launched with the velocity the ball
    // stored in frameState before its probes.
    trySpawnCapsule(column, row, frameState.capsuleLaunchDx, frameState.capsuleLaunchDy);
}

// Empty cells are never queued, so a blast stops at gaps in the board.
void queueExplosion(int column, int row) {
    if (cell(column, row) == BRICK_EMPTY) {
        return;
    }
    frameState.explosionSoundPending = 1;
    appendCell(explosionQueue, column, row);
}

void startBrickExplosion(int column, int row) {
    brickAnimList.add();
    BrickAnim& anim = *brickAnimList.current;
    anim.kind = EXPLOSION_ANIM;
    anim.sprite = FIRST_EXPLOSION_SPRITE;
    anim.x = cellLeft(column);
    anim.y = cellTop(row);
    anim.framesLeft = EXPLOSION_FRAMES;
    anim.frameDelay = 0;
    anim.delayCounter = 0;
    board.cellExploding[column + GRID_COLUMNS * row] = 1;
}

void processPendingExplosions() {
    if (explosionQueue.first() == 1) {
        do {
            // The entry is copied first, because removeCurrent discards it.
            const CellEntry entry = *explosionQueue.current;
            if (entry.active == 1 &&
                board.cellExploding[entry.column + GRID_COLUMNS * entry.row] == 0) {
                startBrickExplosion(entry.column, entry.row);
                session.score += EXPLOSION_POINTS;
                const int dx = randomBelow(5) - 2;
                // The capsule is thrown upward with a random sideways drift.
                trySpawnCapsule(entry.column, entry.row, dx, -2);
            }
            // The entry after a removed one waits for the next frame's pass.
            explosionQueue.removeCurrent();
        } while (explosionQueue.next() == 1);
    }
    if (frameState.explosionSoundPending == 1) {
        // One of the three explosion sounds, never panned.
        const int slot = SOUND_TANK + randomBelow(3);
        restartSound(slot, 0);
        frameState.explosionSoundPending = 0;
    }
}

void updateBrickAnimations() {
    if (brickAnimList.first() == 0) {
        return;
    }
    do {
        BrickAnim& anim = *brickAnimList.current;
        if (anim.kind == EXPLOSION_ANIM) {
            explosionStep(anim);
        } else if (anim.kind == FLASH_ANIM) {
            flashStep(anim);
        }
    } while (brickAnimList.next() == 1);
}

// Indestructible walls and empty cells are left out; every other value counts, including hidden,
// explosive and non-brick values.
int countBricks() {
    int count = 0;
    for (const std::int8_t kind : board.brickGrid) {
        if (isCounted(kind)) {
            ++count;
        }
    }
    return count;
}

void weakenAllBricks() {
    // Disarms the pending brick drop before changing the grid.
    effects.dropBricksArmed = 0;
    setDrawTarget(display.backgroundSurface);
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            std::int8_t& kind = cell(column, row);
            if (kind == BRICK_INDESTRUCTIBLE || kind == BRICK_HARDENING) {
                // An indestructible wall turned into a weakened brick becomes a brick to destroy,
                // so it joins the count. A hardening brick was already counted.
                if (kind == BRICK_INDESTRUCTIBLE) {
                    ++board.bricksLeft;
                }
                kind = BRICK_WEAKENED;
                drawBrickCell(column, row, 0);
            }
            if (kind == BRICK_INVISIBLE) {
                kind = BRICK_REVEALED;
                drawBrickCell(column, row, 0);
            }
            if (kind == BRICK_THREE_HITS || kind == BRICK_TWO_HITS) {
                kind = BRICK_LAST_HIT;
                drawBrickCell(column, row, 0);
            }
        }
    }
}

// hitBrick on an explosive brick queues it and returns 1. The explosion scores again when it
// starts, unless the cell is already exploding.
void detonateExplosiveBricks() {
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            if (cell(column, row) == BRICK_EXPLOSIVE && hitBrick(column, row) == 1) {
                session.score += EXPLOSION_POINTS;
            }
        }
    }
}

// The explosive cells are gathered first so that cells made explosive in this call do not spread
// further until the next call.
void spreadExplosiveBricks() {
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            if (cell(column, row) == BRICK_EXPLOSIVE) {
                appendCell(spreadList, column, row);
            }
        }
    }
    setDrawTarget(display.backgroundSurface);
    auto makeExplosive = [](int column, int row) {
        std::int8_t& kind = cell(column, row);
        if (kind == BRICK_EXPLOSIVE) {
            return;
        }
        // Empty cells and walls also become explosive, and they join the count because they were
        // not counted before.
        if (!isCounted(kind)) {
            ++board.bricksLeft;
        }
        kind = BRICK_EXPLOSIVE;
        drawBrickCell(column, row, 0);
    };
    if (spreadList.first() == 1) {
        do {
            const int column = spreadList.current->column;
            const int row = spreadList.current->row;
            if (column > 0) {
                makeExplosive(column - 1, row);
            }
            if (column < GRID_COLUMNS - 1) {
                makeExplosive(column + 1, row);
            }
            if (row > 0) {
                makeExplosive(column, row - 1);
            }
            if (row < GRID_ROWS - 1) {
                makeExplosive(column, row + 1);
            }
        } while (spreadList.next() == 1);
    }
    // Emptied so the next call gathers afresh.
    spreadList.clear();
}

void dropBricks() {
    restartSound(SOUND_ORCHBLAS, 0);
    bool moved = false;
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        // Scanning upward lets a whole stack above a gap sink by one row.
        for (int row = GRID_ROWS - 2; row >= 0; --row) {
            if (cell(column, row) != BRICK_EMPTY && cell(column, row + 1) == BRICK_EMPTY) {
                cell(column, row + 1) = cell(column, row);
                cell(column, row) = BRICK_EMPTY;
                moved = true;
            }
        }
    }
    // The grid is repainted only when at least one brick fell.
    if (!moved) {
        return;
    }
    RECT grid{GRID_LEFT, GRID_TOP, GRID_LEFT + CELL_WIDTH * GRID_COLUMNS,
              GRID_TOP + CELL_HEIGHT * GRID_ROWS};
    if (display.backgroundSurface != nullptr) {
        // The whole grid area is restored from the picture, then the filled cells are drawn
        // without tracking, and the area is marked dirty once.
        display.backgroundSurface->Blt(&grid, display.pictureSurface, &grid, DDBLT_WAIT, nullptr);
    }
    setDrawTarget(display.backgroundSurface);
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            if (cell(column, row) != BRICK_EMPTY) {
                drawBrickCell(column, row, 1);
            }
        }
    }
    markDirtyBoth(grid.left, grid.top, grid.right, grid.bottom);
}
