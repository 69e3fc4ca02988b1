// Fades (passes and waits), the colour cycles and single entries, and that every change reaches
// the palette object and the shown picture.
#include "services/clock.h"
#include "support/fades.h"
#include "video_fixture.h"

namespace video_test {
namespace {

// Paced by the 17 ms clock, so the waits of a fade can be counted on the virtual clock.
class PaletteTest : public VideoTest {
  protected:
    // Compatible mode without vertical-blank pacing makes each wait advance the virtual clock.
    // Taking the last frame time from the clock now measures the first wait from this test's
    // start.
    void SetUp() override {
        VideoTest::SetUp();
        display.compatibleMode = 1;
        display.vblankPacing = 0;
        display.lastFrameTime = currentTimeMs();
    }
    // The fade runs to its end within the call, so the virtual time it used, divided by FRAME_MS,
    // is the number of frame waits it made.
    int waitsOf(void (*fade)()) {
        const std::uint32_t start = currentTimeMs();
        fade();
        return static_cast<int>((currentTimeMs() - start) / FRAME_MS);
    }
    static PALETTEENTRY grey(int v) {
        const auto c = static_cast<std::uint8_t>(v);
        return PALETTEENTRY{c, c, c, 0};
    }
};

// Only red, green and blue are compared, never the flags, over the inclusive range first..last.
bool samePalette(const PALETTEENTRY* a, const PALETTEENTRY* b, int first = 0, int last = 255) {
    for (int i = first; i <= last; ++i) {
        if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen ||
            a[i].peBlue != b[i].peBlue) {
            return false;
        }
    }
    return true;
}

// Red 255 falls by 6 over ceil(255 / 6) = 43 passes, and green 6 reaches 0 in the first of them. A
// fade of a palette that is already black makes only the final no-change pass, and a delay of 2
// doubles each wait.
TEST_F(PaletteTest, FadeOutFromFullBrightnessTakes43PassesAndOneMoreWait) {
    for (PALETTEENTRY& e : currentPalette) {
        e = PALETTEENTRY{255, 6, 0, 0};
    }
    EXPECT_EQ(waitsOf([] { fadePalette(1, 6, 0, 255, FADE_OUT); }), 44);
    static_assert(test_support::fadeFrames(255, 6) == 44, "the screens' tests count fades so");
    EXPECT_TRUE(samePalette(currentPalette, targetPalette)); // all black
    EXPECT_EQ(waitsOf([] { fadePalette(1, 6, 0, 255, FADE_OUT); }), 1);
    EXPECT_EQ(waitsOf([] { fadePalette(2, 6, 0, 255, FADE_OUT); }), 2); // delay frames per pass
}

TEST_F(PaletteTest, FadeInReachesTheTargetExactlyAndShowsIt) {
    for (int i = 0; i < 256; ++i) {
        targetPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i / 2), 3, 250, 0};
    }
    // Red 200 down to 3 takes 33 passes and blue 255 down to 250 takes one, both fewer than blue's
    // 42, so entry 7 does not lengthen the fade.
    currentPalette[7] = PALETTEENTRY{200, 0, 255, 0};
    // Blue 0 -> 250 needs 42 passes (the last a jump of 4); the pass after changes nothing.
    EXPECT_EQ(waitsOf([] { fadePalette(1, 6, 0, 255, FADE_IN); }), 43);
    EXPECT_TRUE(samePalette(currentPalette, targetPalette));
    EXPECT_TRUE(samePalette(display.palette->entries, targetPalette));
    EXPECT_TRUE(samePalette(headlessShownPalette(), targetPalette));
}

// Red 7 is 3 from its goal, less than the step of 6, so one pass jumps it to 10 and the no-change
// pass follows: 2 waits.
TEST_F(PaletteTest, ChannelsWithinOneStepJumpToTheTarget) {
    targetPalette[1] = PALETTEENTRY{10, 0, 0, 0};
    currentPalette[1] = PALETTEENTRY{7, 0, 0, 0};
    EXPECT_EQ(waitsOf([] { fadePalette(1, 6, 0, 255, FADE_IN); }), 2);
    EXPECT_EQ(currentPalette[1].peRed, 10);
}

TEST_F(PaletteTest, FadesTouchOnlyTheirRangeAndIgnoreUnknownDirections) {
    for (PALETTEENTRY& e : currentPalette) {
        e = grey(100);
    }
    // A step of 50 takes grey 100 to 0 in two passes, and only the inclusive range 10..20 changes.
    fadePalette(1, 50, 10, 20, FADE_OUT);
    EXPECT_EQ(currentPalette[9].peRed, 100);
    EXPECT_EQ(currentPalette[10].peRed, 0);
    EXPECT_EQ(currentPalette[20].peRed, 0);
    EXPECT_EQ(currentPalette[21].peRed, 100);
    // Direction 2 is neither FADE_IN nor FADE_OUT: no pass and no wait are made.
    EXPECT_EQ(waitsOf([] { fadePalette(1, 6, 0, 255, 2); }), 0);
    EXPECT_EQ(currentPalette[0].peRed, 100);
}

TEST_F(PaletteTest, CyclesRotateTheirRangeOrFillItWithBlack) {
    for (int i = 0; i < 256; ++i) {
        currentPalette[i] = grey(i);
    }
    PALETTEENTRY start[256];
    std::memcpy(start, currentPalette, sizeof(start));

    // Cycling up shifts each entry one slot higher and wraps entry 63 round to 48; cycling down
    // undoes it.
    cyclePaletteUp(48, 63, 1);
    EXPECT_EQ(currentPalette[49].peRed, 48);
    EXPECT_EQ(currentPalette[48].peRed, 63);
    EXPECT_EQ(display.palette->entries[48].peRed, 63);
    cyclePaletteDown(48, 63, 1);
    EXPECT_TRUE(samePalette(currentPalette, start));

    // Eight entries need eight single-step rotations to come back, so only the last pass of the
    // loop matches the start.
    for (int i = 0; i < 8; ++i) {
        cyclePaletteDown(200, 207, 1);
        EXPECT_EQ(samePalette(currentPalette, start), i == 7);
    }
    // With the last argument 0 nothing wraps: the vacated top entry becomes black. Eight such
    // calls blacken 200..207 and leave 199 and 208 alone.
    cyclePaletteDown(200, 207, 0);
    EXPECT_EQ(currentPalette[200].peRed, 201);
    EXPECT_EQ(currentPalette[207].peRed, 0);
    for (int i = 0; i < 7; ++i) {
        cyclePaletteDown(200, 207, 0);
    }
    EXPECT_TRUE(samePalette(currentPalette, targetPalette, 200, 207)); // all black
    EXPECT_EQ(currentPalette[199].peRed, 199);
    EXPECT_EQ(currentPalette[208].peRed, 208);
}

TEST_F(PaletteTest, ColourListRotatesByOneTriplePerCall) {
    int values[66];
    for (int i = 0; i < 66; ++i) {
        values[i] = i;
    }
    // One call rotates the list by one triple, so 66 values return after 22 calls. Entry 189 takes
    // the new first triple, (3, 4, 5).
    cycleColourList(189, 66, values);
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[63], 0);
    EXPECT_EQ(values[65], 2);
    EXPECT_EQ(currentPalette[189].peRed, 3);
    EXPECT_EQ(currentPalette[189].peBlue, 5);
    EXPECT_EQ(display.palette->entries[189].peGreen, 4);
    for (int i = 1; i < 22; ++i) {
        cycleColourList(189, 66, values);
    }
    for (int i = 0; i < 66; ++i) {
        EXPECT_EQ(values[i], i);
    }
}

TEST_F(PaletteTest, SingleEntriesTakeTheLowByteAndAreShownAtTheNextWait) {
    // Red 263 keeps only its low byte, 7. The palette object holds the value at once, but the
    // shown palette changes only at the next frame wait.
    setPaletteEntry(5, 256 + 7, 8, 9);
    EXPECT_EQ(currentPalette[5].peRed, 7);
    EXPECT_EQ(display.palette->entries[5].peBlue, 9);
    EXPECT_EQ(headlessShownPalette()[5].peRed, 0);
    waitFrames(1);
    EXPECT_EQ(headlessShownPalette()[5].peRed, 7);
}

} // namespace
} // namespace video_test
