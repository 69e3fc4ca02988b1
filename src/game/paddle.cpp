#include "game/paddle.h"

#include "game/balls.h"
#include "game/boards.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/random.h"
#include "video/display.h"
#include "video/present.h"
#include "video/sprites.h"

PlayObjects objects;

namespace {

constexpr int GUN_PADDLE_LIFT = 15;
// The held-ball paddle hangs from its bottom edge, this far below the paddle's line, whatever
// its sprite's height.
constexpr int HELD_PADDLE_DEPTH = 14;
// The electric arc over a held ball is drawn this far above the paddle's line.
constexpr int ARC_LIFT = 14;
constexpr int FRAME_TIME_MS = 64;
constexpr int ARC_TIME_MS = 33;

void drawElectricArc(int size) {
    if (timeGetTime() > effects.electricNextTime || effects.electricWidth != objects.paddleWidth) {
        effects.electricSprite = paddleSpriteOf(ELECTRIC_SPRITES, size, randomBelow(PADDLE_FRAMES));
        effects.electricNextTime = timeGetTime() + ARC_TIME_MS;
        effects.electricWidth = objects.paddleWidth;
    }
    // The arc stops short of the paddle's ends by 0.075 of its width over the guns, 0.03
    // otherwise (truncated, in whole thousandths so every machine truncates the same product).
    const int inset = objects.paddleWidth * (effects.gunsOn == 1 ? 75 : 30) / 1000;
    const int height = spriteHeight(effects.electricSprite);
    const int ax = objects.paddleX - objects.paddleWidth / 2 + inset;
    const int ay = objects.paddleY - ARC_LIFT;
    const Sprite* arc = effects.electricSprite < MAX_SPRITE_SLOTS
                            ? spriteBanks[BRICK_SPRITE_BANK].sprites[effects.electricSprite]
                            : nullptr;
    RECT source{inset, 0, objects.paddleWidth - inset, height};
    if (trackTarget != nullptr && arc != nullptr) {
        trackTarget->BltFast(ax, ay, arc->surface, &source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
    markDirty(ax, ay, ax + objects.paddleWidth, ay + height);
}

} // namespace

void updatePaddle() {
    objects.paddleX = input.mouseX;
    objects.paddleY = PADDLE_Y;
    if (objects.paddleX < objects.paddleWidth / 2 + 21) {
        objects.paddleX = objects.paddleWidth / 2 + 21;
    }
    if (objects.paddleX > 618 - objects.paddleWidth / 2) {
        objects.paddleX = 618 - objects.paddleWidth / 2;
    }
    // The cursor is held inside the paddle's range, so coming back from beyond an end moves
    // the paddle at once.
    if (windowedBuild == 0 && input.mouseX != objects.paddleX) {
        SetCursorPos(objects.paddleX, input.mouseY);
        input.mouseX = objects.paddleX;
    }
    objects.paddleSprite = PADDLE_SPRITE;
}

void drawPaddle() {
    const int base = spriteWidth(objects.paddleSprite);
    if (base == 0) {
        return; // the bank lacks the paddle: nothing to draw
    }
    const int size = objects.paddleWidth / base;
    int index = PADDLE_FRAMES * size + session.paddleFrame;
    if (intervalElapsed(session.paddleFrameTime, FRAME_TIME_MS)) {
        session.paddleFrame = session.paddleFrame == 3 ? 0 : session.paddleFrame + 1;
        session.paddleFrameTime = currentTimeMs();
    }
    int lift = 0;
    if (effects.gunsOn == 1) {
        index += GUN_PADDLE_SPRITES;
        lift = GUN_PADDLE_LIFT;
    } else if (frameState.ballHeld == 1) {
        index += HELD_PADDLE_SPRITES;
        lift = spriteHeight(index) - HELD_PADDLE_DEPTH;
    } else {
        index += NORMAL_PADDLE_SPRITES;
    }
    if (frameState.ballHeld == 1) {
        drawElectricArc(size);
    }
    drawSpriteTracked(index, objects.paddleX - objects.paddleWidth / 2, objects.paddleY - lift);
}

void resetObjects() {
    // The width of the level that ended places the paddle until the next frame moves it.
    objects.paddleX = input.mouseX - objects.paddleWidth / 2;
    objects.paddleY = PADDLE_Y;
    objects.paddleHitX = 0;
    objects.paddleHitY = 0;
    objects.paddleSprite = PADDLE_SPRITE;
    objects.paddleWidth = spriteWidth(PADDLE_SPRITE);
    objects.ballCount = 0;
    objects.capsuleCount = 0;
    objects.bulletCount = 0;
}
