// Level flow and the score panel: digits, life icons, the grey fade, lost lives, advancing
// boards, the last board and an empty set; the fades and waits between levels and on leaving;
// and the frame's part in the play: the guns' click, the lightning's disarming, the paused
// game's colour turn.
#include "fixture.h"

#include "platform/headless/headless.h"
#include "support/dirty_rects.h"
#include "support/fades.h"
#include "support/sound_calls.h"

#include <cmath>

namespace game_test {
namespace {

using Level = GameTest;

using test_support::fadeFrames;
using test_support::framesWaited;
using test_support::startClockOnAFrame;

// Sets all 256 entries to one colour, so a fade's pass count depends only on that colour's
// distance from the target.
void fillPalette(PALETTEENTRY* palette, PALETTEENTRY colour) {
    for (int i = 0; i < 256; ++i) {
        palette[i] = colour;
    }
}

// True only when all 256 entries hold exactly the given red, green and blue; peFlags is not
// compared.
bool paletteIs(const PALETTEENTRY* palette, int red, int green, int blue) {
    for (int i = 0; i < 256; ++i) {
        if (palette[i].peRed != red || palette[i].peGreen != green || palette[i].peBlue != blue) {
            return false;
        }
    }
    return true;
}

TEST_F(Level, PanelErasesTheRoomOfEveryDigit) {
    // Background 7 marks the pixels the panel leaves alone, while the erased digit room reads
    // PICTURE_COLOUR.
    fillSurface(display.backgroundSurface, 7);
    session.score = 1234567;
    // The shown score differs from the score, which forces the redraw. The old value has six
    // digits and the new one seven, and the erased room matches the seven.
    session.scoreShown = 999999;
    updateScorePanel();
    EXPECT_EQ(session.scoreShown, 1234567);
    // Each digit gets a room 35 pixels wide from x 20, so seven digits span x 20 to 265 over rows
    // 0 to 32, and that rectangle is listed in both dirty lists.
    EXPECT_TRUE(test_support::inBothDirtyLists(20, 0, 20 + 35 * 7, 32));
    // x 264 is the room's last column and is erased; x 265 and x 19 lie just outside and keep the
    // fill.
    EXPECT_EQ(pixelAt(display.backgroundSurface, 264, 31), PICTURE_COLOUR);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 265, 31), 7);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 19, 10), 7);
}

TEST_F(Level, ScoreDigitsStandOnBaseline31FromX30) {
    // A glyph 10 wide and 8 high for the digit 7, in the game's font bank.
    selectSpriteBank(1);
    auto* glyph = new Sprite;
    glyph->width = 10;
    glyph->height = 8;
    glyph->sourceRect = RECT{0, 0, 10, 8};
    glyph->characterCode = '7';
    glyph->surface = createSurface(10, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    // Colour 77 marks the glyph's pixels on the background.
    fillSurface(glyph->surface, 77);
    glyph->surface->colourKeyed = true;
    glyph->pitch = glyph->surface->pitch;
    spriteBanks[1].sprites[1] = glyph;
    spriteBanks[1].count = 1;
    selectSpriteBank(BRICK_SPRITE_BANK);
    selectFontBank(1);
    session.score = 7;
    updateScorePanel();
    const IDirectDrawSurface* bg = display.backgroundSurface;
    // These are the glyph's corners: top left at (30, 23), since 31 - 8 = 23, and bottom right at
    // (39, 30). The three checks after them sit just outside, to the left, below and above.
    EXPECT_EQ(pixelAt(bg, 30, 23), 77) << "the score starts at x 30, 8 rows above baseline 31";
    EXPECT_EQ(pixelAt(bg, 39, 30), 77) << "the score's baseline is 31";
    EXPECT_NE(pixelAt(bg, 29, 23), 77) << "the score starts at x 30";
    EXPECT_NE(pixelAt(bg, 30, 31), 77) << "the score's baseline is 31";
    EXPECT_NE(pixelAt(bg, 30, 22), 77) << "the score's baseline is 31";
}

TEST_F(Level, PanelRedrawsOnlyOnChange) {
    session.score = 50;
    session.scoreShown = 50;
    updateScorePanel();
    // When the score equals the shown score, the current dirty list stays empty, so nothing is
    // marked for redraw.
    EXPECT_EQ(dirtyLists[currentDirtyList].count, 0);
}

TEST_F(Level, ScoreWrapsPastNineDigits) {
    struct Case {
        std::int32_t score, shown;
    };
    // 1000000000 and -5 fall outside 0..999999999 and both become 0, while 999999999 and 998000000
    // are kept.
    for (const Case& k : {Case{1000000000, 0}, Case{-5, 0}, Case{999999999, 999999999},
                          Case{998000000, 998000000}}) {
        // scoreShown starts at 1, which differs from every case's score, so each case goes through
        // the redraw.
        session.scoreShown = 1;
        session.score = k.score;
        updateScorePanel();
        EXPECT_EQ(session.score, k.shown) << "the score wraps to 0 past 999999999: " << k.score;
        EXPECT_EQ(session.scoreShown, k.shown)
            << "the score wraps to 0 past 999999999: " << k.score;
    }
}

TEST_F(Level, LifeIconsFillTwoRows) {
    // Twelve lives show eleven icons, 22 pixels apart. The top row holds x 598, 576, ... 400, and
    // the second row starts again at 598.
    session.lives = 12;
    drawScorePanel();
    const IDirectDrawSurface* bg = display.backgroundSurface;
    // Eleven spare lives: ten in the top row from x 598 leftward, one below.
    for (int i = 0; i < 10; ++i) {
        // The probe is one pixel in from each icon's left edge. The test bank fills each sprite
        // with its own index, so the pixel reads LIVES_ICON_SPRITE.
        EXPECT_EQ(pixelAt(bg, 598 - 22 * i + 1, 3), LIVES_ICON_SPRITE) << i;
    }
    // An eleventh top-row slot, at x 379, stays picture because each row holds ten icons.
    EXPECT_EQ(pixelAt(bg, 598 - 22 * 10 + 1, 3), PICTURE_COLOUR);
    EXPECT_EQ(pixelAt(bg, 598 + 1, 15), LIVES_ICON_SPRITE);
    EXPECT_EQ(pixelAt(bg, 576 + 1, 15), PICTURE_COLOUR);
    // The dirty room runs from 620 - 22 x 11 = 378 to 620 over rows 0 to 16.
    EXPECT_TRUE(test_support::inBothDirtyLists(620 - 22 * 11, 0, 620, 16));
}

TEST_F(Level, LivesAreCappedAtTwenty) {
    session.lives = 23;
    drawScorePanel();
    EXPECT_EQ(session.lives, 20) << "the game holds at most 20 lives";
    // Nineteen spare lives: ten icons in the top row, nine below; the room cleared is that of
    // ten icons, counted before the cap.
    const IDirectDrawSurface* bg = display.backgroundSurface;
    // Nineteen spare icons put the second row's ninth at 598 - 22 x 8 = 422, and the slot at 400
    // stays empty.
    EXPECT_EQ(pixelAt(bg, 598 - 22 * 8 + 1, 15), LIVES_ICON_SPRITE) << "ninth icon, second row";
    EXPECT_EQ(pixelAt(bg, 598 - 22 * 9 + 1, 15), PICTURE_COLOUR) << "no tenth in the second row";
    EXPECT_TRUE(test_support::inBothDirtyLists(620 - 22 * 11, 0, 620, 16))
        << "the life icons' room, both buffers";
}

TEST_F(Level, LostLifeGreysThePaletteAndKeepsTheBoard) {
    // The picture has (30, 60, 91) in every entry, so the grey can be checked against one value.
    for (PALETTEENTRY& e : targetPalette) {
        e = PALETTEENTRY{30, 60, 91, 0};
    }
    // Bricks left on the board show that a lost life leaves the cells as they were.
    cellAt(4, 4) = 1;
    cellAt(5, 4) = 9;
    addBall(100, 100, 1, 1);
    // This is the last life: losing it drops lives to 0.
    session.lives = 1;
    loseLife();
    EXPECT_EQ(session.lives, 0);
    EXPECT_EQ(session.scoreShown, SCORE_REDRAW);
    // checkLevelOver does the rest: it fades to grey, empties the balls and, with no life left,
    // switches to the high score screen.
    checkLevelOver();
    // Every entry becomes 60 in all three channels; 60 is also the truncated mean of 30, 60 and 91
    // (181 / 3).
    for (const PALETTEENTRY& e : targetPalette) {
        EXPECT_EQ(e.peRed, 60);
        EXPECT_EQ(e.peGreen, 60);
        EXPECT_EQ(e.peBlue, 60);
    }
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(cellAt(4, 4), 1);
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_HIGH_SCORES);
}

TEST_F(Level, LostLifeStartsAgainOnTheSameBoard) {
    cellAt(4, 4) = 1;
    cellAt(5, 4) = 9;
    // The indestructible brick is not counted. bricksLeft comes back as 2 from the cells holding 1
    // and 9, even though it was set to 99.
    cellAt(6, 4) = BRICK_INDESTRUCTIBLE;
    board.bricksLeft = 99;
    addBall(100, 100, 1, 1);
    // These are leftovers the restart must clear: an explosion in progress, every effect and a
    // double-width paddle.
    board.cellExploding[3] = 1;
    effects.gunsOn = effects.catchOn = effects.throughOn = effects.dropBricksArmed = 1;
    objects.paddleWidth = 2 * BASE_WIDTH;
    loseLife();
    checkLevelOver();
    // The fixture starts with three lives, so one loss leaves two and the level goes on.
    EXPECT_EQ(session.lives, 2);
    EXPECT_EQ(board.levelOver, 0);
    EXPECT_EQ(board.bricksLeft, 2);
    EXPECT_EQ(cellAt(4, 4), 1);
    EXPECT_EQ(board.cellExploding[3], 0);
    EXPECT_EQ(effects.gunsOn + effects.catchOn + effects.throughOn + effects.dropBricksArmed, 0);
    EXPECT_EQ(objects.paddleWidth, BASE_WIDTH);
    // The balls are replaced by one held ball at BALL_SPEED_START, while the board itself is not
    // reloaded, as cell (4, 4) shows.
    ASSERT_EQ(ballList.size(), 1);
    EXPECT_EQ(objects.ballCount, 1);
    EXPECT_EQ(ballList.head->held, 1);
    EXPECT_EQ(ballList.head->speed, BALL_SPEED_START);
    EXPECT_EQ(screenChangePending, 0);
}

TEST_F(Level, ClearedBoardLoadsTheNext) {
    // Boards sit 400 cells apart in boardSet, so board 3 starts at 1200, and its cells 7 and 8
    // land in row 0 at columns 7 and 8.
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[400 * 3 + 7] = 1;
    boardSet[400 * 3 + 8] = BRICK_INDESTRUCTIBLE;
    board.boardIndex = 2;
    // advanceLevel moves to board 3 and marks the level completed; checkLevelOver then loads that
    // board.
    advanceLevel();
    EXPECT_EQ(board.boardIndex, 3);
    EXPECT_EQ(board.levelCompleted, 1);
    checkLevelOver();
    EXPECT_EQ(cellAt(7, 0), 1);
    // Only the type-1 brick counts, not the indestructible one in cell 8.
    EXPECT_EQ(board.bricksLeft, 1);
    // A finished board costs no life, so lives stay at the fixture's three.
    EXPECT_EQ(session.lives, 3);
    EXPECT_EQ(board.levelOver, 0);
    EXPECT_EQ(screenChangePending, 0);
}

TEST_F(Level, FiftiethBoardLeadsToTheMenu) {
    // Every cell is nonzero, so no board is empty and only reaching index 50 can end the set.
    std::memset(boardSet, 1, sizeof boardSet);
    board.boardIndex = 49;
    advanceLevel();
    EXPECT_EQ(board.boardIndex, 50);
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
    checkLevelOver();
    // No further level starts; the screen stays black until the menu comes.
    EXPECT_EQ(board.levelOver, 1);
    EXPECT_EQ(ballList.size(), 0);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
}

TEST_F(Level, EmptyNextBoardEndsTheGame) {
    std::memset(boardSet, 0, sizeof boardSet);
    boardSet[400 * 5 + 1] = BRICK_INDESTRUCTIBLE; // nothing to destroy
    board.boardIndex = 4;
    // advanceLevel ends the game at once by dropping lives to 0 and choosing the main menu.
    // checkLevelOver then finds no lives and sends the game to the high scores instead.
    advanceLevel();
    EXPECT_EQ(session.lives, 0);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
    checkLevelOver();
    EXPECT_EQ(nextScreen, SCREEN_HIGH_SCORES);
}

TEST_F(Level, FadesAndWaitsBetweenLevels) {
    // The picture's palette is (30, 60, 91) everywhere and shown as it is. A lost life fades to
    // its grey, 60, by steps of 3 (11 changing passes and the final one), then to black by steps
    // of 6 (10 and 1); a finished board only fades to black (16 and 1). The game over then
    // waits 30 frame periods. Every pass waits one frame.
    struct Case {
        const char* what;
        int lives;
        bool lost;
        int frames;
    };
    for (const Case& k : {Case{"last life lost", 1, true, 12 + 11 + 30},
                          Case{"fiftieth board finished", 3, false, 17}}) {
        fillPalette(targetPalette, PALETTEENTRY{30, 60, 91, 0});
        fillPalette(currentPalette, PALETTEENTRY{30, 60, 91, 0});
        // The state is set again for each case (palettes, end flags, the pending screen change,
        // lives and board 49 of a full set), so the second case does not inherit the first one's
        // ending.
        board.levelOver = board.levelCompleted = 0;
        screenChangePending = 0;
        session.lives = k.lives;
        board.boardIndex = 49;
        std::memset(boardSet, 1, sizeof boardSet);
        if (k.lost) {
            loseLife();
        } else {
            advanceLevel();
        }
        startClockOnAFrame();
        checkLevelOver();
        EXPECT_EQ(framesWaited(), k.frames) << k.what << ": fades and the game over's wait";
        EXPECT_TRUE(paletteIs(currentPalette, 0, 0, 0)) << k.what << ": the screen ends black";
        if (k.lost) {
            EXPECT_TRUE(paletteIs(targetPalette, 60, 60, 60)) << k.what << ": grey fade";
        } else {
            EXPECT_TRUE(paletteIs(targetPalette, 30, 60, 91)) << k.what << ": no grey fade";
        }
        // After either ending, the centre of the front surface reads 0.
        EXPECT_EQ(pixelAt(display.frontSurface, 320, 240), 0) << k.what;
        EXPECT_EQ(board.levelOver, 1) << k.what << ": nothing starts after the end";
    }
}

TEST_F(Level, LeavingFadesOutUnlessTheLevelIsAlreadyOver) {
    struct Case {
        int levelOver;
        int frames;
        int shown;
    };
    // Leaving fades the whole palette from full brightness to black by steps of 6.
    for (const Case& k : {Case{0, fadeFrames(255, 6), 0}, Case{1, 0, 255}}) {
        fillPalette(currentPalette, PALETTEENTRY{255, 255, 255, 0});
        board.levelOver = k.levelOver;
        startClockOnAFrame();
        game::leave(1);
        EXPECT_EQ(framesWaited(), k.frames) << "leaving with levelOver " << k.levelOver;
        EXPECT_TRUE(paletteIs(currentPalette, k.shown, k.shown, k.shown))
            << "leaving with levelOver " << k.levelOver;
    }
}

TEST_F(Level, ALostLifeExplodesWhereThePaddleIs) {
    test_support::startSoundWithSlots({SOUND_PADEXPLO});
    objects.paddleX = 100;
    // paddleHitX is set far from paddleX to show that the pan follows paddleX: 100 x 1.5625 - 500
    // = -343.75, cut to -343, whereas 400 would give 125.
    objects.paddleHitX = 400;
    loseLife();
    // Pan trunc(100 x 1.5625 - 500).
    EXPECT_EQ(test_support::describe(test_support::takeSoundCalls()),
              "stop 14 pan 0 vol 0, play 14 pan -343 vol 0")
        << "the lost life's explosion at the paddle";
    test_support::stopTestSound();
    // A lost life ends the level without completing it.
    EXPECT_EQ(board.levelOver, 1);
    EXPECT_EQ(board.levelCompleted, 0);
}

TEST_F(Level, AClickFiresOnlyWithGunsAndFewerThanSixBullets) {
    // Two bricks keep the board going and no lightning armed; the bullets fly over empty
    // columns.
    cellAt(0, 0) = 1;
    cellAt(1, 0) = 1;
    struct Case {
        int guns, before, after;
    };
    // With guns, 5 bullets in flight become 7, 6 stay 6 and 0 become 2; without guns nothing
    // fires. A shot adds two bullets, so five in flight still allow one more pair.
    for (const Case& k : {Case{1, 5, 7}, Case{1, 6, 6}, Case{1, 0, 2}, Case{0, 0, 0}}) {
        // Each case starts from empty lists and counts, with an unfinished board of two bricks and
        // a ball heading up to keep the level going.
        clearGameLists();
        objects.bulletCount = 0;
        board.bricksLeft = 2;
        board.levelOver = 0;
        addBall(300, 200, 0, -1);
        for (int i = 0; i < k.before; ++i) {
            bulletList.add();
            static_cast<Bullet&>(*bulletList.current) = Bullet{300, 300, 300, 300};
            ++objects.bulletCount;
        }
        effects.gunsOn = k.guns;
        input.mouseButton = 1;
        game::frame();
        EXPECT_EQ(objects.bulletCount, k.after)
            << "guns " << k.guns << ", a click with " << k.before << " bullets in flight";
        EXPECT_EQ(input.mouseButton, 0) << "a press fires once";
        EXPECT_EQ(frameState.clickedThisFrame, 1) << "the click is taken with or without guns";
        if (k.before > 0) {
            // Every sprite of the test bank is filled with its own index.
            EXPECT_EQ(headlessShownPixels()[292 * 640 + 300], BULLET_SPRITE)
                << "bullets in flight are drawn where they climbed to";
        }
    }
}

TEST_F(Level, TheLightningIsDisarmedWhenBricksAppearAgain) {
    // Two bricks remain while lightningTime is armed, so one frame must disarm it and stop the hum
    // before any other sound call.
    test_support::startSoundWithSlots({SOUND_VOLTAGE});
    cellAt(0, 0) = 1;
    cellAt(1, 0) = 1;
    board.bricksLeft = 2;
    effects.lightningTime = 123456;
    addBall(300, 200, 0, -1);
    game::frame();
    EXPECT_EQ(effects.lightningTime, 0) << "more than one brick disarms the lightning";
    const std::vector<test_support::SoundCall> calls = test_support::takeSoundCalls();
    test_support::stopTestSound();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "stop") << "the hum stops at once";
    EXPECT_EQ(calls.front().slot, SOUND_VOLTAGE) << "the hum stops at once";
}

TEST_F(Level, ThePausedGameTurnsItsColoursEvery32Ms) {
    // Entries 223 to 232 carry their own index in red, which makes each rotation step visible; 223
    // and 232 are the untouched neighbours.
    for (int i = 223; i <= 232; ++i) {
        currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
    }
    session.paused = 1;
    setHeadlessClock(5000);
    // The last turn is at 5000. At 5031, 31 ms later, it is too early; at 5032, 32 ms later, the
    // colours turn.
    frameState.paletteCycleTime = 5000;
    setHeadlessClock(5031);
    game::frame();
    EXPECT_EQ(currentPalette[224].peRed, 224) << "no colour turn 31 ms after the last";
    setHeadlessClock(5032);
    game::frame();
    // The turn moves each of 224..231 down by one: entry i takes the colour of i + 1, and 231
    // takes the old 224.
    EXPECT_EQ(currentPalette[224].peRed, 225) << "the paused game turns colours 224..231 down";
    EXPECT_EQ(currentPalette[231].peRed, 224) << "the paused game turns colours 224..231 down";
    EXPECT_EQ(currentPalette[223].peRed, 223) << "only colours 224..231 turn";
    EXPECT_EQ(currentPalette[232].peRed, 232) << "only colours 224..231 turn";
    // The turn records its own time, so the next one is due at 5064 and 5063 brings none.
    EXPECT_EQ(frameState.paletteCycleTime, 5032u);
    setHeadlessClock(5063);
    game::frame();
    EXPECT_EQ(currentPalette[224].peRed, 225) << "the next turn waits 32 ms again";
    session.paused = 0;
}

TEST_F(Level, StartLevelPutsOneHeldBallOnABasePaddleWithEveryEffectOff) {
    // With the mouse at x 300 and a paddle four base widths wide, the paddle is centred using the
    // old width, 300 - 2 x BASE_WIDTH, before the width is reset.
    input.mouseX = 300;
    objects.paddleWidth = 4 * BASE_WIDTH;
    objects.paddleY = 440;
    objects.paddleSprite = 70;
    objects.paddleHitY = 440;
    cellAt(3, 3) = 1;
    cellAt(4, 3) = BRICK_INDESTRUCTIBLE;
    cellAt(5, 3) = 9;
    // The value 40 is stale; the recount finds 2, from the cells holding 1 and 9.
    board.bricksLeft = 40;
    objects.capsuleCount = 1;
    objects.bulletCount = 5;
    objects.ballCount = 4;
    frameState.clickedThisFrame = 1;
    frameState.paletteCycleTime = 777;
    effects.lightningTime = 1234;
    effects.boltFrames = 3;
    effects.electricNextTime = 99;
    effects.electricSprite = 5;
    effects.electricWidth = 64;
    effects.gunsOn = effects.catchOn = effects.throughOn = effects.dropBricksArmed = 1;
    effects.slowDownPending = effects.speedUpPending = effects.altBallPending =
        effects.splitPending = effects.fireballPending = 1;
    board.levelOver = board.levelCompleted = 1;
    test_support::startSoundWithSlots({SOUND_VOLTAGE});
    // The hum plays looped at volume -100. takeSoundCalls then drops that play call, so only
    // startLevel's calls are checked.
    playSoundLooped(SOUND_VOLTAGE, 0, 0, -100);
    test_support::takeSoundCalls();
    startLevel();
    // The stop carries the volume the loop was started with, -100.
    EXPECT_EQ(test_support::describe(test_support::takeSoundCalls()), "stop 21 pan 0 vol -100")
        << "a new level silences the lightning's hum";
    test_support::stopTestSound();
    EXPECT_EQ(board.bricksLeft, 2) << "the bricks are counted again";
    EXPECT_EQ(objects.paddleX, 300 - 2 * BASE_WIDTH) << "placed with the old width";
    EXPECT_EQ(objects.paddleWidth, BASE_WIDTH) << "every level starts with the base paddle";
    EXPECT_EQ(objects.paddleSprite, PADDLE_SPRITE);
    EXPECT_EQ(objects.paddleY, PADDLE_Y);
    // Each one on its own: a sum would let a value left at 1 and another at -1 pass.
    struct Cleared {
        const char* name;
        long long value;
        const char* rule;
    };
    const Cleared cleared[] = {
        {"paddleHitX", objects.paddleHitX, "no paddle hit carries over"},
        {"paddleHitY", objects.paddleHitY, "no paddle hit carries over"},
        {"capsuleCount", objects.capsuleCount, "no capsule carries over"},
        {"bulletCount", objects.bulletCount, "no bullet carries over"},
        {"clickedThisFrame", frameState.clickedThisFrame, "no click carries over"},
        {"paletteCycleTime", frameState.paletteCycleTime, "the palette cycle starts again"},
        {"lightningTime", effects.lightningTime, "the lightning starts disarmed"},
        {"boltFrames", effects.boltFrames, "the lightning starts disarmed"},
        {"electricNextTime", effects.electricNextTime, "no arc"},
        {"electricSprite", effects.electricSprite, "no arc"},
        {"electricWidth", effects.electricWidth, "no arc"},
        {"gunsOn", effects.gunsOn, "effects end with the level"},
        {"catchOn", effects.catchOn, "effects end with the level"},
        {"throughOn", effects.throughOn, "effects end with the level"},
        {"dropBricksArmed", effects.dropBricksArmed, "effects end with the level"},
        {"slowDownPending", effects.slowDownPending, "pending ball effects end with the level"},
        {"speedUpPending", effects.speedUpPending, "pending ball effects end with the level"},
        {"altBallPending", effects.altBallPending, "pending ball effects end with the level"},
        {"splitPending", effects.splitPending, "pending ball effects end with the level"},
        {"fireballPending", effects.fireballPending, "pending ball effects end with the level"},
        {"levelOver", board.levelOver, "a new level is not over"},
        {"levelCompleted", board.levelCompleted, "a new level is not over"},
    };
    for (const Cleared& c : cleared) {
        EXPECT_EQ(c.value, 0) << c.name << ": " << c.rule;
    }
    ASSERT_EQ(ballList.size(), 1) << "one ball";
    EXPECT_EQ(objects.ballCount, 1) << "one ball";
    EXPECT_EQ(ballList.head->held, 1) << "the ball rests on the paddle";
    EXPECT_EQ(ballList.head->heldOffset, 0);
}

TEST_F(Level, ALevelStartsWithAFadeIn) {
    fillPalette(targetPalette, PALETTEENTRY{60, 60, 60, 0});
    fillPalette(currentPalette, PALETTEENTRY{0, 0, 0, 0});
    // A brick at (2, 2) lets the test check that the board was painted before the fade.
    cellAt(2, 2) = 1;
    startClockOnAFrame();
    startLevel();
    // From black to 60 by steps of 6: 10 changing passes and the final one.
    EXPECT_EQ(framesWaited(), 11) << "a level fades in";
    EXPECT_TRUE(paletteIs(currentPalette, 60, 60, 60)) << "a level fades in to its picture";
    EXPECT_EQ(shownCell(2, 2), brickSprite(1)) << "the board is painted before the fade";
}

TEST_F(Level, LeaveEmptiesEveryList) {
    // The lists get one ball, one bullet and one spark. levelOver is set so leaving skips the fade
    // and waits no frame.
    addBall(1, 1, 1, 1);
    bulletList.add();
    sparkList.add();
    board.levelOver = 1;
    game::leave(0);
    EXPECT_EQ(ballList.size() + bulletList.size() + sparkList.size(), 0);
}

} // namespace
} // namespace game_test
