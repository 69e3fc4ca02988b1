// The fades every screen makes: entering fades in to its picture's palette, leaving with the fade
// goes to black, and the high-score screen fades out and in again when it turns to the table.
#include "game/board_editor.h"
#include "screens/high_scores.h"
#include "screens/intro.h"
#include "screens/main_menu.h"

#include "audio/sound.h"
#include "game/game_screen.h"
#include "screens_fixture.h"
#include "services/clock.h"

#include <cstring>

namespace screens_test {
namespace {

::testing::AssertionResult showsThePicturesPalette(int first, int last) {
    // The picture's palette is expected to hold (i, 255 - i, 1) at entry i, so entry 10 should be
    // (10, 245, 1). Both the game's palette copy and the entries read back from the display
    // palette must match, but blue is compared only in the copy.
    PALETTEENTRY shown[256];
    display.palette->GetEntries(0, 0, 256, shown);
    for (int i = first; i <= last; ++i) {
        const PALETTEENTRY& c = currentPalette[i];
        if (c.peRed != i || c.peGreen != 255 - i || c.peBlue != 1 || shown[i].peRed != i ||
            shown[i].peGreen != 255 - i) {
            return ::testing::AssertionFailure()
                   << "entry " << i << " is (" << int{c.peRed} << ", " << int{c.peGreen} << ", "
                   << int{c.peBlue} << "), not the picture's";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult allBlack() {
    // Only the game's palette copy is checked; the display palette object is not read here.
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& c = currentPalette[i];
        if (c.peRed != 0 || c.peGreen != 0 || c.peBlue != 0) {
            return ::testing::AssertionFailure() << "entry " << i << " is not black";
        }
    }
    return ::testing::AssertionSuccess();
}

class ScreenFadeTest : public ScreenTest {
  protected:
    ScreenFadeTest() : ScreenTest(SCREEN_MAIN_MENU) {}
    void SetUp() override {
        ScreenTest::SetUp();
        // Every bank name gets the same one-glyph font file, so each screen finds something to
        // load. Its contents are never checked; only the freeing of the sprite banks on leaving
        // is.
        for (const char* bank : {"candy.sbk", "chisel2.sbk", "mainmenu.sbk", "thefont.sbk",
                                 "sfont.sbk", "sysfont.sbk", "mball2.sbk"}) {
            writeFile(bank, fontFile({{'A', 5}}));
        }
        // The intro case later asserts that this sound occupies SOUND_WHINE after entering.
        std::filesystem::copy_file(PELLOID_DATA_DIR "/whine.wav", "whine.wav");
        for (const char* picture : {"intro.pcx", "mainmenu.pcx", "highscor.pcx", "mbbkgrnd.pcx"}) {
            // The pixel checks in both tests depend on this picture: (0, 0) decodes to 7 and its
            // neighbours to 0.
            writeFile(picture, onePixelPicture());
        }
        // Starting from an all-black palette means a fade-in that never ran fails
        // showsThePicturesPalette, instead of passing on leftover values.
        std::memset(currentPalette, 0, sizeof(currentPalette));
        initHighScores();
        session.score = 5; // no high score against the default table
        // Starts the high-score screen from its default state, so showingTable is set only by what
        // the second test does.
        highScoreScreen = HighScoreScreen{};
    }
};

TEST_F(ScreenFadeTest, EnteringFadesInAndLeavingFadesToBlack) {
    struct Case {
        const char* screen;
        int id;
        void (*enter)();
        void (*leave)(int);
        // The expected wait when entering, counted in 17 ms frame periods.
        unsigned enterPeriods;
        bool clearsEveryBuffer; // or only the screen
    };
    // The menu's paint waits before each of its seven rows and its first frame is presented
    // (one more period) before the fade. The editor's leave clears only the screen.
    const Case cases[] = {
        {"main menu", SCREEN_MAIN_MENU, mainMenu::enter, mainMenu::leave, 7 + 1 + 44, true},
        {"high scores", SCREEN_HIGH_SCORES, highScores::enter, highScores::leave, 44, true},
        {"intro", SCREEN_INTRO, intro::enter, intro::leave, 44, true},
        {"board editor", SCREEN_BOARD_EDITOR, boardEditor::enter, boardEditor::leave, 44, false},
    };
    for (const Case& c : cases) {
        currentScreen = c.id;
        // Filling with 5 makes a missed clear visible: (639, 479) must read 0 after entering.
        fillSurface(display.pictureSurface, 5);
        // Paced by the 17 ms clock, so that every wait is one frame period.
        display.vblankPacing = 0;
        display.compatibleMode = 1;
        // With the last frame stamped now, the first wait lasts a whole period, so the totals come
        // out as exact multiples of 17.
        display.lastFrameTime = currentTimeMs();
        std::uint32_t start = currentTimeMs();
        c.enter();
        // For the menu this is (7 + 1 + 44) * 17 = 884 ms; the other screens take 44 * 17 = 748
        // ms.
        EXPECT_EQ(currentTimeMs() - start, c.enterPeriods * 17u)
            << "entering the " << c.screen << " waits " << c.enterPeriods
            << " frame periods, 44 of them the fade-in";
        EXPECT_EQ(pixelAt(display.pictureSurface, 0, 0), 7)
            << "the " << c.screen << " decodes its picture at (0, 0)";
        EXPECT_EQ(pixelAt(display.pictureSurface, 1, 0), 0)
            << "the " << c.screen << " decodes its picture at (0, 0)";
        EXPECT_EQ(pixelAt(display.pictureSurface, 639, 479), 0)
            << "the " << c.screen << " clears the picture surface before decoding its picture";
        // The intro's bar entries 48..168 fade in black.
        EXPECT_TRUE(showsThePicturesPalette(0, c.id == SCREEN_INTRO ? 47 : 255))
            << "entering the " << c.screen << " fades in its picture's palette";
        if (c.id == SCREEN_INTRO) {
            EXPECT_TRUE(showsThePicturesPalette(169, 255)) << "entering the intro";
        }
        // Leaving with 0 skips the fade, so the palette must still hold the picture's colours.
        c.leave(0);
        EXPECT_FALSE(allBlack()) << "leaving the " << c.screen << " without the fade keeps it";
        if (c.id == SCREEN_INTRO) {
            // ASSERT ends the whole test here, so the board editor case after it would not run
            // either.
            ASSERT_NE(soundSlots[SOUND_WHINE], nullptr) << "the intro loads its whine";
        }
        for (IDirectDrawSurface* s :
             {display.frontSurface, display.backSurface, display.backgroundSurface}) {
            // These buffers are filled with 5 so that the clears on leaving can be checked at x =
            // 320.
            fillSurface(s, 5);
        }
        start = currentTimeMs();
        c.leave(1);
        // 44 * 17 = 748 ms, the same for every screen.
        EXPECT_EQ(currentTimeMs() - start, 44u * 17u)
            << "leaving the " << c.screen << " fades out in 44 frame periods";
        // The fixture's pacing is put back before the checks, and each loop pass sets the paced
        // mode again.
        display.vblankPacing = 1;
        display.compatibleMode = 0;
        // This includes the whine the intro loaded during the earlier leave(0).
        for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
            EXPECT_EQ(soundSlots[slot], nullptr)
                << "leaving the " << c.screen << " frees sound slot " << slot;
        }
        EXPECT_TRUE(allBlack()) << "leaving the " << c.screen << " fades to black";
        for (int bank = 0; bank < SPRITE_BANK_COUNT; ++bank) {
            for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
                ASSERT_EQ(spriteBanks[bank].sprites[i], nullptr)
                    << "leaving the " << c.screen << " frees its sprite banks";
            }
        }
        for (int y : {0, 240, 479}) {
            EXPECT_EQ(pixelAt(display.frontSurface, 320, y), 0)
                << "leaving the " << c.screen << " clears the screen";
            // The board editor clears only the front surface, so its back and background buffers
            // keep the 5s.
            if (c.clearsEveryBuffer) {
                EXPECT_EQ(pixelAt(display.backSurface, 320, y), 0)
                    << "leaving the " << c.screen << " clears the back buffer";
                EXPECT_EQ(pixelAt(display.backgroundSurface, 320, y), 0)
                    << "leaving the " << c.screen << " clears the background";
            }
        }
    }
}

// From the score message a click fades out, and in again on the table; Enter after the name
// does the same. Each fade of this picture waits 44 frame periods of 17 ms.
TEST_F(ScreenFadeTest, TheHighScoreTableFadesOutAndIn) {
    currentScreen = SCREEN_HIGH_SCORES;
    for (const bool named : {false, true}) {
        // Score 200 leads to name entry, where Enter turns to the table. With 5 there is only the
        // message, where a click turns to it.
        session.score = named ? 200 : 5;
        highScores::enter();
        display.vblankPacing = 0;
        display.compatibleMode = 1;
        display.lastFrameTime = currentTimeMs();
        const std::uint32_t start = currentTimeMs();
        if (named) {
            highScores::onKey(VK_RETURN);
        } else {
            input.mouseButton = 1;
            // frame() first waits its own 17 ms period and then acts on the held button.
            highScores::frame(); // its own frame period, then the click
            display.lastFrameTime = currentTimeMs();
        }
        // For a click the total is 17 + 88 * 17 = 1513 ms; taking away the frame's 17 leaves 1496
        // = 88 * 17.
        const std::uint32_t spent = currentTimeMs() - start - (named ? 0 : 17);
        EXPECT_EQ(highScoreScreen.showingTable, 1);
        EXPECT_EQ(spent, 88u * 17u)
            << (named ? "Enter" : "a click") << " fades out and in: 44 + 44 frame periods";
        EXPECT_EQ(pixelAt(display.pictureSurface, 0, 0), 7) << "the table's picture at (0, 0)";
        EXPECT_EQ(pixelAt(display.pictureSurface, 1, 0), 0) << "the table's picture at (0, 0)";
        EXPECT_EQ(pixelAt(display.pictureSurface, 0, 1), 0) << "the table's picture at (0, 0)";
        EXPECT_TRUE(showsThePicturesPalette(0, 255))
            << "the table is shown in the picture's palette after "
            << (named ? "Enter" : "a click");
        display.vblankPacing = 1;
        display.compatibleMode = 0;
        // Leaving with the fade frees what entering loaded, so the second pass enters from a clean
        // state.
        highScores::leave(1);
    }
}

} // namespace
} // namespace screens_test
