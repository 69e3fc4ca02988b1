// The board editor: click regions with inclusive bounds and the highest slot winning, the
// palette's layout, the grid test with strict bounds, the pointer clamps, CTRL drawing, paging
// at both ends, clearing that reaches the set only at the next store, L after the file changed
// outside, and a failing save that leaves the old file whole.
#include "game/board_editor.h"

#include "game/boards.h"
#include "screens/screens_fixture.h"
#include "support/dirty_rects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace screens_test {
namespace {

class BoardEditorTest : public ScreenTest {
  protected:
    BoardEditorTest() : ScreenTest(SCREEN_BOARD_EDITOR) {}

    void SetUp() override {
        ScreenTest::SetUp();
        // Brick sprites 1..60 of 30x15, each filled with its own index; a font and pointers.
        Bytes bricks;
        putInt32(bricks, 60);
        for (int i = 1; i <= 60; ++i) {
            putInt32(bricks, 30);
            putInt32(bricks, 15);
            bricks.push_back(0);
            putInt32(bricks, 0);
            bricks.insert(bricks.end(), 30 * 15, static_cast<std::uint8_t>(i));
        }
        writeFile("mball2.sbk", bricks);
        writeFile(
            "sfont.sbk",
            fontFile(
                {{'1', 5}, {'2', 5}, {'+', 5}, {'-', 5}, {'B', 5}, {'L', 5}, {'S', 5}, {'C', 5}}));
        // Six pointer sprites of 9x8, sprite i filled with colour 100 + i.
        Bytes pointers;
        putInt32(pointers, 6);
        for (int i = 1; i <= 6; ++i) {
            putInt32(pointers, 9);
            putInt32(pointers, 8);
            pointers.push_back(0);
            putInt32(pointers, 0);
            pointers.insert(pointers.end(), 9 * 8, static_cast<std::uint8_t>(100 + i));
        }
        writeFile("mainmenu.sbk", pointers);
        for (int i = 0; i < BOARD_SET_BYTES; ++i) {
            boardSet[i] = static_cast<std::int8_t>(i % 23);
        }
        boardEditor::enter();
    }
    void TearDown() override {
        boardEditor::leave(1);
        ScreenTest::TearDown();
    }

    // One frame with the mouse at (x, y) and the given button.
    static void frameAt(int x, int y, int button) {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseButton = button;
        boardEditor::frame();
    }
    static int cell(int column, int row) { return board.brickGrid[column + 20 * row]; }
    static int setCell(int index, int column, int row) {
        return boardSet[400 * index + column + 20 * row];
    }
};

TEST_F(BoardEditorTest, RegionsHaveInclusiveBoundsAndTheHighestSlotWins) {
    EXPECT_EQ(editor.regionCount, 24);
    EXPECT_EQ(regionAt(20, 385), 1);
    EXPECT_EQ(regionAt(50, 400), 1);
    EXPECT_EQ(regionAt(51, 385), 0);
    EXPECT_EQ(regionAt(52, 385), 2);
    EXPECT_EQ(regionAt(276, 385), 9);
    EXPECT_EQ(regionAt(20, 402), 10);
    EXPECT_EQ(regionAt(116, 434), 22); // kind 22: fourth of the third row
    EXPECT_EQ(regionAt(148, 419), 0);

    setRegion(23, 0, 0, 639, 479); // the last slot in use covers everything
    EXPECT_EQ(regionAt(20, 385), 23) << "the highest slot wins";
    initRegions(23);
    EXPECT_EQ(regionAt(20, 385), 0) << "initRegions empties and deactivates the slots";
    setRegion(24, 0, 0, 639, 479); // beyond the slots in use
    setRegion(0, 0, 0, 639, 479);  // slot 0 never counts
    EXPECT_EQ(regionAt(300, 300), 0) << "neither slot 0 nor one past those in use is a hit";
    setRegion(23, 0, 0, 639, 479);
    EXPECT_EQ(regionAt(300, 300), 23) << "the last slot in use is a hit";
    initRegions(23);
    EXPECT_EQ(editor.regionTable[24].active, 0) << "initRegions clears one slot past those in use";
}

TEST_F(BoardEditorTest, ClicksPaintEraseAndSelect) {
    frameAt(21, 51, 1); // just inside the grid's corner: cell (0, 0)
    EXPECT_EQ(cell(0, 0), 1);
    EXPECT_EQ(setCell(0, 0, 0), 1); // stored at once
    EXPECT_EQ(input.mouseButton, 0);

    frameAt(84, 390, 1); // the palette's third brick
    EXPECT_EQ(editor.selectedKind, 3);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 25, 5), brickSprite(3));
    frameAt(640, 479, 1); // clamped to (599, 447): outside the grid, no region
    EXPECT_EQ(editor.pointerX, 599);
    EXPECT_EQ(editor.pointerY, 447);
    frameAt(0, 0, 0);
    EXPECT_EQ(editor.pointerX, 8);
    EXPECT_EQ(editor.pointerY, 0);
    frameAt(619, 349, 1); // the last pixel of the grid, seen as x 599: cell (19, 19)
    EXPECT_EQ(cell(19, 19), 3);
    EXPECT_EQ(setCell(0, 19, 19), 3);

    // Exactly on x = 20 or y = 50: not the grid.
    const std::int8_t before = board.brickGrid[20];
    frameAt(20, 70, 1);
    frameAt(100, 50, 1);
    EXPECT_EQ(board.brickGrid[20], before);
    EXPECT_EQ(cell(2, 0), 2); // untouched from the set's pattern

    frameAt(21, 51, 2); // right click erases
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(setCell(0, 0, 0), 0);
    EXPECT_EQ(input.mouseButton, 0);
    frameAt(20, 385, 2); // on the palette: nothing
    EXPECT_EQ(editor.selectedKind, 3);
    EXPECT_EQ(input.mouseButton, 0);
}

TEST_F(BoardEditorTest, WithCtrlTheButtonStaysAndEveryCellCrossedIsPainted) {
    input.ctrlHeld = 1;
    for (int x = 25; x <= 619; x += 10) {
        frameAt(x, 205, 1);
        EXPECT_EQ(input.mouseButton, 1);
    }
    for (int column = 0; column < 20; ++column) {
        EXPECT_EQ(cell(column, 10), 1) << column;
        EXPECT_EQ(setCell(0, column, 10), 1) << column;
    }
    frameAt(25, 235, 2);
    EXPECT_EQ(input.mouseButton, 2);
    EXPECT_EQ(cell(0, 12), 0);
}

TEST_F(BoardEditorTest, PagingStopsAtBothEndsAndStores) {
    frameAt(21, 51, 1);
    boardEditor::onKey(VK_OEM_MINUS); // on board 1: stays
    EXPECT_EQ(board.boardIndex, 0);
    EXPECT_EQ(setCell(0, 0, 0), 1);
    boardEditor::onKey(VK_OEM_PLUS);
    EXPECT_EQ(board.boardIndex, 1);
    EXPECT_EQ(std::memcmp(board.brickGrid, boardSet + 400, 400), 0);
    boardEditor::onKey(VK_OEM_MINUS);
    EXPECT_EQ(board.boardIndex, 0) << "minus shows the previous board";
    EXPECT_EQ(std::memcmp(board.brickGrid, boardSet, 400), 0) << "minus shows the previous board";
    boardEditor::onKey(VK_OEM_PLUS);
    for (int i = 0; i < 60; ++i) {
        boardEditor::onKey(0x100 | VK_OEM_PLUS); // only the low byte counts
    }
    EXPECT_EQ(board.boardIndex, 49);
    frameAt(21, 51, 1);
    boardEditor::onKey(VK_OEM_PLUS); // on board 50: stays, after storing it
    EXPECT_EQ(board.boardIndex, 49);
    EXPECT_EQ(setCell(49, 0, 0), 1);
    boardEditor::onKey(0x6D); // VK_SUBTRACT, the keypad's minus
    EXPECT_EQ(board.boardIndex, 49) << "only the main keyboard's minus pages the editor back";
    boardEditor::onKey(0x6B); // VK_ADD, the keypad's plus
    boardEditor::onKey(0x6B);
    EXPECT_EQ(board.boardIndex, 49) << "only the main keyboard's plus pages the editor forward";
}

TEST_F(BoardEditorTest, ClearingReachesTheSetOnlyAtTheNextStore) {
    boardEditor::onKey(VK_BACK);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(board.brickGrid[i], 0);
    }
    EXPECT_EQ(setCell(0, 1, 0), 1);
    boardEditor::onKey('L'); // no file: the set stays, board 1 is shown again
    EXPECT_EQ(cell(1, 0), 1);
    boardEditor::onKey(VK_BACK);
    boardEditor::onKey(VK_OEM_PLUS);
    EXPECT_EQ(setCell(0, 1, 0), 0);
}

TEST_F(BoardEditorTest, LoadShowsTheFileAsItIsNow) {
    boardEditor::onKey(VK_OEM_PLUS);
    Bytes file(BOARD_SET_BYTES, 0);
    file[5 + 20 * 3] = 21;
    writeFile("default.bds", file);
    boardEditor::onKey('L');
    EXPECT_EQ(board.boardIndex, 0);
    EXPECT_EQ(cell(5, 3), 21);
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(setCell(1, 1, 0), 0); // the whole set came from the file
}

TEST_F(BoardEditorTest, SaveWritesTheSetWithTheCurrentBoardOrNothing) {
    frameAt(21, 51, 1);
    const Bytes old(BOARD_SET_BYTES, 9);
    writeFile("default.bds", old);
    injectFault("WriteFile");
    testing::internal::CaptureStderr();
    boardEditor::onKey('S');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pelloid: could not save default.bds\n")
        << "a failed save is told to the player";
    EXPECT_EQ(readFile("default.bds"), old);
    EXPECT_FALSE(test_support::holdsTemporaryFile("."));

    clearFaults();
    testing::internal::CaptureStderr();
    boardEditor::onKey('S');
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a save that succeeds says nothing";
    const Bytes saved = readFile("default.bds");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    EXPECT_EQ(std::memcmp(saved.data(), boardSet, BOARD_SET_BYTES), 0);
    EXPECT_EQ(saved[0], 1);
}

// A board cleared with BACKSPACE is not yet in the set: S stores the board on the screen before
// it saves, or the edit just made would be missing from the file.
TEST_F(BoardEditorTest, SaveStoresTheBoardOnTheScreenFirst) {
    boardEditor::onKey(VK_OEM_PLUS);
    boardEditor::onKey(VK_BACK);
    boardEditor::onKey('S');
    const Bytes saved = readFile("default.bds");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    EXPECT_EQ(std::count(saved.begin() + 400, saved.begin() + 800, 0), 400)
        << "S saves board 2 as the screen shows it, cleared";
    EXPECT_EQ(saved[1], 1) << "the other boards are saved as the set holds them";
}

TEST_F(BoardEditorTest, TheScreenShowsThePointerTheBoardNumberAndTheHelp) {
    frameAt(20, 385, 0);
    EXPECT_EQ(headlessShownPixels()[385 * 640 + 20], 106) << "the hand over a palette brick";
    frameAt(300, 200, 0);
    EXPECT_EQ(headlessShownPixels()[200 * 640 + 300], 104) << "the arrow elsewhere";

    // The board number, "1", stands on baseline 17 from x 75; each help line's first
    // character on its baseline at x 360. Glyphs are 8 high and drawn in colour 7.
    const IDirectDrawSurface* bg = display.backgroundSurface;
    struct Text {
        const char* what;
        int x, baseline;
    };
    for (const Text& t :
         {Text{"board number", 75, 17}, Text{"+ help", 360, 380}, Text{"- help", 360, 390},
          Text{"BKSP help", 360, 400}, Text{"L help", 360, 410}, Text{"S help", 360, 420},
          Text{"CTRL help", 360, 430}}) {
        EXPECT_EQ(pixelAt(bg, t.x, t.baseline - 8), 7) << t.what << " at its place";
        EXPECT_EQ(pixelAt(bg, t.x, t.baseline - 1), 7) << t.what << " on its baseline";
        EXPECT_NE(pixelAt(bg, t.x, t.baseline), 7) << t.what << " on its baseline";
        EXPECT_NE(pixelAt(bg, t.x - 1, t.baseline - 1), 7) << t.what << " from its x";
    }
}

TEST_F(BoardEditorTest, SelectingAKindRestoresTheInfoStripAndMarksTheTopDirty) {
    fillSurface(display.pictureSurface, 33);
    fillSurface(display.backgroundSurface, 99);
    resetDirtyRects();
    frameAt(84, 390, 1);
    ASSERT_EQ(editor.selectedKind, 3);
    const IDirectDrawSurface* bg = display.backgroundSurface;
    // The strip (65, 5)-(639, 20) comes from the picture; the board number "1" sits in it.
    EXPECT_EQ(pixelAt(bg, 65, 5), 33) << "the info strip is restored from its top left";
    EXPECT_EQ(pixelAt(bg, 638, 19), 33) << "the info strip reaches x 638, y 19";
    EXPECT_EQ(pixelAt(bg, 64, 5), 99) << "the info strip starts at x 65";
    EXPECT_EQ(pixelAt(bg, 65, 4), 99) << "the info strip starts at y 5";
    EXPECT_EQ(pixelAt(bg, 639, 19), 99) << "the info strip ends before x 639";
    EXPECT_EQ(pixelAt(bg, 65, 20), 99) << "the info strip ends before y 20";
    EXPECT_TRUE(test_support::inBothDirtyLists(0, 0, 639, 49))
        << "a new selection marks the top (0, 0)-(639, 49) in both buffers";
}

TEST_F(BoardEditorTest, AWindowDrawsThePointerStraightOntoTheFrontOncePerFrame) {
    struct Case {
        int windowed;
        int frames;     // frame periods one editor frame takes
        int frontPixel; // the pointer's top left on the front surface right after the frame
        int backPixel;  // the back buffer after a repaint
    };
    // Full screen the pointer goes to the back buffer and the flip shows it on the next blank;
    // a window waits for the blank itself and has no back buffer to repaint.
    for (const Case& k : {Case{1, 1, 106, 55}, Case{0, 1, 106, 0}}) {
        boardEditor::leave(1);
        display.windowed = k.windowed;
        boardEditor::enter();
        fillSurface(display.backSurface, 55);
        fillSurface(display.pictureSurface, 0);
        paintCurrentScreen();
        EXPECT_EQ(pixelAt(display.backSurface, 600, 470), k.backPixel)
            << "repainting the back buffer, windowed " << k.windowed;
        setHeadlessRefreshRate(60);
        setHeadlessClock(8333); // the start of a frame period
        frameAt(20, 385, 0);
        EXPECT_EQ(std::lround((timeGetTime() - 8333) * 60 / 1000.0), k.frames)
            << "an editor frame's wait, windowed " << k.windowed;
        EXPECT_EQ(pixelAt(display.frontSurface, 20, 385), k.frontPixel)
            << "the pointer on the screen, windowed " << k.windowed;
    }
}

TEST_F(BoardEditorTest, TheBoardStandsOnThePlayFieldPicture) {
    fillSurface(display.pictureSurface, 33);
    paintCurrentScreen();
    EXPECT_EQ(pixelAt(display.backgroundSurface, 630, 470), 33) << "the picture under it all";
    EXPECT_EQ(pixelAt(display.frontSurface, 630, 470), 33) << "the picture on the screen";
    // Board 1's cell (1, 0) holds kind 1, shown by brick sprite 3 (filled with colour 3) at
    // (50, 50): the paint lays the picture first and the bricks over it.
    EXPECT_EQ(pixelAt(display.backgroundSurface, 55, 55), 3) << "the board's bricks on the picture";
    EXPECT_EQ(pixelAt(display.frontSurface, 55, 55), 3) << "the board's bricks on the screen";
}

// The info strip counts the boards from 1: board index 0 shows "1", index 1 shows "2".
TEST_F(BoardEditorTest, TheBoardNumberCountsFromOne) {
    writeFile("sfont.sbk", codedFontFile("0123456789+-BLSC", 5));
    boardEditor::leave(1);
    boardEditor::enter();
    for (int index : {0, 1}) {
        board.boardIndex = index;
        paintCurrentScreen();
        EXPECT_TRUE(glyphAt(display.backgroundSurface, static_cast<char>('1' + index), 75, 17))
            << "board index " << index << " is shown as board " << index + 1;
    }
}

} // namespace
} // namespace screens_test
