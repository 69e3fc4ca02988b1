// The intro: the report lines in the order of the display flags, the scroller's glyph timing
// and wrap, the strip it shifts, and the bars that sweep through the palette.
#include "screens/intro.h"

#include "screens_fixture.h"
#include "support/sound_calls.h"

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
    ASSERT_EQ(text.size(), 3480u) << "the scroll text is 3480 characters";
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

// Each step moves the strip (40, 440)-(639, 475) of the background 4 pixels left to x 36; the
// four columns 635..638 keep what they held, and nothing outside the strip moves.
TEST_F(IntroTest, TheScrollStripMovesFourPixelsLeft) {
    writeIntroFiles({{'W', 9}});
    intro::enter();
    IDirectDrawSurface* bg = display.backgroundSurface;
    auto colourAt = [](int x, int y) { return static_cast<std::uint8_t>(1 + (x * 7 + y) % 250); };
    for (int y = 430; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bg->pixels[static_cast<std::size_t>(y) * bg->pitch + x] = colourAt(x, y);
        }
    }
    scrollShift = 0;
    glyphAdvance = 100; // no new character in this step
    stepIntroScroller();
    for (int y = 430; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool strip = y >= 440 && y < 475 && x >= 36 && x < 635;
            const int expected = strip ? colourAt(x + 4, y) : colourAt(x, y);
            ASSERT_EQ(pixelAt(bg, x, y), expected)
                << "scroll strip step at " << x << "," << y
                << (strip ? ": moved from 4 to the right" : ": outside the moving strip");
        }
    }
    intro::leave(0);
}

TEST_F(IntroTest, BarsSweepAndFade) {
    std::memset(currentPalette, 0, sizeof(currentPalette));
    copperPhase = 90;
    stepCopperBars();
    // sin 90 is 1023 on the 1024-scaled table: offset trunc(59 * 1023 / 1024) = 58 from the
    // centre 108, red at 166 and 167, blue at 50 and 51.
    EXPECT_EQ(copperPhase, 91);
    PALETTEENTRY shown[256];
    display.palette->GetEntries(0, 0, 256, shown);
    for (int i = 40; i < 176; ++i) {
        const int red = i == 166 || i == 167 ? 160 : 0;
        const int blue = i == 50 || i == 51 ? 160 : 0;
        EXPECT_EQ(currentPalette[i].peRed, red) << "red bar at 166/167 for phase 90, entry " << i;
        EXPECT_EQ(currentPalette[i].peBlue, blue) << "blue bar at 50/51 for phase 90, entry " << i;
        EXPECT_EQ(shown[i].peRed, red) << "the bar entries are applied, entry " << i;
        EXPECT_EQ(shown[i].peBlue, blue) << "the bar entries are applied, entry " << i;
    }
    // Phase 270 mirrors it: red at 50/51, blue at 166/167; phase 0 puts both on 108/109.
    struct Phase {
        int phase, red, blue;
    };
    for (const Phase p : {Phase{270, 50, 166}, Phase{0, 108, 108}, Phase{30, 137, 79}}) {
        std::memset(currentPalette, 0, sizeof(currentPalette));
        copperPhase = p.phase;
        stepCopperBars();
        EXPECT_EQ(currentPalette[p.red].peRed, 160) << "red bar for phase " << p.phase;
        EXPECT_EQ(currentPalette[p.red + 1].peRed, 160) << "red bar for phase " << p.phase;
        EXPECT_EQ(currentPalette[p.blue].peBlue, 160) << "blue bar for phase " << p.phase;
        EXPECT_EQ(currentPalette[p.blue + 1].peBlue, 160) << "blue bar for phase " << p.phase;
    }
    std::memset(currentPalette, 0, sizeof(currentPalette));
    // Every bar entry 48..168 fades by 4 red and 2 blue a step; 47 and 169 are not bar entries.
    for (int i : {47, 48, 168, 169}) {
        currentPalette[i].peRed = 100;
        currentPalette[i].peBlue = 100;
    }
    copperPhase = 0;
    stepCopperBars();
    for (int i : {47, 48, 168, 169}) {
        const bool bar = i >= 48 && i <= 168;
        EXPECT_EQ(currentPalette[i].peRed, bar ? 96 : 100) << "bar trail fading, entry " << i;
        EXPECT_EQ(currentPalette[i].peBlue, bar ? 98 : 100) << "bar trail fading, entry " << i;
        currentPalette[i] = PALETTEENTRY{};
    }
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
        EXPECT_EQ(pulseColours[3 * i], 0);
        EXPECT_EQ(pulseColours[3 * i + 2], 240);
        greens.push_back(pulseColours[3 * i + 1]);
    }
    const std::vector<int> expected = {20,  40,  60,  80,  100, 120, 140, 160, 180, 200, 220,
                                       240, 220, 200, 180, 160, 140, 120, 100, 80,  60,  40};
    EXPECT_EQ(greens, expected);
}

// Entering fades in the picture's palette, except the bar entries 48..168, which fade in black
// for the sweep to light; the whine loops from the start, on every frame, at the centre and
// the file's own volume, and stops on any leave.
TEST_F(IntroTest, EnterFadesInTheBarsBlackAndLoopsTheWhine) {
    writeIntroFiles({{'W', 9}});
    writeFile("intro.pcx", onePixelPicture());
    std::filesystem::copy_file(PELLOID_DATA_DIR "/whine.wav", "whine.wav");
    test_support::startSoundWithSlots({});
    intro::enter();
    for (int i = 0; i < 256; ++i) {
        const bool bar = i >= 48 && i <= 168;
        EXPECT_EQ(currentPalette[i].peRed, bar ? 0 : i)
            << "palette entry " << i
            << (bar ? ": a bar entry fades in black" : ": the picture's colour");
        EXPECT_EQ(currentPalette[i].peGreen, bar ? 0 : 255 - i) << "palette entry " << i;
        EXPECT_EQ(currentPalette[i].peBlue, bar ? 0 : 1) << "palette entry " << i;
    }
    using test_support::describe;
    using test_support::takeSoundCalls;
    EXPECT_EQ(describe(takeSoundCalls()), "loop 0 pan 0 vol 0") << "the whine starts on entering";
    // The strip in 9: a frame shows the wave on the screen (column 40 starts at y 432).
    for (int y = 440; y < 475; ++y) {
        for (int x = 40; x < 600; ++x) {
            display.backgroundSurface
                ->pixels[static_cast<std::size_t>(y) * display.backgroundSurface->pitch + x] = 9;
        }
    }
    fillSurface(display.frontSurface, 0);
    fillSurface(display.backSurface, 0);
    intro::frame();
    EXPECT_EQ(pixelAt(display.frontSurface, 42, 442), 9) << "an intro frame shows the wave";
    EXPECT_EQ(describe(takeSoundCalls()), "loop 0 pan 0 vol 0")
        << "the whine is looped every frame";
    // Each frame turns the pulse list by one triple and shows its new first in entry 189.
    const int second = pulseColours[4], third = pulseColours[7];
    EXPECT_EQ(currentPalette[189].peGreen, pulseColours[1])
        << "the pulse entry 189 shows the list's first triple";
    EXPECT_EQ(currentPalette[189].peBlue, 240) << "the pulse entry 189";
    intro::frame();
    EXPECT_EQ(currentPalette[189].peGreen, second) << "a frame moves the pulse one triple on";
    EXPECT_EQ(pulseColours[1], second) << "the pulse list turns left by one triple";
    EXPECT_EQ(pulseColours[4], third) << "the pulse list turns left by one triple";
    takeSoundCalls();
    intro::leave(0);
    EXPECT_EQ(describe(takeSoundCalls()), "stop 0 pan 0 vol 0")
        << "leaving, even without the fade, stops it";
    test_support::stopTestSound();
}

TEST_F(IntroTest, AnyKeyOrLeftClickLeadsToTheMenu) {
    writeIntroFiles({{'W', 9}});
    intro::enter();
    struct Case {
        const char* what;
        int key;    // 0: no key
        int button; // the mouse button held during the frame
        bool menu;
    };
    const Case cases[] = {
        {"a letter", 'Q', 0, true},
        {"F1 without CTRL", VK_F1, 0, true},
        {"SHIFT alone", VK_SHIFT, 0, true},
        {"a left click", 0, 1, true},
        {"a right click is consumed and does nothing", 0, 2, false},
        {"a frame without input", 0, 0, false},
    };
    for (const Case& c : cases) {
        screenChangePending = 0;
        nextScreen = SCREEN_INTRO;
        if (c.key != 0) {
            intro::onKey(c.key);
        }
        input.mouseButton = c.button;
        intro::frame();
        EXPECT_EQ(screenChangePending == 1 && nextScreen == SCREEN_MAIN_MENU, c.menu) << c.what;
        EXPECT_EQ(input.mouseButton, 0) << c.what << ": the press is consumed";
    }
    intro::leave(0);
}

// The static picture: the top band of the picture, the two bands the wave copies up, the 242
// bar lines two per palette entry, and the report, credits and hint lines at their places.
TEST_F(IntroTest, PaintPlacesBandsBarLinesAndTexts) {
    writeFile("candy.sbk", codedFontFile("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:!,.>-<@", 5));
    writeFile("chisel2.sbk", fontFile({{'W', 9}}));
    intro::enter();
    // Every picture row in its own colour 1..250.
    auto rowColour = [](int y) { return 1 + y % 250; };
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            display.pictureSurface
                ->pixels[static_cast<std::size_t>(y) * display.pictureSurface->pitch + x] =
                static_cast<std::uint8_t>(rowColour(y));
        }
    }
    bandPhase = 0;
    fillSurface(display.frontSurface, 99); // what was on the screen is cleared first
    setDrawTarget(nullptr);
    intro::paint();
    const IDirectDrawSurface* front = display.frontSurface;
    // Column 639 carries no text. The first band call moves the phase to 20: offsets
    // trunc(3 sin 20) = 1 and trunc(3 sin -20) = -1 put the bands at y 4 and 126.
    for (int y = 0; y < 480; ++y) {
        int expected = 0;
        if (y >= 4 && y < 22) {
            expected = rowColour(335 + y - 4); // band (0, 335)-(639, 353)
        } else if (y >= 126 && y < 144) {
            expected = rowColour(362 + y - 126); // band (0, 362)-(639, 380)
        } else if (y >= 155 && y <= 396) {
            expected = 48 + (y - 155) / 2; // bar lines y and y + 1 in entry 48 + (y - 155) / 2
        } else if (y >= 19 && y < 169) {
            expected = rowColour(y); // the picture's band (0, 19)-(639, 169)
        }
        ASSERT_EQ(pixelAt(front, 638, y), expected) << "intro picture row " << y;
    }
    // The last column of each blit rectangle is exclusive: x 639 is never copied.
    EXPECT_EQ(pixelAt(front, 639, 100), 0) << "the band copies end before x 639";
    EXPECT_EQ(pixelAt(front, 639, 396), 168) << "the bar lines run from x 0 to 639";

    const std::vector<PlacedText> texts = {
        {"VIDEO CARD:", 'V', 20, 190},
        {"the finding", 'H', 180, 190},     // HARDWARE ACCELERATION FOUND
        {"its consequence", 'A', 210, 210}, // AND SUPPORTED
        {"AUTHOR:", 'A', 20, 245},
        {"the author", 'T', 180, 245},
        {"3D GFX:", '3', 20, 265},
        {"the artist", 'D', 180, 265},
        {"E-MAIL:", 'E', 20, 300},
        {"the address", 'P', 180, 300},
        // Glyphs 5 wide advance 6, a blank 2: 222 and 198 pixels centred on x 320.
        {"SEND COMMENTS, BUGS, AND GREETINGS TO GET", 'S', 209, 330},
        {"HINT FOR LEVEL EDITOR AND OTHER TIPS.", 'H', 221, 350},
    };
    EXPECT_TRUE(textsAt(front, texts)) << "the intro's texts";
    EXPECT_EQ(
        std::memcmp(display.backSurface->pixels.data(), front->pixels.data(), front->pixels.size()),
        0)
        << "the finished front surface is copied onto the back surface";
    intro::leave(0);
}

// The wave: 112 columns 5 pixels wide, x = 40 ... 595, each the strip's column (x, 440)-(x + 5,
// 475) placed at y = 420 + trunc(20 sin x), on the back buffer, or on the front surface in
// compatible mode.
TEST_F(IntroTest, WaveColumnsFollowTheSineCurve) {
    struct Column {
        int x, y;
    };
    // sin 40 = 658, sin 90 = 1023, sin 270 = -1023, sin 235 = -838, sin 355 = -89 (of 1024).
    const Column columns[] = {{40, 432}, {90, 439}, {180, 420}, {270, 401}, {355, 419}, {595, 404}};
    for (int compatible : {0, 1}) {
        display.compatibleMode = compatible;
        fillSurface(display.frontSurface, 0);
        fillSurface(display.backSurface, 0);
        fillSurface(display.backgroundSurface, 0);
        // The whole strip row band: its top row in 9, the rest in 8.
        for (int y = 440; y < 475; ++y) {
            for (int x = 0; x < 640; ++x) {
                display.backgroundSurface
                    ->pixels[static_cast<std::size_t>(y) * display.backgroundSurface->pitch + x] =
                    y == 440 ? 9 : 8;
            }
        }
        setTrackTarget(display.backSurface);
        drawIntroWave();
        const IDirectDrawSurface* shown = compatible ? display.frontSurface : display.backSurface;
        const IDirectDrawSurface* other = compatible ? display.backSurface : display.frontSurface;
        for (const Column& c : columns) {
            for (int dx : {0, 4}) {
                EXPECT_EQ(pixelAt(shown, c.x + dx, c.y), 9)
                    << "wave column " << c.x << " starts at y " << c.y << ", compatible "
                    << compatible;
                EXPECT_EQ(pixelAt(shown, c.x + dx, c.y + 34), 8) << "column " << c.x;
                EXPECT_NE(pixelAt(shown, c.x + dx, c.y - 1), 9) << "column " << c.x;
                EXPECT_EQ(pixelAt(other, c.x + dx, c.y), 0)
                    << "column " << c.x << " drawn on the wrong surface, compatible " << compatible;
            }
        }
        EXPECT_EQ(pixelAt(shown, 39, 432), 0) << "the wave starts at x 40";
        EXPECT_EQ(pixelAt(shown, 600, 404), 0) << "the wave ends with the column at x 595";
    }
}

} // namespace
} // namespace screens_test
