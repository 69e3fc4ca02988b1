/*
 * Runs the power-up capsules: a struck brick may release one, updateCapsules moves it, bounces it
 * off the walls and either loses it at the bottom or hands it to applyCapsule when the paddle
 * touches it, and drawCapsules paints it. applyCapsule acts at once on lives, the board and the
 * paddle, but only raises pending flags in the shared effects state for split, slow, fast,
 * fireball and alternate ball, whose work is done by splitBalls, slowDownBalls, speedUpBalls and
 * makeFireballs. objects.capsuleCount is kept in step with capsuleList by trySpawnCapsule and
 * removeCapsule, and it is what limits the board to one capsule in flight.
 */
#include "game/capsules.h"

#include "audio/sound.h"
#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/level.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "services/random.h"
#include "services/rects.h"
#include "video/display.h"
#include "video/present.h"

namespace {

// A capsule is lost one line above the line that loses a ball.
constexpr int CAPSULE_BOTTOM_EDGE = BOTTOM_EDGE - 1;

// The kind of a new capsule: one draw among 19, where the two best kinds mostly turn into
// death and the unused kind 14 gives a second chance of expanding.
int drawCapsuleKind() {
    // The rare kinds are drawn twice: a first draw of extra life or next board keeps its kind only
    // when a second draw among 5 gives 1, and turns into death otherwise.
    const int c = randomBelow(CAPSULE_KIND_COUNT);
    if (c == CAPSULE_EXTRA_LIFE) {
        return randomBelow(5) == 1 ? CAPSULE_EXTRA_LIFE : CAPSULE_DEATH;
    }
    if (c == CAPSULE_NEXT_BOARD) {
        return randomBelow(5) == 1 ? CAPSULE_NEXT_BOARD : CAPSULE_DEATH;
    }
    if (c == CAPSULE_UNUSED) {
        return CAPSULE_EXPAND;
    }
    return c;
}

void playBounceSound(int x) {
    restartSound(SOUND_BASSDRUM, panForX(x));
}

// The base width of the paddle: the width of its sprite.
int baseWidth() {
    return spriteWidth(objects.paddleSprite);
}

// Below the base width the paddle returns to the base; otherwise it grows by one base, capped at
// four. With a base of 64: 32 becomes 64, 128 becomes 192, and 256 stays 256.
void expandPaddle() {
    const int base = baseWidth();
    if (objects.paddleWidth < base) {
        objects.paddleWidth = base;
    } else {
        objects.paddleWidth += base;
        if (objects.paddleWidth > 4 * base) {
            objects.paddleWidth = 4 * base;
        }
    }
}

// Above the base width one base is taken off; at or below it the paddle drops to half a base. With
// a base of 64: 192 becomes 128, while 64 and 32 both become 32.
void shrinkPaddle() {
    const int base = baseWidth();
    if (objects.paddleWidth > base) {
        objects.paddleWidth -= base;
    } else {
        objects.paddleWidth = base / 2;
    }
}

// Slow and fast capsules change a ball's pace only: its angle and its directions stay.
void setBallSpeedKeepingDirection(Ball& ball, int speed) {
    // The signs are read before setBallVelocity and put back afterwards. A component of zero
    // counts as negative.
    const int sx = ball.dx > 0 ? 1 : -1;
    const int sy = ball.dy > 0 ? 1 : -1;
    ball.speed = speed;
    setBallVelocity(ball);
    ball.dx = sx * (ball.dx < 0 ? -ball.dx : ball.dx);
    ball.dy = sy * (ball.dy < 0 ? -ball.dy : ball.dy);
}

} // namespace

void trySpawnCapsule(int column, int row, int dx, int dy) {
    const int r = randomBelow(10);
    // Nothing is released while a capsule is already in flight, and otherwise only draws of 0 or 1
    // go on.
    if (objects.capsuleCount >= 1 || r > 1) {
        return;
    }
    // The capsule starts at the cell's left edge plus 19 pixels and at the cell's top, and it
    // keeps the velocity it was given.
    const int x = CELL_WIDTH * column + 19;
    const int y = CELL_HEIGHT * row + GRID_TOP;
    restartSound(SOUND_BANG, panForX(x));
    const int sparks = inCompatibleMode() ? 8 : 15;
    for (int i = 0; i < sparks; ++i) {
        const int sparkDy = 2 - randomBelow(7);
        const int sparkDx = 4 - randomBelow(9);
        const int offsetY = randomBelow(15);
        const int offsetX = randomBelow(30);
        spawnSpark(x + offsetX, y + offsetY, sparkDx, sparkDy, HOT_SPARK_COLOUR, 1);
    }
    capsuleList.add();
    Capsule& capsule = *capsuleList.current;
    capsule.x = x;
    capsule.y = y;
    capsule.dx = dx;
    capsule.dy = dy;
    capsule.fallCounter = 0;
    capsule.kind = drawCapsuleKind();
    // Capsule sprites follow the kind order, so the kind is also the offset from the first capsule
    // sprite.
    capsule.sprite = capsule.kind + CAPSULE_FIRST_SPRITE;
    ++objects.capsuleCount;
}

void updateCapsules() {
    if (capsuleList.first() == 0) {
        return;
    }
    do {
        Capsule& capsule = *capsuleList.current;
        const int w = spriteWidth(capsule.sprite);
        const int h = spriteHeight(capsule.sprite);
        capsule.x += capsule.dx;
        capsule.y += capsule.dy;
        // Gravity builds slowly: on every 21st frame the fall speed grows by one and the counter
        // starts again.
        ++capsule.fallCounter;
        if (capsule.fallCounter > 20) {
            ++capsule.dy;
            capsule.fallCounter = 0;
        }
        if (capsule.x < LEFT_WALL) {
            capsule.x = LEFT_WALL;
            // At a wall the capsule is put back inside it and its speed is turned to point away
            // from that wall, so a capsule stuck past the wall cannot flip back and forth.
            capsule.dx = capsule.dx < 0 ? -capsule.dx : capsule.dx;
            playBounceSound(capsule.x);
        }
        if (capsule.x > RIGHT_WALL - w) {
            capsule.x = RIGHT_WALL - w;
            capsule.dx = capsule.dx > 0 ? -capsule.dx : capsule.dx;
            playBounceSound(capsule.x);
        }
        if (capsule.y < 0) {
            capsule.y = 0;
            capsule.dy = capsule.dy < 0 ? -capsule.dy : capsule.dy;
            playBounceSound(capsule.x);
        }
        // The catch box is the paddle's hit band narrowed by 5 pixels at each end, so a capsule
        // that only grazes a corner falls past.
        if (capsule.y > CAPSULE_BOTTOM_EDGE - h) {
            removeCapsule();
        } else if (rectsOverlap(objects.paddleHitX - objects.paddleWidth / 2 + 5,
                                objects.paddleHitY,
                                objects.paddleHitX + objects.paddleWidth / 2 - 5,
                                objects.paddleHitY + PADDLE_BAND, capsule.x, capsule.y,
                                capsule.x + w, capsule.y + h)) {
            session.score += 100;
            // applyCapsule reads the kind and position from the list's current entry, so it has to
            // run before removeCapsule takes that entry away.
            applyCapsule();
            removeCapsule();
        }
    } while (capsuleList.next() == 1);
}

void drawCapsules() {
    if (capsuleList.first() == 0) {
        return;
    }
    do {
        const Capsule& capsule = *capsuleList.current;
        drawSpriteOpaqueTracked(capsule.sprite, capsule.x, capsule.y);
    } while (capsuleList.next() == 1);
}

// Every removal goes through here, so the count that limits spawning stays equal to the list
// length.
void removeCapsule() {
    capsuleList.removeCurrent();
    --objects.capsuleCount;
}

void applyCapsule() {
    const Capsule& capsule = *capsuleList.current;
    const int pan = panForX(capsule.x);
    switch (capsule.kind) {
    case CAPSULE_EXTRA_LIFE:
        playSound(SOUND_FANFARE, 0, pan, 0);
        // An extra life also switches off guns, catch and through. SCORE_REDRAW in scoreShown
        // marks the score display for repainting with the new life count.
        ++session.lives;
        session.scoreShown = SCORE_REDRAW;
        effects.gunsOn = 0;
        effects.catchOn = 0;
        effects.throughOn = 0;
        break;
    case CAPSULE_NEXT_BOARD:
        playSound(SOUND_SAUCER, 0, pan, 0);
        advanceLevel();
        break;
    case CAPSULE_WEAKEN:
        playSound(SOUND_SAUCER, 0, pan, 0);
        weakenAllBricks();
        break;
    case CAPSULE_SLOW:
        playSound(SOUND_SAUCER, 0, pan, 0);
        effects.slowDownPending = 1;
        break;
    case CAPSULE_SPREAD:
        playSound(SOUND_SAUCER, 0, pan, 0);
        spreadExplosiveBricks();
        break;
    case CAPSULE_THROUGH:
        playSound(SOUND_SAUCER, 0, pan, 0);
        effects.throughOn = 1;
        break;
    case CAPSULE_DETONATE:
        playSound(SOUND_SAUCER, 0, pan, 0);
        detonateExplosiveBricks();
        break;
    case CAPSULE_FIREBALL:
        playSound(SOUND_SAUCER, 0, pan, 0);
        effects.fireballPending = 1;
        break;
    case CAPSULE_GUNS:
        playSound(SOUND_SAUCER, 0, pan, 0);
        effects.gunsOn = 1;
        break;
    case CAPSULE_CATCH:
        playSound(SOUND_SAUCER, 0, pan, 0);
        effects.catchOn = 1;
        break;
    case CAPSULE_EXPAND:
        // The kinds that resize the paddle first let go of any ball it holds, and they call
        // updatePaddle once the new width is set.
        releaseHeldBalls();
        playSound(SOUND_EFFECT2, 0, pan, 0);
        expandPaddle();
        updatePaddle();
        break;
    case CAPSULE_SHRINK:
        releaseHeldBalls();
        playSound(SOUND_SWEEPDOW, 0, pan, 0);
        shrinkPaddle();
        updatePaddle();
        break;
    case CAPSULE_SPLIT:
        playSound(SOUND_PEOW, 0, pan, 0);
        effects.splitPending = 1;
        break;
    case CAPSULE_DEATH:
        loseLife();
        break;
    // The unused kind is handled the same way as fast.
    case CAPSULE_UNUSED:
    case CAPSULE_FAST:
        playSound(SOUND_ORCHESTR, 0, pan, 0);
        effects.speedUpPending = 1;
        break;
    case CAPSULE_TINY:
        releaseHeldBalls();
        playSound(SOUND_SWEEPDOW, 0, pan, 0);
        objects.paddleWidth = baseWidth() / 2;
        updatePaddle();
        break;
    case CAPSULE_DROP:
        playSound(SOUND_ORCHESTR, 0, pan, 0);
        effects.dropBricksArmed = 1;
        break;
    case CAPSULE_ALT_BALL:
        playSound(SOUND_ORCHESTR, 0, pan, 0);
        effects.altBallPending = 1;
        break;
    default:
        break;
    }
}

// Each held ball is freed, and bounceOffPaddle is called while that ball is the list's current
// entry.
void releaseHeldBalls() {
    if (ballList.first() == 0) {
        return;
    }
    do {
        Ball& ball = *ballList.current;
        if (ball.held == 1) {
            ball.held = 0;
            bounceOffPaddle();
        }
    } while (ballList.next() == 1);
}

// See NOT-BUGS.md, "Ball splits have no limit".
void splitBalls() {
    // Twins go into splitList first, so that this pass over ballList never reaches the balls it
    // adds. Each existing ball gets one mirrored copy, which doubles the count: 3 balls become 6.
    if (ballList.first() == 1) {
        do {
            splitList.add();
            Ball& twin = *splitList.current;
            twin = *ballList.current;
            // A held twin is one step slower, but never below 4: speed 6 becomes 5, and speed 4
            // stays 4.
            if (twin.held == 1) {
                twin.speed -= 1;
                if (twin.speed < 4) {
                    twin.speed = 4;
                }
            }
            twin.dx = -twin.dx;
        } while (ballList.next() == 1);
    }
    if (splitList.first() == 1) {
        do {
            ++objects.ballCount;
            ballList.add();
            static_cast<Ball&>(*ballList.current) = *splitList.current;
        } while (splitList.next() == 1);
    }
    // Clearing splitList leaves it empty for the next split.
    splitList.clear();
}

void makeFireballs() {
    if (ballList.first() == 0) {
        return;
    }
    do {
        ballList.current->sprite = FIREBALL_SPRITE;
    } while (ballList.next() == 1);
}

void slowDownBalls() {
    if (ballList.first() == 0) {
        return;
    }
    do {
        Ball& ball = *ballList.current;
        // Every ball goes to speed 4. A fireball keeps its sprite, and every other ball goes back
        // to the normal sprite.
        setBallSpeedKeepingDirection(ball, 4);
        if (ball.sprite != FIREBALL_SPRITE) {
            ball.sprite = NORMAL_BALL_SPRITE;
        }
    } while (ballList.next() == 1);
}

void speedUpBalls() {
    if (ballList.first() == 0) {
        return;
    }
    do {
        Ball& ball = *ballList.current;
        // Each ball gains 2 speed up to BALL_SPEED_MAX. With a maximum of 12, speed 11 becomes 12.
        int speed = ball.speed + 2;
        if (speed > BALL_SPEED_MAX) {
            speed = BALL_SPEED_MAX;
        }
        setBallSpeedKeepingDirection(ball, speed);
    } while (ballList.next() == 1);
}
