// A play field without a screen: sprites of known sizes in the brick bank and the bolt bank,
// empty lists, an empty grid and every effect flag off.
#pragma once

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
#include "support/play_field_sizes.h"
#include "support/sound_calls.h"
#include "video/display.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace effects_test {

constexpr int BALL_SIZE = 10;
using test_support::BASE_WIDTH;
using test_support::PADDLE_HEIGHT;
constexpr int CAPSULE_WIDTH = 26;
constexpr int CAPSULE_HEIGHT = 12;
constexpr int BULLET_WIDTH = 4;
constexpr int BULLET_HEIGHT = 10;

// An 8-bit surface in memory, filled with one colour.
inline IDirectDrawSurface* makeSurface(int width, int height, int colour) {
    auto* s = new IDirectDrawSurface;
    s->width = width;
    s->height = height;
    s->pitch = (width + 7) & ~7;
    s->pixels.assign(static_cast<size_t>(s->pitch) * height, static_cast<std::uint8_t>(colour));
    s->colourKeyed = true;
    return s;
}

inline std::uint8_t pixelAt(const IDirectDrawSurface* s, int x, int y) {
    return s->pixels[static_cast<size_t>(y) * s->pitch + x];
}

// The first generator state from 1 on whose first draw releases a capsule (two in ten do).
inline std::uint32_t releasingState() {
    for (std::uint32_t state = 1;; ++state) {
        setRandomState(state);
        if (randomBelow(10) <= 1) {
            return state;
        }
    }
}

// Where a spark starts and how it flies, as the rule's own draws place it.
struct ExpectedSpark {
    int x, y, dx, dy;
};

// The spark list starts with the expected sparks, each starting at colour 16 and falling.
inline void expectFirstSparks(const std::vector<ExpectedSpark>& expected, const std::string& what) {
    ASSERT_GE(sparkList.size(), static_cast<int>(expected.size())) << what << " sparks";
    sparkList.first();
    int index = 0;
    for (const ExpectedSpark& e : expected) {
        const Spark& s = *sparkList.current;
        EXPECT_EQ(s.x, e.x) << what << " spark " << index << " position, in the draw order";
        EXPECT_EQ(s.y, e.y) << what << " spark " << index << " position, in the draw order";
        EXPECT_EQ(s.dx, e.dx) << what << " spark " << index << " speed, in the draw order";
        EXPECT_EQ(s.dy, e.dy) << what << " spark " << index << " speed, in the draw order";
        EXPECT_EQ(s.colour, 16) << what << " sparks start at colour 16";
        EXPECT_EQ(s.gravity, 1) << what << " sparks fall";
        sparkList.next();
        ++index;
    }
}

// Where every spark of a burst may start and how fast it may fly, as the rule's draws allow.
struct SparkRanges {
    int left, right, top, bottom, minDx, maxDx, minDy, maxDy;
};

inline void expectSparksWithin(const SparkRanges& r, const std::string& what) {
    if (sparkList.first() == 0) {
        return;
    }
    do {
        const Spark& s = *sparkList.current;
        EXPECT_TRUE(s.x >= r.left && s.x <= r.right && s.y >= r.top && s.y <= r.bottom)
            << what << " spark at " << s.x << "," << s.y << " outside the cell's burst";
        EXPECT_TRUE(s.dx >= r.minDx && s.dx <= r.maxDx && s.dy >= r.minDy && s.dy <= r.maxDy)
            << what << " spark flying " << s.dx << "," << s.dy << " outside the burst's speeds";
        EXPECT_EQ(s.colour, 16) << what << " sparks start at colour 16";
    } while (sparkList.next() == 1);
}

// The spark list, in its order, holds the expected sparks, each starting at colour 16 and
// falling; `what` names whose sparks they are ("release", "strike") in the failure messages.
inline void expectSparks(const std::vector<ExpectedSpark>& expected, const std::string& what) {
    ASSERT_EQ(sparkList.size(), static_cast<int>(expected.size())) << what << " sparks";
    sparkList.first();
    for (const ExpectedSpark& e : expected) {
        const Spark& s = *sparkList.current;
        EXPECT_EQ(s.x, e.x) << what << " spark position";
        EXPECT_EQ(s.y, e.y) << what << " spark position";
        EXPECT_EQ(s.dx, e.dx) << what << " spark speed";
        EXPECT_EQ(s.dy, e.dy) << what << " spark speed";
        EXPECT_EQ(s.colour, 16) << what << " sparks start at colour 16";
        EXPECT_EQ(s.gravity, 1) << what << " sparks fall";
        sparkList.next();
    }
}

class PlayField : public ::testing::Test {
  protected:
    void SetUp() override {
        buildTrigTables();
        clearGameLists();
        for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
            spriteBanks[BRICK_SPRITE_BANK].sprites[i] = nullptr;
            spriteBanks[BOLT_SPRITE_BANK].sprites[i] = nullptr;
        }
        setSprite(BRICK_SPRITE_BANK, NORMAL_BALL_SPRITE, BALL_SIZE, BALL_SIZE);
        setSprite(BRICK_SPRITE_BANK, ALT_BALL_SPRITE, BALL_SIZE, BALL_SIZE);
        setSprite(BRICK_SPRITE_BANK, FIREBALL_SPRITE, BALL_SIZE, BALL_SIZE);
        setSprite(BRICK_SPRITE_BANK, PADDLE_SPRITE, BASE_WIDTH, PADDLE_HEIGHT);
        setSprite(BRICK_SPRITE_BANK, BULLET_SPRITE, BULLET_WIDTH, BULLET_HEIGHT);
        for (int kind = 0; kind < CAPSULE_KIND_COUNT; ++kind) {
            setSprite(BRICK_SPRITE_BANK, CAPSULE_FIRST_SPRITE + kind, CAPSULE_WIDTH,
                      CAPSULE_HEIGHT);
        }
        selectSpriteBank(BRICK_SPRITE_BANK);
        display.compatibleMode = 0;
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
        setRandomState(1);
    }

    void TearDown() override {
        clearGameLists();
        for (int bank : {BRICK_SPRITE_BANK, BOLT_SPRITE_BANK}) {
            for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
                Sprite* s = spriteBanks[bank].sprites[i];
                if (s != nullptr) {
                    delete s->surface;
                    delete s;
                    spriteBanks[bank].sprites[i] = nullptr;
                }
            }
        }
        if (trackTarget != nullptr) {
            delete trackTarget;
            setTrackTarget(nullptr);
        }
    }

    // A sprite of the given size; with a colour, also its surface filled with that colour.
    static void setSprite(int bank, int index, int width, int height, int colour = -1) {
        auto* s = new Sprite;
        s->width = width;
        s->height = height;
        s->sourceRect = RECT{0, 0, width, height};
        if (colour >= 0) {
            s->surface = makeSurface(width, height, colour);
            s->pitch = s->surface->pitch;
        }
        delete spriteBanks[bank].sprites[index];
        spriteBanks[bank].sprites[index] = s;
    }

    static Capsule& addCapsule(int kind, int x, int y, int dx, int dy) {
        capsuleList.add();
        Capsule& c = *capsuleList.current;
        c = Capsule{kind, kind + CAPSULE_FIRST_SPRITE, x, y, dx, dy, 0};
        ++objects.capsuleCount;
        return c;
    }

    static Ball& addBall(int x, int y, int dx, int dy, int speed, int held) {
        ballList.add();
        Ball& b = *ballList.current;
        b = Ball{x, y, dx, dy, NORMAL_BALL_SPRITE, 60, speed, 0, held, x - objects.paddleX, 0};
        ++objects.ballCount;
        return b;
    }
};

// The play field with the sound device started and the game's slots filled, so that every
// sound a rule plays can be heard in the test.
class PlayFieldWithSound : public PlayField {
  protected:
    void SetUp() override {
        PlayField::SetUp();
        test_support::startSoundWithSlots(
            {SOUND_BOING, SOUND_BANG, SOUND_BASSDRUM, SOUND_SAUCER, SOUND_ORCHESTR, SOUND_EFFECT2,
             SOUND_SWEEPDOW, SOUND_PEOW, SOUND_FANFARE, SOUND_PADEXPLO, SOUND_SWORDSWI,
             SOUND_GUNFIRE, SOUND_VOLTAGE, SOUND_THUDCLAP});
    }
    void TearDown() override {
        test_support::stopTestSound();
        PlayField::TearDown();
    }

    static std::string heard() { return test_support::describe(test_support::takeSoundCalls()); }
};

} // namespace effects_test
