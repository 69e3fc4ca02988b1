// Frame presentation: the two dirty lists in page-flip mode, the update list with its sort and
// merge in compatible mode, the list limits, lost surfaces at a flip, and frame pacing.
#include "services/clock.h"
#include "video_fixture.h"

#include <unistd.h>

namespace video_test {
namespace {

// Colour of sprite 1, the 4x4 block; sprite 2 is a 1x1 sprite of colour 6.
constexpr int SPRITE_COLOUR = 5;

// Each test starts from a blank display with bank 0 loaded from block.sbk, so sprite numbers here
// refer to that bank.
class PresentTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        // Sprite banks are read from the working directory, so the bank is written to and loaded
        // from the test's temporary folder.
        ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
        writeFile("block.sbk",
                  sbkFile(2, {solidSprite(4, 4, SPRITE_COLOUR), solidSprite(1, 1, 6)}));
        // Bank 0 with a 0 flag, so its sprites are not placed in video memory.
        loadSpriteBank(0, 0, "block.sbk");
    }
    // One frame of a screen with one moving block.
    void frameWithBlockAt(int x, int y) {
        // Erasing comes first: it clears what the current dirty list recorded for this buffer
        // before the new block is drawn and recorded.
        eraseDirtyRects();
        drawSpriteTracked(1, x, y);
        presentFrame();
    }
    // Compatible mode copies update rectangles to the front surface instead of flipping; turning
    // off vertical-blank pacing and resetting lastFrameTime makes waits measured by the clock from
    // this moment.
    void useCompatibleMode() {
        display.compatibleMode = 1;
        display.vblankPacing = 0;
        display.lastFrameTime = currentTimeMs();
    }
};

// RECT has no equality operator here, so fields are compared one by one.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PresentTest, PageFlipErasesAFramesDrawingTwoFramesLater) {
    frameWithBlockAt(0, 10);
    EXPECT_EQ(shownAt(0, 10), SPRITE_COLOUR);
    frameWithBlockAt(20, 10);
    EXPECT_EQ(shownAt(20, 10), SPRITE_COLOUR);
    EXPECT_EQ(shownAt(0, 10), 0);
    // The back buffer is the one drawn two frames ago; its list holds that frame's block.
    EXPECT_EQ(pixelAt(display.backSurface, 0, 10), SPRITE_COLOUR);
    // With two buffers, each has its own dirty list; after two flips the current list is the one
    // filled while drawing at (0, 10), which is what the third frame erases.
    ASSERT_EQ(dirtyLists[currentDirtyList].count, 1);
    EXPECT_TRUE(sameRect(dirtyLists[currentDirtyList].rects[0], RECT{0, 10, 4, 14}));
    frameWithBlockAt(40, 10);
    EXPECT_EQ(shownAt(0, 10), 0);
    EXPECT_EQ(shownAt(20, 10), 0);
    EXPECT_EQ(shownAt(40, 10), SPRITE_COLOUR);
}

TEST_F(PresentTest, BothBuffersRepairAnAreaMarkedForBoth) {
    // Marking for both buffers puts one rectangle on each dirty list and nothing on the update
    // list.
    markDirtyBoth(100, 100, 110, 110);
    EXPECT_EQ(dirtyLists[0].count, 1);
    EXPECT_EQ(dirtyLists[1].count, 1);
    EXPECT_EQ(updateList.count, 0);
    // An erased rectangle is also owed to the other buffer.
    eraseRect(RECT{0, 0, 5, 5});
    EXPECT_EQ(dirtyLists[0].count, 1);
    EXPECT_EQ(dirtyLists[1].count, 2);
}

TEST_F(PresentTest, CompatibleModeCopiesAOnePixelMoveAsOneRectangle) {
    useCompatibleMode();
    frameWithBlockAt(10, 10);
    EXPECT_EQ(pixelAt(display.frontSurface, 10, 10), SPRITE_COLOUR);
    EXPECT_EQ(shownAt(13, 13), SPRITE_COLOUR);
    frameWithBlockAt(11, 10);
    // The old block {10,10,14,14} and the new {11,10,15,14} overlap, so they merge into one
    // rectangle covering both.
    EXPECT_TRUE(sameRect(updateList.rects[0], RECT{10, 10, 15, 14}));
    // A rectangle merged into its neighbour is marked with top 9999 and is not copied.
    EXPECT_EQ(updateList.rects[1].top, 9999);
    // Presenting empties the update list but leaves the rectangles in place, and with no flip the
    // dirty list index stays 0.
    EXPECT_EQ(updateList.count, 0);
    EXPECT_EQ(currentDirtyList, 0);
    EXPECT_EQ(shownAt(10, 10), 0);
    EXPECT_EQ(shownAt(14, 13), SPRITE_COLOUR);
    EXPECT_EQ(pixelAt(display.frontSurface, 10, 10), 0);
}

TEST_F(PresentTest, UpdateRectanglesAreSortedAndMergedWithTheirRunningNeighbour) {
    const RECT a{0, 0, 10, 10};
    const RECT b{0, 20, 5, 25};   // apart from a, key 20
    // Merging looks only at the running neighbour after sorting; c sorts after b, so it is copied
    // on its own although it touches a.
    const RECT c{11, 10, 20, 15}; // touches a, but comes after b: not joined to a
    struct Case {
        std::vector<RECT> in;
        std::vector<RECT> copied;
    };
    const Case cases[] = {
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {{{0, 0, 10, 10}, {30, 30, 40, 40}}, {{0, 0, 10, 10}, {30, 30, 40, 40}}},
        {{{30, 30, 40, 40}, {0, 0, 10, 10}}, {{0, 0, 10, 10}, {30, 30, 40, 40}}},
        {{c, b, a}, {a, b, c}},
        {{{5, 5, 8, 8}, {0, 0, 10, 10}, {9, 0, 30, 4}}, {{0, 0, 30, 10}}},
    };
    useCompatibleMode();
    for (const Case& t : cases) {
        updateList.count = 0;
        for (const RECT& r : t.in) {
            markDirty(r.left, r.top, r.right, r.bottom);
        }
        // The count is read before presenting because presenting resets it to 0.
        const int n = updateList.count;
        presentUpdateRects();
        std::vector<RECT> copied;
        for (int i = 0; i < n; ++i) {
            if (updateList.rects[i].top != 9999) {
                copied.push_back(updateList.rects[i]);
            }
        }
        ASSERT_EQ(copied.size(), t.copied.size());
        for (std::size_t i = 0; i < copied.size(); ++i) {
            EXPECT_TRUE(sameRect(copied[i], t.copied[i])) << "rectangle " << i;
        }
    }
}

TEST_F(PresentTest, ListsDropWhatDoesNotFit) {
    // Compatible mode keeps the back surface in place across presentFrame, so the drawing checked
    // below is the one just made.
    useCompatibleMode();
    eraseDirtyRects();
    for (int i = 0; i < MAX_DIRTY_RECTS + 1; ++i) {
        drawSpriteTracked(2, i % 600, 100 + i / 600);
    }
    EXPECT_EQ(dirtyLists[0].count, MAX_DIRTY_RECTS);
    presentFrame();
    // The sprite with index MAX_DIRTY_RECTS is the first one dropped from the list: 600 per row
    // from y = 100, so with 1000 rectangles it sits at (400, 101).
    const int lastX = MAX_DIRTY_RECTS % 600;
    const int lastY = 100 + MAX_DIRTY_RECTS / 600;
    eraseDirtyRects();
    EXPECT_EQ(pixelAt(display.backSurface, lastX - 1, lastY), 0);
    EXPECT_EQ(pixelAt(display.backSurface, lastX, lastY), 6); // the 1001st: drawn, never erased
    for (int i = 0; i < MAX_UPDATE_RECTS + 1; ++i) {
        markDirty(0, 0, 1, 1);
    }
    EXPECT_EQ(updateList.count, MAX_UPDATE_RECTS);
}

TEST_F(PresentTest, LostSurfacesAtAFlipAreRestoredAndTheFrameIsNotShown) {
    loseAllSurfaces();
    frameWithBlockAt(0, 0);
    // Restoring the lost surfaces repaints the screen once through the screen table's paint
    // handler, and the frame is not flipped.
    EXPECT_EQ(paintCalls, 1);
    EXPECT_EQ(currentDirtyList, 0);
    EXPECT_FALSE(display.frontSurface->lost);
    EXPECT_FALSE(display.backgroundSurface->lost);
}

TEST_F(PresentTest, ClockPacingSleepsToTheNextStepAndHonoursAWrappedClock) {
    useCompatibleMode();
    const std::uint32_t now = currentTimeMs();
    // 16 ms have passed since the last frame, so the wait sleeps only until the next step, which
    // this test expects at now + 1.
    display.lastFrameTime = now - 16;
    waitFrames(1);
    // lastFrameTime moves to the time the wait ended, so the two-frame wait below runs exactly 2 *
    // FRAME_MS from there.
    EXPECT_EQ(currentTimeMs(), now + 1);
    EXPECT_EQ(display.lastFrameTime, now + 1);
    waitFrames(2);
    EXPECT_EQ(currentTimeMs(), now + 1 + 2 * FRAME_MS);
    // The clock reads earlier than the last frame time: it wrapped, so no wait.
    display.lastFrameTime = currentTimeMs() + 100;
    waitFrames(1);
    EXPECT_EQ(currentTimeMs(), now + 1 + 2 * FRAME_MS);
}

TEST_F(PresentTest, AWaitThatNeedsNoSleepStillShowsTheFrontSurface) {
    useCompatibleMode();
    setPixel(display.frontSurface, 3, 4, 9);
    markFrontChanged(RECT{3, 4, 4, 5});
    display.lastFrameTime = currentTimeMs() - 50;
    const std::uint32_t before = currentTimeMs();
    waitFrames(1);
    EXPECT_EQ(currentTimeMs(), before);
    EXPECT_EQ(shownAt(3, 4), 9);
}

// SetUp leaves vertical-blank pacing on with a 60 Hz headless refresh rate, so each frame waits
// for one blank of about 16.7 ms.
TEST_F(PresentTest, VerticalBlankPacingWaitsOneRefreshPerFrame) {
    const std::uint32_t start = currentTimeMs();
    waitFrames(1); // to the next blank
    const std::uint32_t first = currentTimeMs();
    waitFrames(6);
    EXPECT_GE(first, start);
    EXPECT_NEAR(static_cast<double>(currentTimeMs() - first), 100.0, 1.0); // six blanks at 60 Hz
}

} // namespace
} // namespace video_test
