// The board editor: click regions with inclusive bounds and the highest slot winning, the
// palette's layout, the grid test with strict bounds, the pointer clamps, CTRL drawing, paging
// at both ends, clearing that reaches the set only at the next store, L after the file changed
// outside, and a failing save that leaves the old file whole.
#include "game/board_editor.h"

#include "game/boards.h"
#include "screens/screens_fixture.h"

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
        writeFile("sfont.sbk", fontFile({{'1', 5}, {'2', 5}, {'+', 5}, {'-', 5}}));
        writeFile("mainmenu.sbk", fontFile({{0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}}));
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
    static int cell(int column, int row) { return brickGrid[column + 20 * row]; }
    static int setCell(int board, int column, int row) {
        return boardSet[400 * board + column + 20 * row];
    }
};

TEST_F(BoardEditorTest, RegionsHaveInclusiveBoundsAndTheHighestSlotWins) {
    EXPECT_EQ(regionCount, 24);
    EXPECT_EQ(regionAt(20, 385), 1);
    EXPECT_EQ(regionAt(50, 400), 1);
    EXPECT_EQ(regionAt(51, 385), 0);
    EXPECT_EQ(regionAt(52, 385), 2);
    EXPECT_EQ(regionAt(276, 385), 9);
    EXPECT_EQ(regionAt(20, 402), 10);
    EXPECT_EQ(regionAt(116, 434), 22); // kind 22: fourth of the third row
    EXPECT_EQ(regionAt(148, 419), 0);

    setRegion(23, 0, 0, 639, 479); // the last slot in use covers everything
    EXPECT_EQ(regionAt(20, 385), 23);
    setRegion(24, 0, 0, 639, 479); // beyond the slots in use
    setRegion(0, 0, 0, 639, 479);  // slot 0 never counts
    initRegions(23);
    EXPECT_EQ(regionAt(20, 385), 0); // emptied and inactive
    setRegion(0, 0, 0, 639, 479);
    EXPECT_EQ(regionAt(300, 300), 0);
}

TEST_F(BoardEditorTest, ClicksPaintEraseAndSelect) {
    frameAt(21, 51, 1); // just inside the grid's corner: cell (0, 0)
    EXPECT_EQ(cell(0, 0), 1);
    EXPECT_EQ(setCell(0, 0, 0), 1); // stored at once
    EXPECT_EQ(input.mouseButton, 0);

    frameAt(84, 390, 1); // the palette's third brick
    EXPECT_EQ(selectedKind, 3);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 25, 5), brickSprite(3));
    frameAt(640, 479, 1); // clamped to (599, 447): outside the grid, no region
    EXPECT_EQ(pointerX, 599);
    EXPECT_EQ(pointerY, 447);
    frameAt(0, 0, 0);
    EXPECT_EQ(pointerX, 8);
    EXPECT_EQ(pointerY, 0);
    frameAt(619, 349, 1); // the last pixel of the grid, seen as x 599: cell (19, 19)
    EXPECT_EQ(cell(19, 19), 3);
    EXPECT_EQ(setCell(0, 19, 19), 3);

    // Exactly on x = 20 or y = 50: not the grid.
    const std::int8_t before = brickGrid[20];
    frameAt(20, 70, 1);
    frameAt(100, 50, 1);
    EXPECT_EQ(brickGrid[20], before);
    EXPECT_EQ(cell(2, 0), 2); // untouched from the set's pattern

    frameAt(21, 51, 2); // right click erases
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(setCell(0, 0, 0), 0);
    EXPECT_EQ(input.mouseButton, 0);
    frameAt(20, 385, 2); // on the palette: nothing
    EXPECT_EQ(selectedKind, 3);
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
    EXPECT_EQ(boardIndex, 0);
    EXPECT_EQ(setCell(0, 0, 0), 1);
    boardEditor::onKey(VK_OEM_PLUS);
    EXPECT_EQ(boardIndex, 1);
    EXPECT_EQ(std::memcmp(brickGrid, boardSet + 400, 400), 0);
    for (int i = 0; i < 60; ++i) {
        boardEditor::onKey(0x100 | VK_OEM_PLUS); // only the low byte counts
    }
    EXPECT_EQ(boardIndex, 49);
    frameAt(21, 51, 1);
    boardEditor::onKey(VK_OEM_PLUS); // on board 50: stays, after storing it
    EXPECT_EQ(boardIndex, 49);
    EXPECT_EQ(setCell(49, 0, 0), 1);
    boardEditor::onKey(0x6B); // the keypad's plus does nothing
    boardEditor::onKey(0x6D);
    EXPECT_EQ(boardIndex, 49);
}

TEST_F(BoardEditorTest, ClearingReachesTheSetOnlyAtTheNextStore) {
    boardEditor::onKey(VK_BACK);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(brickGrid[i], 0);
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
    EXPECT_EQ(boardIndex, 0);
    EXPECT_EQ(cell(5, 3), 21);
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_EQ(setCell(1, 1, 0), 0); // the whole set came from the file
}

TEST_F(BoardEditorTest, SaveWritesTheSetWithTheCurrentBoardOrNothing) {
    frameAt(21, 51, 1);
    const Bytes old(BOARD_SET_BYTES, 9);
    writeFile("default.bds", old);
    injectFault("WriteFile");
    boardEditor::onKey('S');
    EXPECT_EQ(readFile("default.bds"), old);
    EXPECT_FALSE(std::filesystem::exists("default.bds.tmp"));

    clearFaults();
    boardEditor::onKey('S');
    const Bytes saved = readFile("default.bds");
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    EXPECT_EQ(std::memcmp(saved.data(), boardSet, BOARD_SET_BYTES), 0);
    EXPECT_EQ(saved[0], 1);
}

} // namespace
} // namespace screens_test
