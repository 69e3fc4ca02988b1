// The runner's autopilot: before each game frame it moves the mouse so that the paddle will
// stand under the lowest falling ball when that ball comes down, and clicks to launch held
// balls (and to fire the guns while the paddle carries them).
#include "runner.h"

#include "game/balls.h"
#include "game/boards.h"
#include "game/capsules.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "platform/win/win.h"
#include "shell/screens.h"
#include "shell/winmain.h"

namespace {

constexpr int LEFT_WALL = 20;
constexpr int RIGHT_WALL = 619;
constexpr int GUN_CLICK_FRAMES = 12;

bool buttonDown = false;

// Where the ball's centre will be when it reaches the paddle, bouncing off the side walls on
// the way (bricks are above the paddle's reach once the ball falls below them).
int landingCentre(const Ball& ball) {
    const int w = spriteWidth(ball.sprite);
    const int h = spriteHeight(ball.sprite);
    const int frames = ball.dy > 0 ? (paddleY - (ball.y + h)) / ball.dy + 1 : 0;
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

// The ball meets the paddle a little off its centre, and where changes from catch to catch,
// so that the launch angles vary and no ball loops forever on one path.
int aimOffset() {
    static const int steps[] = {0, 2, -1, 1, -2, 1, -1, 2, 0, -2};
    return steps[(framesRun / 53) % 10] * paddleWidth / 7;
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
    if (const Ball* ball = lowestFallingBall()) {
        // The paddle collides where it stood a frame earlier, so aim one frame ahead.
        movePlatformCursor(landingCentre(*ball) + aimOffset(), input.mouseY);
        postPlatformMessage(WM_MOUSEMOVE, 0, 0);
    }
    const bool fire = gunsOn == 1 && framesRun % GUN_CLICK_FRAMES == 0;
    if (anyBallHeld() || fire) {
        postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
        buttonDown = true;
    }
}
