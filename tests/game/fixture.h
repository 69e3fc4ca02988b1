// The game on a blank headless display without its screen's enter: sprites of known sizes and
// colours in the brick bank, empty lists, an empty grid, every effect off, and the game as the
// current screen.
#pragma once

#include "support/headless_display.h"
#include "support/play_field_sizes.h"
#include "support/sound_calls.h"

#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/guns.h"
#include "game/level.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "services/random.h"
#include "services/trig.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/present.h"
#include "video/sprites.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace game_test {

using test_support::Bytes;
using test_support::createDisplayOnce;
using test_support::createSurface;
using test_support::fillSurface;
using test_support::pixelAt;

// The ball rules' literal cases are worked out for a ball of 8 (the data set's is 10, as the
// effects' fixture has it): the size only moves the edges those cases name.
constexpr int BALL_SIZE = 8;
using test_support::BASE_WIDTH;
using test_support::PADDLE_HEIGHT;
// Every brick sprite is filled with its index, so a cell shows which sprite drew it.
constexpr int PICTURE_COLOUR = 250;

inline std::int8_t& cellAt(int column, int row) {
    return board.brickGrid[column + GRID_COLUMNS * row];
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        createDisplayOnce();
        buildTrigTables();
        clearGameLists();
        currentScreen = SCREEN_GAME;
        screenChangePending = 0;
        freeAllSpriteBanks();
        for (int i = 1; i < MAX_SPRITE_SLOTS; ++i) {
            setSprite(i, 30, 15);
        }
        for (int s : {NORMAL_BALL_SPRITE, ALT_BALL_SPRITE, FIREBALL_SPRITE}) {
            setSprite(s, BALL_SIZE, BALL_SIZE);
        }
        for (int s = 64; s < 144; ++s) {
            setSprite(s, BASE_WIDTH / 2 * (1 + (s - 64) % 20 / 4), PADDLE_HEIGHT);
        }
        setSprite(PADDLE_SPRITE, BASE_WIDTH, PADDLE_HEIGHT);
        setSprite(LIVES_ICON_SPRITE, 16, 6);
        selectSpriteBank(BRICK_SPRITE_BANK);
        test_support::resetDisplay();
        fillSurface(display.pictureSurface, PICTURE_COLOUR);
        resetSession();
        resetBoardState();
        resetObjects();
        clearLevelEffects();
        resetFrameState();
        // The paddle (BASE_WIDTH wide, its sprite's width) in the middle, where it was drawn.
        objects.paddleX = objects.paddleHitX = 320;
        objects.paddleHitY = PADDLE_Y;
        input.mouseX = 320;
        input.mouseY = 240;
        input.mouseButton = 0;
        input.ctrlHeld = 0;
        setRandomState(1);
    }

    void TearDown() override {
        clearGameLists();
        freeAllSpriteBanks();
    }

  public:
    // A sprite of the given size whose surface is filled with its own index.
    static void setSprite(int index, int width, int height) {
        selectSpriteBank(BRICK_SPRITE_BANK);
        freeSprite(index);
        auto* s = new Sprite;
        s->width = width;
        s->height = height;
        s->sourceRect = RECT{0, 0, width, height};
        s->surface = createSurface(width, height, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        fillSurface(s->surface, index);
        s->surface->colourKeyed = true;
        s->pitch = s->surface->pitch;
        spriteBanks[BRICK_SPRITE_BANK].sprites[index] = s;
        spriteBanks[BRICK_SPRITE_BANK].count =
            std::max(spriteBanks[BRICK_SPRITE_BANK].count, index);
    }

    static Ball& addBall(int x, int y, int dx, int dy, int speed = 5) {
        ballList.add();
        Ball& b = *ballList.current;
        b = Ball{x, y, dx, dy, NORMAL_BALL_SPRITE, 60, speed, 0, 0, 0, 0};
        ++objects.ballCount;
        return b;
    }

    // The brick picture of one cell on the background surface: the colour at its centre.
    static int shownCell(int column, int row) {
        return pixelAt(display.backgroundSurface, 20 + 30 * column + 15, 50 + 15 * row + 7);
    }
};

// The same game with the sound device started and every slot of the game loaded, so a test
// hears each play and stop by its slot, pan and volume.
class GameWithSound : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        test_support::startSoundWithSlots(
            {SOUND_BOING,    SOUND_EFFECT,   SOUND_BANG,    SOUND_AO_LASER, SOUND_BASSDRUM,
             SOUND_BYEBALL,  SOUND_WOWPULSE, SOUND_SAUCER,  SOUND_ORCHESTR, SOUND_EFFECT2,
             SOUND_SWEEPDOW, SOUND_PEOW,     SOUND_FANFARE, SOUND_PADEXPLO, SOUND_RICOCHET,
             SOUND_SWORDSWI, SOUND_GUNFIRE,  SOUND_HUMM,    SOUND_GLASS,    SOUND_ORCHBLAS,
             SOUND_VOLTAGE,  SOUND_THUDCLAP, SOUND_TANK,    SOUND_XPLOSHT1, SOUND_XPLOSHOR});
    }
    void TearDown() override {
        test_support::stopTestSound();
        GameTest::TearDown();
    }

  public:
    // What reached the device since the last take: "stop 4, play 4 pan -468 vol 0".
    static std::string heard() {
        std::string out;
        for (const test_support::SoundCall& c : test_support::takeSoundCalls()) {
            out += (out.empty() ? "" : ", ") + c.op + " " + std::to_string(c.slot);
            if (c.op != "stop") {
                out += " pan " + std::to_string(c.pan) + " vol " + std::to_string(c.volume);
            }
        }
        return out;
    }

    // A sound restarted from its beginning, as the rules play a positional sound.
    static std::string restarted(int slot, int pan) {
        return "stop " + std::to_string(slot) + ", play " + std::to_string(slot) + " pan " +
               std::to_string(pan) + " vol 0";
    }
};

} // namespace game_test
