#include "game/balls.h"

#include "audio/sound.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/level.h"
#include "game/paddle.h"
#include "services/random.h"
#include "services/rects.h"
#include "services/trig.h"
#include "video/display.h"

#include <cstdlib>

namespace {

// Bounces without the paddle after which every brick is made breakable.
constexpr int WEAKEN_AFTER_BOUNCES = 300;
// Bounces after which the next paddle hit speeds the ball up.
constexpr int SPEED_UP_AFTER_BOUNCES = 40;
constexpr int RICOCHET_SPEED = 7;

// A random offset into a sprite; a sprite the bank lacks has no area to choose from.
int randomInside(int size) {
    return size > 0 ? randomBelow(size) : 0;
}

void countBounce(Ball& ball) {
    ++ball.bounceCount;
    ++ball.bouncesSincePaddle;
}

void moveHeldBall(Ball& ball) {
    if (frameState.clickedThisFrame == 1) {
        ball.held = 0;
        bounceOffPaddle();
    }
    // Even in the launch frame the ball is placed on the paddle; it leaves in the next.
    frameState.ballHeld = 1;
    ball.x = ball.heldOffset + objects.paddleX;
    ball.y = objects.paddleY - spriteHeight(ball.sprite);
}

void leaveFireballTrail(const Ball& ball) {
    const int n = (inCompatibleMode() ? 14 : 11) - ball.speed;
    if (randomBelow(n) != 0) {
        return;
    }
    const int y = ball.y + randomInside(spriteHeight(FIREBALL_SPRITE));
    const int x = ball.x + randomInside(spriteWidth(FIREBALL_SPRITE));
    spawnSpark(x, y, ball.dx / 2, ball.dy / 2, TRAIL_SPARK_COLOUR, 0);
}

void bounceOffWalls(Ball& ball, int w) {
    auto wallSound = [&ball] {
        restartSound(SOUND_BASSDRUM, panForX(ball.x));
        countBounce(ball);
    };
    if (ball.x < LEFT_WALL) {
        ball.x = LEFT_WALL;
        ball.dx = std::abs(ball.dx);
        wallSound();
    }
    if (ball.x > RIGHT_WALL - w) {
        ball.x = RIGHT_WALL - w;
        ball.dx = -std::abs(ball.dx);
        wallSound();
    }
    if (ball.y < 0) {
        ball.y = 0;
        ball.dy = std::abs(ball.dy);
        wallSound();
    }
}

void catchBall(Ball& ball, int w) {
    restartSound(SOUND_HUMM, panForX(ball.x));
    ball.held = 1;
    ball.heldOffset = ball.x - objects.paddleX;
    // A ball caught far out is held no further than 0.8 of half the paddle from its centre:
    // two fifths of the width, truncated.
    const int limit = objects.paddleWidth * 2 / 5;
    if (std::abs(ball.heldOffset) > limit) {
        ball.heldOffset = (ball.heldOffset < 0 ? -limit : limit) - w / 2;
    }
}

void ricochet(const Ball& ball) {
    playSound(SOUND_RICOCHET, 0, panForX(ball.x), 0);
    const int count = inCompatibleMode() ? 6 : 10;
    for (int i = 0; i < count; ++i) {
        const int dy = -1 - randomBelow(3);
        const int dx = 3 - randomBelow(7);
        spawnSpark(ball.x, ball.y, dx, dy, RICOCHET_SPARK_COLOUR, 1);
    }
}

void bounceOnPaddle(Ball& ball, int w, int h) {
    if (ball.dy <= 0 ||
        !rectsOverlap(objects.paddleHitX - objects.paddleWidth / 2, objects.paddleHitY,
                      objects.paddleHitX + objects.paddleWidth / 2,
                      objects.paddleHitY + PADDLE_BAND, ball.x, ball.y, ball.x + w, ball.y + h)) {
        return;
    }
    ball.bouncesSincePaddle = 0;
    if (ball.bounceCount > SPEED_UP_AFTER_BOUNCES) {
        if (ball.speed < BALL_SPEED_MAX) {
            ++ball.speed;
        }
        ball.bounceCount = 0;
    }
    if (effects.dropBricksArmed == 1) {
        dropBricks();
    }
    if (effects.catchOn == 1) {
        catchBall(ball, w);
        return;
    }
    restartSound(SOUND_BOING, panForX(ball.x));
    bounceOffPaddle();
    if (ball.speed > RICOCHET_SPEED) {
        ricochet(ball);
    }
}

// One point above or below the ball; a hit puts the ball on the edge of the brick's row.
void probeVertically(Ball& ball, int w, int h) {
    if (ball.dy < 0) {
        const int py = ball.y;
        if (probeBrick(ball.x + w / 2, py) == 0) {
            return;
        }
        if (!effects.throughOn) {
            ball.dy = std::abs(ball.dy);
            ball.y += CELL_HEIGHT - (py - GRID_TOP) % CELL_HEIGHT;
        }
    } else {
        const int py = ball.y + h;
        if (probeBrick(ball.x + w / 2, py) == 0) {
            return;
        }
        if (!effects.throughOn) {
            ball.dy = -std::abs(ball.dy);
            ball.y -= (py - GRID_TOP) % CELL_HEIGHT;
        }
    }
    countBounce(ball);
}

// Two points on the side the ball moves to; only the first that hits counts.
void probeHorizontally(Ball& ball, int w, int h) {
    // 0.15 and 0.85 of the ball's height down, truncated.
    const int upper = ball.y + h * 15 / 100;
    const int lower = ball.y + h * 85 / 100;
    if (ball.dx < 0) {
        const int px = ball.x - 2;
        if (probeBrick(px, upper) == 0 && probeBrick(px, lower) == 0) {
            return;
        }
        if (!effects.throughOn) {
            ball.dx = std::abs(ball.dx);
        }
    } else {
        const int px = ball.x + w + 2;
        if (probeBrick(px, upper) == 0 && probeBrick(px, lower) == 0) {
            return;
        }
        if (!effects.throughOn) {
            ball.dx = -std::abs(ball.dx);
        }
    }
    countBounce(ball);
}

void moveFreeBall(Ball& ball) {
    const int w = spriteWidth(ball.sprite);
    const int h = spriteHeight(ball.sprite);
    ball.x += ball.dx;
    ball.y += ball.dy;
    if (ball.sprite == FIREBALL_SPRITE) {
        leaveFireballTrail(ball);
    }
    if (ball.y > BOTTOM_EDGE - h) {
        restartSound(SOUND_BYEBALL, panForX(ball.x));
        removeBall();
        return;
    }
    bounceOffWalls(ball, w);
    bounceOnPaddle(ball, w, h);
    frameState.capsuleLaunchDx = ball.dx;
    frameState.capsuleLaunchDy = ball.dy / 2;
    probeVertically(ball, w, h);
    probeHorizontally(ball, w, h);
    // See NOT-BUGS.md, "Long rallies weaken every brick".
    if (ball.bouncesSincePaddle > WEAKEN_AFTER_BOUNCES) {
        weakenAllBricks();
        ball.bouncesSincePaddle = 0;
    }
}

} // namespace

// The rules' products and quotients are whole numbers taken in integers, so that every machine
// truncates the same value: a floating product such as 5 x 1.2 kept in the 387's wider
// registers (i386) is a hair under 6 and would truncate to 5.
void setBallVelocity(Ball& ball) {
    const int speed = ball.speed;
    ball.dx = cosLookup(ball.angle) * speed * HORIZONTAL_BOOST_TENTHS / (1024 * 10);
    ball.dy = -(sinLookup(ball.angle) * speed) / 1024;
}

int launchAngle(int offset, int width) {
    // The zones are fractions of the width, compared as whole products: offset / width <= 0.07
    // is 100 x offset <= 7 x width.
    if (100 * offset <= 7 * width) {
        return 150;
    }
    // Past the first zone the game takes the quotient in single precision, so an exact 0.2,
    // 0.8 or 0.93 lands in the next zone up (each rounds up as a float) while an exact 0.35 or
    // 0.65 stays (each rounds down); those bounds are strict.
    if (5 * offset < width) {
        return 135;
    }
    if (20 * offset <= 7 * width) {
        return 120;
    }
    if (2 * offset <= width) {
        return 105;
    }
    if (20 * offset <= 13 * width) {
        return 75;
    }
    if (5 * offset < 4 * width) {
        return 60;
    }
    if (100 * offset < 93 * width) {
        return 45;
    }
    return 30;
}

void newBall() {
    ++objects.ballCount;
    ballList.add();
    Ball& ball = *ballList.current;
    ball.sprite = NORMAL_BALL_SPRITE;
    ball.x = objects.paddleX + 1;
    ball.y = objects.paddleY - spriteHeight(NORMAL_BALL_SPRITE);
    ball.dx = 0;
    ball.dy = 0;
    ball.angle = 0;
    ball.speed = BALL_SPEED_START;
    ball.bounceCount = 0;
    ball.held = 0;
    ball.heldOffset = 0;
    ball.bouncesSincePaddle = 0;
    bounceOffPaddle();
}

void bounceOffPaddle() {
    Ball& ball = *ballList.current;
    const int w = spriteWidth(ball.sprite);
    const int h = spriteHeight(ball.sprite);
    const int left = objects.paddleX - objects.paddleWidth / 2;
    const int centre = ball.x + w / 2;
    ball.angle = launchAngle(centre - left, objects.paddleWidth);
    // The outermost zones launch flat, with a swish.
    if (ball.angle == 150 || ball.angle == 30) {
        restartSound(SOUND_SWORDSWI, panForX(ball.x));
    }
    if (ball.angle > 30 && ball.angle < 150) {
        ball.y = objects.paddleY - h;
    }
    setBallVelocity(ball);
}

int probeBrick(int px, int py) {
    if (py < GRID_TOP || py > GRID_TOP + CELL_HEIGHT * GRID_ROWS - 1) {
        return 0;
    }
    int column = (px - GRID_LEFT) / CELL_WIDTH;
    int row = (py - GRID_TOP) / CELL_HEIGHT;
    column = column < 0 ? 0 : (column > GRID_COLUMNS - 1 ? GRID_COLUMNS - 1 : column);
    row = row < 0 ? 0 : (row > GRID_ROWS - 1 ? GRID_ROWS - 1 : row);
    std::int8_t& kind = board.brickGrid[column + GRID_COLUMNS * row];
    if (kind == BRICK_EMPTY) {
        return 0;
    }
    const Ball& ball = *ballList.current;
    // Everything a fireball touches explodes, indestructible bricks included.
    if (ball.sprite == FIREBALL_SPRITE) {
        if (kind == BRICK_INDESTRUCTIBLE) {
            ++board.bricksLeft;
        }
        kind = BRICK_EXPLOSIVE;
        if (!effects.throughOn) {
            startBlast(px, py);
        }
    }
    if (hitBrick(column, row) != 0) {
        session.score += 2 * ball.speed;
    }
    return 1;
}

void removeBall() {
    if (objects.ballCount > 0) {
        ballList.removeCurrent();
        --objects.ballCount;
    }
}

void updateBalls() {
    if (ballList.first() == 0) {
        loseLife();
        return;
    }
    do {
        Ball& ball = *ballList.current;
        if (ball.held == 1) {
            moveHeldBall(ball);
        } else {
            moveFreeBall(ball);
        }
    } while (ballList.next() == 1);
}
