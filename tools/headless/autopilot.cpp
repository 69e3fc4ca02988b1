// The runner's autopilot: before each game frame it moves the mouse so that the paddle will
// stand under the lowest falling ball when that ball comes down, keeps clear of falling death
// capsules while no ball needs it, and clicks to launch held balls (and to fire the guns while
// the paddle carries them).
#include "runner.h"

#include "game/balls.h"
#include "game/boards.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "platform/win/win.h"
#include "shell/screens.h"
#include "shell/winmain.h"

#include <cstdint>

namespace {

constexpr int GUN_CLICK_FRAMES = 12;
constexpr std::uint64_t AIM_PERIOD_FRAMES = 150;

bool buttonDown = false;
// Balls that stopped falling since the autopilot started: each one met the paddle (or left).
std::uint32_t catches = 0;
bool wasFalling = false;

// Where the ball's centre will be when it reaches the paddle, bouncing off the side walls on
// the way (bricks are above the paddle's reach once the ball falls below them).
int landingCentre(const Ball& ball) {
    const int w = spriteWidth(ball.sprite);
    const int h = spriteHeight(ball.sprite);
    const int frames = ball.dy > 0 ? (objects.paddleY - (ball.y + h)) / ball.dy + 1 : 0;
    int x = ball.x;
    int dx = ball.dx;
    for (int i = 0; i < frames && i < 1000; ++i) {
        x += dx;
        if (x < LEFT_WALL) {
            x = LEFT_WALL;
            dx = -dx;
        }
        if (x > RIGHT_WALL - w) {
            x = RIGHT_WALL - w;
            dx = -dx;
        }
    }
    return x + w / 2;
}

// The lowest ball moving down, or null.
const Ball* lowestFallingBall() {
    const Ball* lowest = nullptr;
    for (const auto* e = ballList.head; e != nullptr; e = e->next) {
        if (e->held == 0 && e->dy > 0 && (lowest == nullptr || e->y > lowest->y)) {
            lowest = e;
        }
    }
    return lowest;
}

bool anyBallHeld() {
    for (const auto* e = ballList.head; e != nullptr; e = e->next) {
        if (e->held == 1) {
            return true;
        }
    }
    return false;
}

// Frames until something falling at dy with its bottom at y + h reaches the paddle.
int framesToPaddle(int y, int h, int dy) {
    return dy > 0 ? (objects.paddleY - (y + h)) / dy : 1000;
}

// A capsule that costs a life, falling within reach of the paddle, or null.
const Capsule* fallingDeath() {
    for (const auto* e = capsuleList.head; e != nullptr; e = e->next) {
        if (e->kind == CAPSULE_DEATH && e->dy > 0 && e->y > 300) {
            return e;
        }
    }
    return nullptr;
}

// The paddle position nearest to `x` that keeps clear of the capsule.
int dodge(int x, const Capsule& capsule) {
    const int centre = capsule.x + spriteWidth(capsule.sprite) / 2;
    const int clearance = objects.paddleWidth / 2 + spriteWidth(capsule.sprite) / 2 + 12;
    if (x > centre - clearance && x < centre + clearance) {
        const int left = centre - clearance;
        const int right = centre + clearance;
        x = (x - left < right - x && left > 60) || right > 580 ? left : right;
    }
    return x;
}

// The ball meets the paddle a little off its centre, and where changes from catch to catch
// and every few seconds without a short period, so that the launch angles vary over every zone
// but the outermost two and no ball loops forever on one path (with several balls in play one
// of them is always falling, so catches alone would never change the aim).
int aimOffset() {
    static const int steps[] = {0, 3, -1, 2, -3, 1, -2, 3, 0, -3};
    const std::uint32_t period = static_cast<std::uint32_t>(framesRun / AIM_PERIOD_FRAMES);
    const std::uint32_t mixed = (catches + period + 1) * 2654435761u;
    return steps[(mixed >> 16) % 10] * objects.paddleWidth / 8;
}

} // namespace

void autopilotStep() {
    if (firstFramePending != 0 || currentScreen != SCREEN_GAME) {
        return;
    }
    if (buttonDown) {
        postPlatformMessage(WM_LBUTTONUP, 0, 0);
        buttonDown = false;
    }
    const Ball* ball = lowestFallingBall();
    if (wasFalling && ball == nullptr) {
        ++catches;
    }
    wasFalling = ball != nullptr;
    int target = ball != nullptr ? landingCentre(*ball) + aimOffset() : input.mouseX;
    // Stay out of the way of a falling death capsule unless a ball lands before it.
    const Capsule* death = fallingDeath();
    if (death != nullptr &&
        (ball == nullptr || framesToPaddle(death->y, spriteHeight(death->sprite), death->dy) <=
                                framesToPaddle(ball->y, spriteHeight(ball->sprite), ball->dy))) {
        target = dodge(target, *death);
    }
    if (target != input.mouseX) {
        movePlatformCursor(target, input.mouseY);
        postPlatformMessage(WM_MOUSEMOVE, 0, 0);
    }
    const bool fire = effects.gunsOn == 1 && framesRun % GUN_CLICK_FRAMES == 0;
    if (anyBallHeld() || fire) {
        postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
        buttonDown = true;
    }
}
