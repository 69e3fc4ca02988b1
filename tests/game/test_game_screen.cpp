// The game screen's keys and the frame's handling of clicks.
#include "fixture.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "services/clock.h"
#include "support/dirty_rects.h"
#include "support/fades.h"
#include "video/pcx.h"

#include <filesystem>
#include <unistd.h>

namespace game_test {
namespace {

using GameScreen = GameTest;

// The paddle images as the data set has them: five widths (half, one, two, three and four
// times the base) of four frames each, for the normal, held, guns and arc sets; the held
// paddles are 20 rows high, the others 14.
void setPaddleSprites(int base = BASE_WIDTH) {
    // Entry i is the width for the i-th group of four frames in each set: with a base of 64 the
    // widths are 32, 64, 128, 192 and 256.
    const int widths[5] = {base / 2, base, 2 * base, 3 * base, 4 * base};
    // Sprites 64..143 are four sets of 20 (five widths times four frames): normal 64..83, held
    // 84..103, then the guns and arc sets.
    for (int s = 64; s < 144; ++s) {
        // Only the held set, sprites 84..103, is given the taller 20-row height.
        const bool held = s >= 84 && s < 104;
        // (s - 64) % 20 is the place within a set and / 4 picks its width; e.g. sprite 88 gives 24
        // % 20 = 4, / 4 = 1, the base width, and sprite 96 gives 12 / 4 = 3, three times the base.
        GameTest::setSprite(s, widths[(s - 64) % 20 / 4], held ? 20 : PADDLE_HEIGHT);
    }
    // Set after the loop so PADDLE_SPRITE ends with the base width and normal height whatever the
    // loop gave it.
    GameTest::setSprite(PADDLE_SPRITE, base, PADDLE_HEIGHT);
}

// Pause toggles on P, but once paused any key, not only P, resumes.
TEST_F(GameScreen, AnyKeyResumesFromPause) {
    game::onKey('P');
    EXPECT_EQ(session.paused, 1);
    game::onKey('P'); // an auto-repeated P resumes
    EXPECT_EQ(session.paused, 0);
    // Pause again so the next check shows that a key other than P also resumes.
    game::onKey('P');
    game::onKey(VK_SPACE);
    EXPECT_EQ(session.paused, 0);
}

// A paused frame neither moves the ball nor takes the pending click, which stays in
// input.mouseButton.
TEST_F(GameScreen, PausedFrameMovesNothing) {
    Ball& b = addBall(300, 200, 3, 3);
    session.paused = 1;
    input.mouseButton = 1;
    game::frame();
    EXPECT_EQ(b.x, 300);
    EXPECT_EQ(input.mouseButton, 1);
}

TEST_F(GameScreen, PauseAndResumeFadeOutAndInByTensEveryFrame) {
    // Pausing fades the whole palette out by 10 a frame, paints, and fades it in the same way;
    // resuming does the same. Colour 0 is the brightest (255, the others 90), so a fade that
    // left it out, or moved by another step, would take another number of frames.
    for (int resume : {0, 1}) {
        // Both palettes are set alike so fading out and back in to the target leaves
        // currentPalette as it started.
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t v = i == 0 ? 255 : 90;
            currentPalette[i] = PALETTEENTRY{v, v, v, 0};
            targetPalette[i] = PALETTEENTRY{v, v, v, 0};
        }
        // Starting the clock on a frame boundary makes framesWaited count whole fade frames only.
        test_support::startClockOnAFrame();
        session.paused = resume;
        game::onKey('P');
        EXPECT_EQ(session.paused, 1 - resume);
        // fadeFrames(255, 10) is the frames needed to bring the brightest colour down by 10 a
        // frame; doubled for the fade out and the fade in.
        EXPECT_EQ(test_support::framesWaited(), 2 * test_support::fadeFrames(255, 10))
            << (resume == 1 ? "resuming" : "pausing")
            << " fades all 256 colours out and in by 10 every frame";
        EXPECT_EQ(currentPalette[0].peRed, 255) << "the palette is whole again";
    }
    // Leaves the session unpaused for the tests that follow.
    session.paused = 0;
}

TEST_F(GameScreen, ControlKeysChangeThePaddle) {
    objects.paddleWidth = BASE_WIDTH / 2;
    game::onKey(VK_F4);
    EXPECT_EQ(objects.paddleWidth, BASE_WIDTH / 2); // nothing without CTRL
    input.ctrlHeld = 1;
    game::onKey(VK_F4);
    EXPECT_EQ(objects.paddleWidth, 2 * BASE_WIDTH);
    game::onKey(VK_F2);
    game::onKey(VK_F3);
    EXPECT_EQ(effects.catchOn, 1);
    EXPECT_EQ(effects.gunsOn, 1);
    // Set by hand so the F1 check can show that F1 clears only catch and guns and leaves these two
    // on.
    effects.throughOn = 1;
    effects.dropBricksArmed = 1;
    game::onKey(VK_F1);
    EXPECT_EQ(objects.paddleWidth, BASE_WIDTH);
    EXPECT_EQ(effects.catchOn + effects.gunsOn, 0);
    EXPECT_EQ(effects.throughOn + effects.dropBricksArmed, 2);
}

TEST_F(GameScreen, TwelveSwapsTheStereoSides) {
    // With panScale 1 the left edge pans to -500; the checks below show F12 flips that sign.
    panScale = 1.0; // as the program starts
    game::onKey(VK_F12);
    EXPECT_EQ(panForX(0), 500) << "after F12 a sound at the left edge plays on the right";
    EXPECT_EQ(panForX(639), -498) << "after F12 a sound at the right edge plays on the left";
    game::onKey(VK_F12);
    EXPECT_EQ(panForX(0), -500) << "a second F12 puts the sides back";
}

// F5 plays one of the six songs, chosen by the next random number below 6: the states are the
// first whose next output (48, 61, 68, 45, 58, 41, worked out by hand from the generator) gives
// each of 0 to 5.
TEST_F(GameScreen, FiveChangesToARandomOneOfTheSixSongs) {
    // A random-generator state paired with the song F5 must then load.
    struct Draw {
        std::uint32_t state;
        const char* song;
    };
    const Draw draws[] = {{3, "12flight.mds"}, {7, "acker-gs.mds"}, {9, "brain.mds"},
                          {2, "ethno_pa.mds"}, {6, "freebee.mds"},  {1, "gmfigaro.mds"}};
    // The working directory is saved so it can be restored after the songs are loaded by relative
    // file name.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(PELLOID_DATA_DIR); // where the songs are
    for (const Draw& d : draws) {
        setRandomState(d.state);
        game::onKey(VK_F5);
        EXPECT_EQ(currentSongFile, d.song) << "F5 with random state " << d.state;
    }
    // Stops the last song and returns to the saved directory so later tests start with no music
    // and the usual working directory.
    stopSong();
    std::filesystem::current_path(here);
}

TEST_F(GameScreen, ClickLaunchesTheHeldBallInTheNextFrame) {
    // One brick left keeps the board from ending during these frames.
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    newBall();
    Ball& b = *ballList.current;
    b.held = 1;
    input.mouseX = 320;
    input.mouseButton = 1;
    // The first frame records the click and clears the button but does not yet launch the ball.
    game::frame();
    EXPECT_EQ(frameState.clickedThisFrame, 1);
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(b.held, 1);
    // The launch happens in the next frame, which also clears the click flag.
    game::frame();
    EXPECT_EQ(b.held, 0);
    EXPECT_EQ(frameState.clickedThisFrame, 0);
    // From the third frame the launched ball moves by its own dy each frame.
    const int y = b.y;
    game::frame();
    EXPECT_EQ(b.y, y + b.dy);
}

TEST_F(GameScreen, PendingBallEffectsTakeTheirTurnInOrder) {
    // Slow down, speed up, alternative ball, split, fireball: a later effect wins over an
    // earlier one (speed 4 + 2 = 6, sprite 61 over 55, 55 over the slowed ball's sprite 1).
    struct Case {
        // The first five fields are the pending flags to set, the last three the expected speed,
        // sprite and ball count.
        int slow, fast, alt, split, fire;
        int speed, sprite, balls;
    };
    cellAt(0, 0) = 1;
    // Traced: slow and fast give 4 + 2 = 6; slow then alt keeps slow's 4 with the alt sprite; alt
    // then fire keeps speed 5 with the fireball sprite; split always makes two balls.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 6, FIREBALL_SPRITE, 2}, {1, 1, 0, 0, 0, 6, NORMAL_BALL_SPRITE, 1},
        {1, 0, 1, 0, 0, 4, ALT_BALL_SPRITE, 1}, {0, 0, 1, 0, 1, 5, FIREBALL_SPRITE, 1},
        {0, 0, 1, 1, 0, 5, ALT_BALL_SPRITE, 2}, {0, 0, 0, 1, 1, 5, FIREBALL_SPRITE, 2},
    };
    for (const Case& k : cases) {
        // Each case starts from one fresh ball so earlier cases leave no balls behind.
        clearGameLists();
        objects.ballCount = 0;
        board.bricksLeft = 1;
        // Speed 5 here is what the cases without slow or fast expect to find unchanged.
        addBall(300, 200, 3, -4, 5);
        effects.slowDownPending = k.slow;
        effects.speedUpPending = k.fast;
        effects.altBallPending = k.alt;
        effects.splitPending = k.split;
        effects.fireballPending = k.fire;
        game::frame();
        const std::string flags = std::to_string(k.slow) + std::to_string(k.fast) +
                                  std::to_string(k.alt) + std::to_string(k.split) +
                                  std::to_string(k.fire);
        // ASSERT stops this case when the ball count is wrong, before the per-ball checks walk the
        // list.
        ASSERT_EQ(ballList.size(), k.balls) << "balls after the effects " << flags;
        for (auto* b = ballList.head; b != nullptr; b = b->next) {
            EXPECT_EQ(b->speed, k.speed)
                << "speed after the effects " << flags << " (slow, fast, alt, split, fire)";
            EXPECT_EQ(b->sprite, k.sprite)
                << "ball sprite after the effects " << flags << " (slow, fast, alt, split, fire)";
        }
        EXPECT_EQ(effects.slowDownPending + effects.speedUpPending + effects.altBallPending +
                      effects.splitPending + effects.fireballPending,
                  0)
            << "each effect is taken once";
    }
}

TEST_F(GameScreen, AFrameWithoutABallCostsALife) {
    // No ball is added, so the frame finds the ball list empty.
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    // Only the first cell of the board set is filled, so the restarted level has one brick.
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[0] = 1;
    game::frame();
    EXPECT_EQ(session.lives, 2) << "the frame after the last ball is lost costs a life";
    // The restart leaves exactly one new ball, held on the paddle.
    ASSERT_EQ(ballList.size(), 1) << "the level starts again with one ball";
    EXPECT_EQ(ballList.head->held, 1) << "the new ball rests on the paddle";
}

TEST_F(GameScreen, FrameFlipsOnlyInFullScreenAndForgetsTheHeldBall) {
    cellAt(0, 0) = 1;
    for (int windowed : {0, 1}) {
        clearGameLists();
        board.bricksLeft = 1;
        display.windowed = windowed;
        addBall(300, 200, 3, -4);
        // ballHeld is set with no held ball so the frame must clear it.
        frameState.ballHeld = 1;
        // A flip swaps the dirty-rectangle lists, so a changed currentDirtyList shows that the
        // frame flipped.
        const int list = currentDirtyList;
        game::frame();
        EXPECT_EQ(currentDirtyList != list, windowed == 0)
            << "the frame is presented by a flip only in full screen (windowed " << windowed << ")";
        EXPECT_EQ(frameState.ballHeld, 0) << "a frame without a held ball shows the plain paddle";
    }
}

// In a window nothing is flipped, so the frame itself waits one frame period (17 ms on the
// clock) after moving everything and before drawing; in full screen the presentation waits.
TEST_F(GameScreen, AWindowedFrameWaitsOneFramePeriod) {
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    display.windowed = 1;
    // With vblank pacing off, the windowed frame paces itself on the clock.
    display.vblankPacing = 0;
    addBall(300, 200, 3, -4);
    // Marking the last frame as now makes the wait exactly one frame period, 17 ms.
    display.lastFrameTime = currentTimeMs();
    const std::uint32_t start = display.lastFrameTime;
    game::frame();
    EXPECT_EQ(currentTimeMs() - start, 17u)
        << "a windowed game frame waits one frame period of 17 ms";
    EXPECT_EQ(display.lastFrameTime, currentTimeMs()) << "the wait marks the frame's time";
}

TEST_F(GameScreen, AStruckExplosiveBrickExplodesLaterInTheSameFrame) {
    // Cell (2, 5) is the explosive brick; the plain brick at (0, 0) keeps the board alive after it
    // goes.
    cellAt(2, 5) = BRICK_EXPLOSIVE;
    cellAt(0, 0) = 1;
    board.bricksLeft = 2;
    objects.capsuleCount = 1;
    // A ball at x 90, y 134 moving straight up by 4 strikes cell (2, 5) in this frame.
    addBall(90, 134, 0, -4);
    game::frame();
    EXPECT_EQ(explosionQueue.size(), 0) << "the frame takes the queued explosion";
    ASSERT_EQ(brickAnimList.size(), 1) << "the struck brick's explosion runs";
    EXPECT_EQ(brickAnimList.head->kind, 1) << "the struck brick's explosion runs";
    // The grid is stored row by row, 20 cells wide, so cell (2, 5) is at 2 + 20 * 5 = 102.
    EXPECT_EQ(board.cellExploding[2 + 20 * 5], 1) << "the struck brick's explosion runs";
    EXPECT_EQ(session.score, 10 + 4) << "the strike scores 2 x speed 5, the explosion 4";
}

TEST_F(GameScreen, FrameDrawsEveryObjectAndErasesWhereTheyWere) {
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    // dx 40 moves the ball far enough each frame that its old and new places do not overlap.
    Ball& b = addBall(100, 200, 40, 0);
    for (int x : {300, 400}) {
        bulletList.add();
        // Each bullet's current and previous places are the same, so it is drawn where it stands.
        static_cast<Bullet&>(*bulletList.current) = Bullet{x, 300, x, 300};
        ++objects.bulletCount;
    }
    capsuleList.add();
    Capsule& capsule = *capsuleList.current;
    capsule = Capsule{CAPSULE_GUNS, CAPSULE_GUNS + CAPSULE_FIRST_SPRITE, 200, 250, 0, 1, 0};
    ++objects.capsuleCount;
    // The ball's place after the first frame, the one that must be erased two frames later.
    const int firstX = b.x + b.dx;
    game::frame(); // drawn into one buffer
    game::frame(); // the other
    // With two buffers a place is erased only when the same buffer comes round again, hence three
    // frames.
    game::frame(); // the first again: the ball's first place is erased there
    const IDirectDrawSurface* shown = display.frontSurface;
    EXPECT_EQ(pixelAt(shown, b.x + 1, b.y + 1), NORMAL_BALL_SPRITE) << "the ball is drawn";
    EXPECT_NE(pixelAt(shown, firstX + 1, 201), NORMAL_BALL_SPRITE)
        << "the ball's place two frames ago is erased";
    ASSERT_EQ(bulletList.size(), 2);
    for (auto* u = bulletList.head; u != nullptr; u = u->next) {
        EXPECT_EQ(pixelAt(shown, u->x + 1, u->y + 1), BULLET_SPRITE) << "every bullet is drawn";
    }
    ASSERT_EQ(capsuleList.size(), 1);
    EXPECT_EQ(pixelAt(shown, capsule.x + 1, capsule.y + 1), capsule.sprite)
        << "every falling capsule is drawn";
}

TEST_F(GameScreen, FrameCapturesThePaddleAfterTheMovingObjects) {
    // The paddle moves to the mouse at 500 in this frame; the falling ball still meets it at
    // 320, where it stood, and the next frame's objects meet it at 500.
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    // The ball at x 316, y 440 falls by 4 onto the paddle, which stood at 320 before this frame.
    Ball& b = addBall(316, 440, 0, 4);
    input.mouseX = 500;
    game::frame();
    EXPECT_EQ(objects.paddleX, 500);
    // A negative dy means the ball bounced off the paddle's old place, not its new one at 500.
    EXPECT_LT(b.dy, 0) << "the balls meet the paddle where it stood in the last frame";
    EXPECT_EQ(objects.paddleHitX, 500) << "the frame captures the paddle for the next frame";
    EXPECT_EQ(objects.paddleHitY, PADDLE_Y) << "the frame captures the paddle for the next frame";
}

TEST_F(GameScreen, BoardEndsOnceItsAnimationsAndBlastsAreDone) {
    std::memset(boardSet, 0, sizeof boardSet);
    // The board set holds 400 cells a board, so index 407 puts a brick on board 2 for the board to
    // end into.
    boardSet[400 + 7] = 1; // board 2 holds a brick
    struct Case {
        int bricks, anims, blasts;
        bool ends;
    };
    for (const Case& k : {Case{1, 0, 0, false}, Case{0, 1, 0, false}, Case{0, 0, 1, false},
                          Case{0, 0, 0, true}, Case{-1, 0, 0, true}}) {
        clearGameLists();
        board.boardIndex = 0;
        // Each case resets the board index and end flags so a board ended by one case does not
        // carry into the next.
        board.levelOver = board.levelCompleted = 0;
        std::memset(board.brickGrid, 0, sizeof board.brickGrid);
        board.bricksLeft = k.bricks;
        addBall(300, 200, 3, -4);
        for (int i = 0; i < k.anims; ++i) {
            startBrickFlash(10, 10, 1);
        }
        for (int i = 0; i < k.blasts; ++i) {
            startBlast(100, 300);
        }
        game::frame();
        EXPECT_EQ(board.boardIndex, k.ends ? 1 : 0)
            << "a board ends when no brick is left to destroy and no brick animation or blast "
               "runs (bricks left "
            << k.bricks << ", animations " << k.anims << ", blasts " << k.blasts << ")";
    }
}

TEST_F(GameScreen, RunningGameTurnsItsColoursEvery20Ms) {
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    addBall(300, 200, 3, -4);
    for (int i = 224; i <= 231; ++i) {
        // Each colour's red is its own index so a turn shows up as a neighbour's value.
        currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
    }
    // The frame's flip waits for the display before the turn is judged: measure how long.
    setHeadlessClock(5000);
    frameState.paletteCycleTime = 5000;
    // This first frame only measures the time at which the turn is judged, since the flip waits
    // first.
    game::frame();
    const std::uint32_t judged = currentTimeMs();
    for (int i = 224; i <= 231; ++i) {
        currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
    }
    setHeadlessClock(5000);
    // The clock is reset to 5000 each time so every frame judges at the same measured time.
    frameState.paletteCycleTime = judged - 19;
    game::frame();
    EXPECT_EQ(currentPalette[224].peRed, 224) << "no colour turn 19 ms after the last";
    setHeadlessClock(5000);
    // 20 ms since the last turn is enough: colour 224 takes 225's value and 231 takes 224's, a
    // turn downward.
    frameState.paletteCycleTime = judged - 20;
    game::frame();
    EXPECT_EQ(currentPalette[224].peRed, 225) << "the game turns colours 224..231 every 20 ms";
    EXPECT_EQ(currentPalette[231].peRed, 224) << "the game turns colours 224..231 down";
    EXPECT_EQ(frameState.paletteCycleTime, judged) << "the turn's time is kept for the next one";
}

TEST_F(GameScreen, RightClickIsDroppedWithoutEffect) {
    cellAt(0, 0) = 1;
    board.bricksLeft = 1;
    // The ball is held on the paddle with guns on, so a left click here would both launch and
    // fire.
    Ball& b = addBall(316, 442, 0, 0);
    b.held = 1;
    b.heldOffset = -4;
    effects.gunsOn = 1;
    input.mouseButton = 2;
    game::frame();
    // Two frames are run because a click is acted on in the frame after it is taken.
    game::frame();
    EXPECT_EQ(input.mouseButton, 0) << "a right press is taken and forgotten";
    EXPECT_EQ(frameState.clickedThisFrame, 0) << "a right press launches nothing";
    EXPECT_EQ(b.held, 1) << "a right press launches nothing";
    EXPECT_EQ(bulletList.size(), 0) << "a right press fires nothing";
}

TEST_F(GameScreen, PaintShowsTheBoardAndPausedInTheMiddle) {
    // Glyphs 10 wide and 8 high for the word, in the game's font bank: with one pixel between
    // letters "PAUSED" is 66 wide, centred on x 320 (x 287..351), standing on baseline 240.
    selectSpriteBank(1);
    // Glyphs go in slots 1..6 and count ends as the highest slot used, 6.
    int index = 1;
    for (char ch : std::string("PAUSED")) {
        auto* glyph = new Sprite;
        glyph->width = 10;
        glyph->height = 8;
        glyph->sourceRect = RECT{0, 0, 10, 8};
        glyph->characterCode = ch;
        glyph->surface = createSurface(10, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        // Colour 77 marks glyph pixels so the scan below can find the word.
        fillSurface(glyph->surface, 77);
        glyph->surface->colourKeyed = true;
        glyph->pitch = glyph->surface->pitch;
        spriteBanks[1].sprites[index] = glyph;
        spriteBanks[1].count = index++;
    }
    selectSpriteBank(BRICK_SPRITE_BANK);
    selectFontBank(1);
    // Cell (3, 3) lies at x 20 + 3 * 30 and y 50 + 3 * 15; the pixel checks add 15 and 7 to land
    // inside it.
    cellAt(3, 3) = BRICK_THREE_HITS;
    struct Case {
        int paused, windowed, backBuffers;
        bool backCopied;
    };
    for (const Case& k :
         {Case{0, 0, 1, true}, Case{1, 0, 1, true}, Case{1, 1, 1, false}, Case{0, 0, 0, false}}) {
        session.paused = k.paused;
        display.windowed = k.windowed;
        display.backBufferCount = k.backBuffers;
        // The back buffer is filled with 7 first so a copy into it, or its absence, can be seen.
        fillSurface(display.backSurface, 7);
        game::paint();
        std::vector<const IDirectDrawSurface*> shown = {display.frontSurface};
        if (k.backCopied) {
            shown.push_back(display.backSurface);
        }
        const std::string what = "painted with paused " + std::to_string(k.paused) + ", windowed " +
                                 std::to_string(k.windowed) + ", " + std::to_string(k.backBuffers) +
                                 " back buffers";
        for (const IDirectDrawSurface* surface : shown) {
            EXPECT_EQ(pixelAt(surface, 20 + 90 + 15, 50 + 45 + 7), 5)
                << "the board's bricks are shown, " << what;
            // Cell (4, 3) holds no brick, so the play-field picture shows through.
            EXPECT_EQ(pixelAt(surface, 20 + 120 + 15, 50 + 45 + 7), PICTURE_COLOUR)
                << "the play-field picture is shown, " << what;
            // Bounding box of all colour-77 pixels; right stays -1 if none is found.
            int left = 640, right = -1, top = 480, bottom = -1;
            for (int y = 200; y < 280; ++y) {
                for (int x = 200; x < 440; ++x) {
                    if (pixelAt(surface, x, y) == 77) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            if (k.paused == 1) {
                // Each glyph advances 11 pixels, so six take 66 and start at 320 - 33 = 287; the
                // last ends at 287 + 55 + 9 = 351 and rows 232..239 stand on 240.
                EXPECT_EQ((std::vector<int>{left, top, right, bottom}),
                          (std::vector<int>{287, 232, 351, 239}))
                    << "PAUSED centred on x 320 on baseline 240, " << what;
            } else {
                EXPECT_EQ(right, -1) << "no PAUSED while playing, " << what;
            }
        }
        if (!k.backCopied) {
            // x 125, y 102 lies inside the brick at cell (3, 3), so the untouched fill of 7 shows
            // the back buffer was not painted.
            EXPECT_EQ(pixelAt(display.backSurface, 125, 102), 7)
                << "the back buffer is left alone, " << what;
        }
    }
    session.paused = 0;
}

TEST_F(GameScreen, EnterStartsBoardOneWithTheBoltCutFromItsPicture) {
    std::memset(boardSet, 0, sizeof boardSet);
    // Index 5 is cell (5, 0) of board 1, checked after enter.
    boardSet[5] = 9;
    session.score = 1234;
    session.lives = 1;
    board.boardIndex = 7;
    session.paused = 1;
    session.paddleFrame = 2;
    // The working directory is saved and restored around enter because it and the checks load
    // files by relative name.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(PELLOID_DATA_DIR), 0);
    game::enter();
    // The bolt picture and the field picture are loaded again here to compare against what enter
    // produced.
    IDirectDrawSurface* picture =
        createSurface(640, 480, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    loadPcx(picture, "bigbolt.pcx", PCX_PALETTE_NONE, 0, 0);
    IDirectDrawSurface* field =
        createSurface(640, 480, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    loadPcx(field, "mbbkgrnd.pcx", PCX_PALETTE_NONE, 0, 0);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(std::string(spriteBanks[BRICK_SPRITE_BANK].fileName), "mball2.sbk")
        << "bank 0 holds the game's sprites";
    EXPECT_EQ(spriteBanks[BRICK_SPRITE_BANK].useVideoMemory, 1)
        << "the game's sprites are kept in video memory";
    EXPECT_EQ(std::string(spriteBanks[1].fileName), "thefont.sbk") << "bank 1 holds the font";
    EXPECT_EQ(spriteBanks[1].useVideoMemory, 0) << "the font is kept in system memory";
    EXPECT_EQ(currentBank, BRICK_SPRITE_BANK) << "the game draws from bank 0";
    int fieldDiffers = 0;
    // Every seventh row is sampled across the full width.
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; ++x) {
            fieldDiffers += pixelAt(display.pictureSurface, x, y) != pixelAt(field, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(fieldDiffers, 0) << "the play-field picture is mbbkgrnd.pcx at 0, 0";
    field->Release();
    EXPECT_EQ(session.score, 0) << "a game starts with no score";
    EXPECT_EQ(session.lives, 3) << "a game starts with three lives";
    EXPECT_EQ(board.boardIndex, 0) << "a game starts on board 1";
    EXPECT_EQ(cellAt(5, 0), 9) << "a game starts on board 1";
    EXPECT_EQ(session.paused, 0) << "a game starts unpaused";
    EXPECT_EQ(session.paddleFrame, 0) << "the paddle starts on its first frame";
    EXPECT_EQ(trackTarget, display.backSurface) << "full screen: drawing goes to the back buffer";
    EXPECT_EQ(restoreSource, display.backgroundSurface) << "erasing restores the board picture";
    // The bolt is x 0, y 0, 159 wide and 479 high of bigbolt.pcx, in sprite 1 of bank 2.
    const Sprite* bolt = spriteBanks[BOLT_SPRITE_BANK].sprites[BOLT_SPRITE];
    ASSERT_NE(bolt, nullptr) << "the bolt is cut into bank 2";
    ASSERT_NE(bolt->surface, nullptr) << "the bolt is cut into bank 2";
    EXPECT_EQ(bolt->width, 159) << "the bolt is 159 wide";
    EXPECT_EQ(bolt->height, 479) << "the bolt is 479 high";
    int differing = 0;
    // Every third row of the bolt is compared with the same place in bigbolt.pcx.
    for (int y = 0; y < 479; y += 3) {
        for (int x = 0; x < 159; ++x) {
            differing += pixelAt(bolt->surface, x, y) != pixelAt(picture, x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "the bolt is cut from the top-left corner of bigbolt.pcx";
    picture->Release();
    // Clears the game lists that enter filled so later tests start empty.
    clearGameLists();
}

TEST_F(GameScreen, PaddleFollowsTheMouseWithinItsRange) {
    struct Case {
        int mouse, paddle;
    };
    // With the base width the paddle's centre is clamped to 53..586; positions inside that range
    // are kept as given.
    for (const Case& k :
         {Case{0, 53}, Case{53, 53}, Case{300, 300}, Case{586, 586}, Case{639, 586}}) {
        // The real cursor is placed at the mouse position first so the test can see updatePaddle
        // move it back into range.
        SetCursorPos(k.mouse, 240);
        input.mouseX = k.mouse;
        input.mouseY = 240;
        updatePaddle();
        EXPECT_EQ(objects.paddleX, k.paddle) << "the paddle's centre for the mouse at " << k.mouse;
        EXPECT_EQ(input.mouseX, k.paddle) << "the cursor is held inside the paddle's range";
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, k.paddle) << "the cursor is moved into the paddle's range";
        EXPECT_EQ(cursor.y, 240) << "the cursor keeps its height";
    }
    // At four times the base width the range narrows to 149..490.
    objects.paddleWidth = 4 * BASE_WIDTH;
    input.mouseX = 0;
    updatePaddle();
    EXPECT_EQ(objects.paddleX, 149);
    input.mouseX = 639;
    updatePaddle();
    EXPECT_EQ(objects.paddleX, 490);
}

TEST_F(GameScreen, PaddleSpritesByWidthAndVariant) {
    // The held-ball paddles of the real data are 20 rows high: their bottom sits 14 rows below
    // the paddle's top, so they are lifted by 6. The guns paddle is lifted by 15.
    setPaddleSprites();
    struct Case {
        int width, guns, held, sprite, top, height;
    };
    for (const Case& k :
         {Case{BASE_WIDTH / 2, 0, 0, 64, 450, 14}, Case{4 * BASE_WIDTH, 0, 0, 80, 450, 14},
          Case{BASE_WIDTH, 1, 1, 108, 435, 14}, Case{BASE_WIDTH, 1, 0, 108, 435, 14},
          Case{BASE_WIDTH, 0, 1, 88, 444, 20}, Case{3 * BASE_WIDTH, 0, 1, 96, 444, 20}}) {
        objects.paddleWidth = k.width;
        effects.gunsOn = k.guns;
        frameState.ballHeld = k.held;
        // Frame 0 with its time set to now keeps the animation from stepping during the draw.
        session.paddleFrame = 0;
        session.paddleFrameTime = currentTimeMs();
        // The back buffer is cleared so only this draw's pixels are checked.
        fillSurface(display.backSurface, 0);
        drawPaddle();
        const int left = objects.paddleX - objects.paddleWidth / 2;
        const std::string what = "paddle sprite " + std::to_string(k.sprite);
        EXPECT_EQ(pixelAt(display.backSurface, left, k.top), k.sprite) << what << "'s top left";
        EXPECT_EQ(pixelAt(display.backSurface, left + k.width - 1, k.top + k.height - 1), k.sprite)
            << what << "'s bottom right";
        EXPECT_NE(pixelAt(display.backSurface, left, k.top + k.height), k.sprite)
            << what << " ends " << k.height << " rows below its top " << k.top;
        EXPECT_NE(pixelAt(display.backSurface, left - 1, k.top), k.sprite)
            << what << " starts at the paddle's left end";
    }
}

TEST_F(GameScreen, PaddleAnimatesEvery64Ms) {
    // Each drawing shows the frame from before its own step: 68, 69, 70, 71, then 68 again.
    setPaddleSprites();
    setHeadlessClock(10000);
    session.paddleFrame = 0;
    // Traced: each step comes 64 ms after the previous one (10064, 10128, 10192, 10256) and the
    // draw shows the frame from before that step, wrapping from 3 back to 0.
    session.paddleFrameTime = 10000;
    const int left = objects.paddleX - BASE_WIDTH / 2;
    struct Step {
        std::uint32_t clock;
        int shown, frameAfter;
    };
    for (const Step& k :
         {Step{10063, 68, 0}, Step{10064, 68, 1}, Step{10100, 69, 1}, Step{10128, 69, 2},
          Step{10192, 70, 3}, Step{10256, 71, 0}, Step{10256, 68, 0}}) {
        setHeadlessClock(k.clock);
        drawPaddle();
        EXPECT_EQ(pixelAt(display.backSurface, left, PADDLE_Y), k.shown)
            << "the paddle drawn at " << k.clock << " ms";
        EXPECT_EQ(session.paddleFrame, k.frameAfter)
            << "the paddle's frame after drawing at " << k.clock;
    }
}

TEST_F(GameScreen, ArcOverTheHeldPaddleIsInsetAndRecorded) {
    // The arc is copied from x = inset to width - inset of its sprite, 14 rows above the
    // paddle's top: the inset is 3 % of the width (64: 1, 128: 3; exactly 3 and 6 at 100 and
    // 200), 7.5 % with guns (64: 4, 128: 9; exactly 3 and 6 at 40 and 80).
    struct Case {
        int base, width, guns, inset, row;
    };
    setHeadlessClock(20000);
    // With guns the guns paddle (rows 435..448) hides all but the arc's last row, 449.
    for (const Case& k :
         {Case{BASE_WIDTH, BASE_WIDTH, 0, 1, 440}, Case{BASE_WIDTH, 2 * BASE_WIDTH, 0, 3, 440},
          Case{BASE_WIDTH, BASE_WIDTH, 1, 4, 449}, Case{BASE_WIDTH, 2 * BASE_WIDTH, 1, 9, 449},
          Case{100, 100, 0, 3, 440}, Case{100, 200, 0, 6, 440}, Case{40, 40, 1, 3, 449},
          Case{40, 80, 1, 6, 449}}) {
        // The sprites are rebuilt for each case's base so the widths match the case.
        setPaddleSprites(k.base);
        objects.paddleWidth = k.width;
        effects.gunsOn = k.guns;
        frameState.ballHeld = 1;
        fillSurface(display.backSurface, 0);
        resetDirtyRects();
        drawPaddle();
        const int left = objects.paddleX - objects.paddleWidth / 2;
        // Each width's four arcs start at 124 + 4 times its multiple of the base: 128 for the base
        // width, 132 for double.
        const int first = 124 + 4 * (k.width / k.base);
        const auto isArc = [&](int x) {
            const int c = pixelAt(display.backSurface, x, k.row);
            return c >= first && c < first + 4;
        };
        const std::string what = "the arc over a paddle " + std::to_string(k.width) +
                                 " wide, guns " + std::to_string(k.guns);
        EXPECT_EQ(effects.electricSprite >= first && effects.electricSprite < first + 4, true)
            << what << " is one of its width's four arcs";
        EXPECT_FALSE(isArc(left + k.inset - 1)) << what << " starts " << k.inset << " in";
        EXPECT_TRUE(isArc(left + k.inset)) << what << " starts " << k.inset << " in";
        EXPECT_TRUE(isArc(left + k.width - k.inset - 1)) << what << " ends " << k.inset << " in";
        EXPECT_FALSE(isArc(left + k.width - k.inset)) << what << " ends " << k.inset << " in";
        if (k.guns == 0) {
            // Row 435 holds no arc and row 436 does, so the arc's top is 450 - 14.
            const int c = pixelAt(display.backSurface, left + k.inset, 435);
            EXPECT_TRUE(c < first || c >= first + 4) << what << " starts 14 rows above the paddle";
            const int top = pixelAt(display.backSurface, left + k.inset, 436);
            EXPECT_TRUE(top >= first && top < first + 4)
                << what << " starts 14 rows above the paddle";
        }
        // The recorded rectangle starts at the copy and is a whole paddle wide.
        EXPECT_TRUE(
            test_support::inCurrentDirtyList(left + k.inset, 436, left + k.inset + k.width, 450))
            << what << " is recorded from its left end, a paddle wide, 14 high";
    }
}

TEST_F(GameScreen, ArcChangesEvery33MsAndWithTheWidth) {
    setPaddleSprites();
    frameState.ballHeld = 1;
    // A next time of 0 lets the first draw choose an arc at once.
    effects.electricNextTime = 0;
    effects.electricWidth = BASE_WIDTH;
    struct Step {
        std::uint32_t clock;
        int width;
        std::uint32_t nextTime; // when the arc may change next: 33 ms after each change
    };
    for (const Step& k :
         {Step{1000, BASE_WIDTH, 1033}, Step{1033, BASE_WIDTH, 1033}, Step{1034, BASE_WIDTH, 1067},
          Step{1040, 2 * BASE_WIDTH, 1073}, Step{1050, 2 * BASE_WIDTH, 1073}}) {
        setHeadlessClock(k.clock);
        objects.paddleWidth = k.width;
        drawPaddle();
        EXPECT_EQ(effects.electricNextTime, k.nextTime)
            << "the arc drawn at " << k.clock << " ms over a paddle " << k.width << " wide";
        EXPECT_EQ(effects.electricWidth, k.width) << "the arc is chosen for the paddle's width";
    }
    EXPECT_TRUE(effects.electricSprite >= 132 && effects.electricSprite < 136)
        << "a double-width paddle shows arcs 132..135";
}

TEST_F(GameScreen, PaddleStaysOnItsLine) {
    // Wrong values are set so updatePaddle must put them back.
    objects.paddleY = 400;
    objects.paddleSprite = 70;
    updatePaddle();
    EXPECT_EQ(objects.paddleY, PADDLE_Y) << "the paddle's top is always at y 450";
    EXPECT_EQ(objects.paddleSprite, PADDLE_SPRITE) << "the paddle's sprite is always 68";
}

} // namespace
} // namespace game_test
