// The intro: the report lines in the order of the display flags, the scroller's glyph timing
// and wrap, the strip it shifts, and the bars that sweep through the palette.
#include "screens/intro.h"

#include "screens_fixture.h"

#include <cstring>

namespace screens_test {
namespace {

class IntroTest : public ScreenTest {
  protected:
    IntroTest() : ScreenTest(SCREEN_INTRO) {}
    // The report font and the scroller font the intro loads.
    static void writeIntroFiles(const std::vector<std::pair<char, int>>& scrollerGlyphs) {
        writeFile("candy.sbk", fontFile({{'A', 5}}));
        writeFile("chisel2.sbk", fontFile(scrollerGlyphs));
    }
};

TEST_F(IntroTest, ReportFollowsTheFlagsInOrder) {
    struct Case {
        int noHardware, lowVideoMemory, vblankPacing;
        const char* finding;
        const char* consequence;
    };
    const Case cases[] = {
        {1, 1, 1, "NO HARDWARE ACCELERATION", "DEFAULT TO >COMPATIBLE< MODE"},
        {1, 0, 0, "NO HARDWARE ACCELERATION", "DEFAULT TO >COMPATIBLE< MODE"},
        {0, 1, 1, "LOW VIDEO MEMORY", "DEFAULT TO >COMPATIBLE< MODE"},
        {0, 1, 0, "LOW VIDEO MEMORY", "DEFAULT TO >COMPATIBLE< MODE"},
        {0, 0, 0, "REFRESH RATE ABOVE 60 MHZ", "DEFAULT TO >COMPATIBLE< MODE"},
        {0, 0, 1, "HARDWARE ACCELERATION FOUND", "AND SUPPORTED"},
    };
    for (const Case& c : cases) {
        display.noHardware = c.noHardware;
        display.lowVideoMemory = c.lowVideoMemory;
        display.vblankPacing = c.vblankPacing;
        const IntroReport report = introReport();
        EXPECT_STREQ(report.finding, c.finding);
        EXPECT_STREQ(report.consequence, c.consequence);
    }
}

TEST_F(IntroTest, ScrollTextShape) {
    const std::string text = scrollText;
    ASSERT_EQ(text.size(), static_cast<std::size_t>(SCROLL_TEXT_LENGTH));
    EXPECT_EQ(text[0], ' ');
    EXPECT_EQ(text.find_last_not_of(' '), text.size() - 67); // a run of exactly 66 blanks
    for (char c : text) {
        EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
    }
}

// Frames between one character and the next: the first multiple of 4 above the glyph's
// width + 1, or 16 pixels (4 frames) after a character without glyph.
TEST_F(IntroTest, ScrollerGlyphTiming) {
    // Letters A..Z of widths 1..9 and again; no blank, no signs.
    std::vector<std::pair<char, int>> glyphs;
    for (char c = 'A'; c <= 'Z'; ++c) {
        glyphs.push_back({c, 1 + (c - 'A') % 9});
    }
    writeIntroFiles(glyphs);
    scrollIndex = 9;
    intro::enter();
    EXPECT_EQ(scrollIndex, 0);

    auto framesFor = [](char c) {
        if (c < 'A' || c > 'Z') {
            return 4;
        }
        const int width = 1 + (c - 'A') % 9;
        return (width + 1) / 4 + 1;
    };
    stepIntroScroller();
    ASSERT_EQ(scrollIndex, 1); // the first character drawn is the second of the text
    for (int index = 1; index < 200; ++index) {
        const int expected = framesFor(scrollText[index]);
        int frames = 0;
        while (scrollIndex == index) {
            stepIntroScroller();
            ++frames;
            ASSERT_LT(frames, 10);
        }
        ASSERT_EQ(frames, expected)
            << "after character " << index << " '" << scrollText[index] << "'";
    }
    intro::leave(0);
}

TEST_F(IntroTest, ScrollerWrapsToTheLeadingBlank) {
    writeIntroFiles({{'W', 9}});
    intro::enter();
    scrollIndex = SCROLL_TEXT_LENGTH - 1;
    scrollShift = 0;
    glyphAdvance = 0;
    stepIntroScroller();
    EXPECT_EQ(scrollIndex, 0);
    EXPECT_EQ(glyphAdvance, 15);
    stepIntroScroller(); // the blank's gap: three more frames
    stepIntroScroller();
    stepIntroScroller();
    EXPECT_EQ(scrollIndex, 0);
    stepIntroScroller();
    EXPECT_EQ(scrollIndex, 1);
    EXPECT_EQ(glyphAdvance, 10); // 'W', width 9
    intro::leave(0);
}

TEST_F(IntroTest, NewCharactersEnterAtTheRightAndTheStripMovesLeft) {
    writeIntroFiles({{'W', 9}});
    intro::enter();
    fillSurface(display.backgroundSurface, 0);
    scrollIndex = 0;
    scrollShift = 0;
    glyphAdvance = 0;
    stepIntroScroller(); // 'W' drawn at x 600..608, rows 462..469, then the strip moves by 4
    EXPECT_EQ(pixelAt(display.backgroundSurface, 596, 462), 7);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 604, 469), 7);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 605, 469), 0);
    stepIntroScroller();
    EXPECT_EQ(pixelAt(display.backgroundSurface, 592, 462), 7);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 601, 462), 0);
    intro::leave(0);
}

TEST_F(IntroTest, BarsSweepAndFade) {
    std::memset(currentPalette, 0, sizeof(currentPalette));
    copperPhase = 90;
    stepCopperBars();
    // sin 90 gives an offset of 58 on the 1024-scaled table: red at 166/167, blue at 50/51.
    const int offset = static_cast<int>(59 * sinReal(90));
    EXPECT_EQ(copperPhase, 91);
    EXPECT_EQ(currentPalette[108 + offset].peRed, 160);
    EXPECT_EQ(currentPalette[109 + offset].peRed, 160);
    EXPECT_EQ(currentPalette[108 - offset].peBlue, 160);
    EXPECT_EQ(currentPalette[109 - offset].peBlue, 160);
    PALETTEENTRY shown[256];
    display.palette->GetEntries(0, 0, 256, shown);
    EXPECT_EQ(shown[108 + offset].peRed, 160);
    // The trail of a lit entry: red gone after 40 steps, blue after 80.
    currentPalette[100].peRed = 160;
    currentPalette[100].peBlue = 160;
    for (int i = 0; i < 40; ++i) {
        copperPhase = 0; // the bars stay on 108 and 109
        stepCopperBars();
    }
    EXPECT_EQ(currentPalette[100].peRed, 0);
    EXPECT_EQ(currentPalette[100].peBlue, 80);
    for (int i = 0; i < 40; ++i) {
        copperPhase = 0;
        stepCopperBars();
    }
    EXPECT_EQ(currentPalette[100].peBlue, 0);
    EXPECT_EQ(currentPalette[108].peRed, 160);
    copperPhase = 359;
    stepCopperBars();
    EXPECT_EQ(copperPhase, 0);
}

TEST_F(IntroTest, PulseColoursRunUpAndDown) {
    std::vector<int> greens;
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(PULSE_COLOURS[3 * i], 0);
        EXPECT_EQ(PULSE_COLOURS[3 * i + 2], 240);
        greens.push_back(PULSE_COLOURS[3 * i + 1]);
    }
    const std::vector<int> expected = {20,  40,  60,  80,  100, 120, 140, 160, 180, 200, 220,
                                       240, 220, 200, 180, 160, 140, 120, 100, 80,  60,  40};
    EXPECT_EQ(greens, expected);
}

TEST_F(IntroTest, AnyKeyOrLeftClickLeadsToTheMenu) {
    intro::onKey('Q');
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
}

} // namespace
} // namespace screens_test
