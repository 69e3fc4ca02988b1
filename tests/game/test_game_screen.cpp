// The game screen's keys and the frame's handling of clicks.
#include "fixture.h"

#include "audio/sound.h"

namespace game_test {
namespace {

using GameScreen = GameTest;

TEST_F(GameScreen, AnyKeyResumesFromPause) {
    game::onKey('P');
    EXPECT_EQ(paused, 1);
    game::onKey('P'); // an auto-repeated P resumes
    EXPECT_EQ(paused, 0);
    game::onKey('P');
    game::onKey(VK_SPACE);
    EXPECT_EQ(paused, 0);
}

TEST_F(GameScreen, PausedFrameMovesNothing) {
    Ball& b = addBall(300, 200, 3, 3);
    paused = 1;
    input.mouseButton = 1;
    game::frame();
    EXPECT_EQ(b.x, 300);
    EXPECT_EQ(input.mouseButton, 1);
}

TEST_F(GameScreen, ControlKeysChangeThePaddle) {
    paddleWidth = BASE_WIDTH / 2;
    game::onKey(VK_F4);
    EXPECT_EQ(paddleWidth, BASE_WIDTH / 2); // nothing without CTRL
    input.ctrlHeld = 1;
    game::onKey(VK_F4);
    EXPECT_EQ(paddleWidth, 2 * BASE_WIDTH);
    game::onKey(VK_F2);
    game::onKey(VK_F3);
    EXPECT_EQ(catchOn, 1);
    EXPECT_EQ(gunsOn, 1);
    throughOn = 1;
    dropBricksArmed = 1;
    game::onKey(VK_F1);
    EXPECT_EQ(paddleWidth, BASE_WIDTH);
    EXPECT_EQ(catchOn + gunsOn, 0);
    EXPECT_EQ(throughOn + dropBricksArmed, 2);
}

TEST_F(GameScreen, TwelveSwapsTheStereoSides) {
    const double before = panScale;
    game::onKey(VK_F12);
    EXPECT_EQ(panScale, -before);
    game::onKey(VK_F12);
    EXPECT_EQ(panScale, before);
}

TEST_F(GameScreen, ClickLaunchesTheHeldBallInTheNextFrame) {
    cellAt(0, 0) = 1;
    bricksLeft = 1;
    newBall();
    Ball& b = *ballList.current;
    b.held = 1;
    input.mouseX = 320;
    input.mouseButton = 1;
    game::frame();
    EXPECT_EQ(clickedThisFrame, 1);
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(b.held, 1);
    game::frame();
    EXPECT_EQ(b.held, 0);
    EXPECT_EQ(clickedThisFrame, 0);
    const int y = b.y;
    game::frame();
    EXPECT_EQ(b.y, y + b.dy);
}

TEST_F(GameScreen, PaddleFollowsTheMouseWithinItsRange) {
    struct Case {
        int mouse, paddle;
    };
    for (const Case& k :
         {Case{0, 53}, Case{53, 53}, Case{300, 300}, Case{586, 586}, Case{639, 586}}) {
        input.mouseX = k.mouse;
        updatePaddle();
        EXPECT_EQ(paddleX, k.paddle);
        EXPECT_EQ(input.mouseX, k.paddle); // the cursor is held inside the range
    }
    paddleWidth = 4 * BASE_WIDTH;
    input.mouseX = 0;
    updatePaddle();
    EXPECT_EQ(paddleX, 149);
    input.mouseX = 639;
    updatePaddle();
    EXPECT_EQ(paddleX, 490);
}

TEST_F(GameScreen, PaddleSpritesByWidthAndVariant) {
    struct Case {
        int width, guns, held, sprite, top;
    };
    // Held variant sprites are PADDLE_HEIGHT high: their bottom sits 14 below the paddle's top.
    for (const Case& k : {Case{BASE_WIDTH / 2, 0, 0, 64, 450}, Case{4 * BASE_WIDTH, 0, 0, 80, 450},
                          Case{BASE_WIDTH, 1, 1, 108, 435}, Case{BASE_WIDTH, 0, 1, 88, 450}}) {
        paddleWidth = k.width;
        gunsOn = k.guns;
        ballHeld = k.held;
        paddleFrame = 0;
        paddleFrameTime = currentTimeMs();
        fillSurface(display.backSurface, 0);
        drawPaddle();
        const int left = paddleX - paddleWidth / 2;
        EXPECT_EQ(pixelAt(display.backSurface, left + 1, k.top + 1), k.sprite) << k.sprite;
    }
}

} // namespace
} // namespace game_test
