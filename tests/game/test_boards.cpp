// The board file, board copies, brick sprites and cell drawing.
#include "fixture.h"

#include "platform/faults/faults.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace game_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the name directly to gtest's temp directory, so each test writes to its own fixed file
// name there.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

// Truncates, so a file left over from an earlier run is fully replaced; write errors are not
// checked here.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A missing file yields an empty vector, since the stream iterators meet at once.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The i / 400 term grows by one for each 400-byte board, so boards get different bytes: i = 400
// gives (2800 + 1) % 256 = 241 instead of 240.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 400) % 256);
    }
    return bytes;
}

using Boards = GameTest;

// Samples nine cells on each of three boards, then saves the set to a second path and expects the
// saved file to match the loaded bytes exactly.
TEST_F(Boards, FileIsTheImageOfTheSet) {
    const std::string path = tempPath("boards_full.bds");
    const Bytes bytes = pattern(BOARD_SET_BYTES);
    writeFile(path, bytes);
    loadBoardSet(path.c_str());
    // Byte 400 b + c + 20 r is cell (c, r) of board b, read signed.
    for (int b : {0, 17, 49}) {
        loadBoard(b);
        for (int c : {0, 5, 19}) {
            for (int r : {0, 11, 19}) {
                // The file byte is cast to int8_t because cells are signed: a pattern byte of 241
                // must read back as -15.
                EXPECT_EQ(cellAt(c, r), static_cast<std::int8_t>(bytes[400 * b + c + 20 * r]));
            }
        }
    }
    const std::string copy = tempPath("boards_copy.bds");
    ASSERT_TRUE(saveBoardSet(copy.c_str()));
    EXPECT_EQ(readFile(copy), bytes);
    // A save must leave no temporary file behind in the temp directory.
    EXPECT_FALSE(test_support::holdsTemporaryFile(::testing::TempDir()));
}

TEST_F(Boards, ShortFileReplacesOnlyItsLength) {
    // Fills the set with 9 so that any byte the short file does not cover can be recognised
    // afterwards.
    std::memset(boardSet, 9, sizeof boardSet);
    const std::string path = tempPath("boards_short.bds");
    writeFile(path, Bytes(1000, 3));
    loadBoardSet(path.c_str());
    // The file's first and last bytes (0 and 999) must both be loaded.
    EXPECT_EQ(boardSet[0], 3);
    EXPECT_EQ(boardSet[999], 3);
    EXPECT_EQ(boardSet[1000], 9); // board 2 from its 201st byte on
    EXPECT_EQ(boardSet[BOARD_SET_BYTES - 1], 9);
}

TEST_F(Boards, MissingOrEmptyFileChangesNothing) {
    // Neither a missing path nor a zero-length file may change any byte of the set.
    std::memset(boardSet, 5, sizeof boardSet);
    loadBoardSet(tempPath("no_such_file.bds").c_str());
    const std::string empty = tempPath("boards_empty.bds");
    writeFile(empty, Bytes{});
    loadBoardSet(empty.c_str());
    EXPECT_TRUE(std::all_of(std::begin(boardSet), std::end(boardSet),
                            [](std::int8_t b) { return b == 5; }));
}

TEST_F(Boards, LongerFileReadsOnlyTheSet) {
    const std::string path = tempPath("boards_long.bds");
    // The 500 extra bytes must not stop the load; the set's last byte must still come from the
    // file.
    Bytes bytes = pattern(BOARD_SET_BYTES + 500);
    writeFile(path, bytes);
    loadBoardSet(path.c_str());
    EXPECT_EQ(static_cast<std::uint8_t>(boardSet[BOARD_SET_BYTES - 1]), bytes[BOARD_SET_BYTES - 1]);
}

TEST_F(Boards, FailedSaveKeepsTheOldFile) {
    const std::string path = tempPath("boards_keep.bds");
    const Bytes old = pattern(BOARD_SET_BYTES);
    writeFile(path, old);
    std::memset(boardSet, 1, sizeof boardSet);
    // The injected fault makes the write fail. Faults are cleared right after the save, so they
    // reach only that call and not the read-back check.
    injectFault("WriteFile");
    EXPECT_FALSE(saveBoardSet(path.c_str()));
    clearFaults();
    EXPECT_EQ(readFile(path), old);
    EXPECT_FALSE(test_support::holdsTemporaryFile(::testing::TempDir()));
    // A directory that does not exist cannot take the file either.
    EXPECT_FALSE(saveBoardSet(tempPath("no_such_dir/default.bds").c_str()));
}

// storeBoard(7) writes cell (3, 4) to offset 400 * 7 + 3 + 20 * 4 = 2883. resetBoard then reloads
// board.boardIndex into the grid and clears the exploding flags.
TEST_F(Boards, StoreAndLoadCopyOneBoard) {
    std::memset(boardSet, 0, sizeof boardSet);
    cellAt(3, 4) = 12;
    storeBoard(7);
    EXPECT_EQ(boardSet[400 * 7 + 3 + 20 * 4], 12);
    std::memset(board.brickGrid, 0, sizeof board.brickGrid);
    board.boardIndex = 7;
    board.cellExploding[10] = 1;
    resetBoard();
    EXPECT_EQ(cellAt(3, 4), 12);
    EXPECT_EQ(board.cellExploding[10], 0);
}

TEST_F(Boards, SpriteOfEveryKind) {
    // Indexed by kind: kind 7 maps to sprite 19, and kinds 18 to 22 map to sprites 56 to 60.
    const int expected[23] = {0,  3,  4,  5,  6,  7,  8,  19, 9,  10, 11, 12,
                              13, 14, 15, 16, 17, 18, 56, 57, 58, 59, 60};
    for (int kind = 0; kind <= 22; ++kind) {
        EXPECT_EQ(brickSprite(kind), expected[kind]) << "kind " << kind;
    }
}

TEST_F(Boards, CellDrawingByKindAndScreen) {
    struct Case {
        int kind;
        int screen;
        int shown; // colour at the cell's centre; 0 = untouched background
    };
    const Case cases[] = {
        {0, SCREEN_GAME, PICTURE_COLOUR},
        {1, SCREEN_GAME, 3},
        {7, SCREEN_GAME, PICTURE_COLOUR}, // invisible during play
        {7, SCREEN_BOARD_EDITOR, 19},
        {21, SCREEN_GAME, 59},
        {23, SCREEN_GAME, 0},  // no brick: nothing drawn
        {-56, SCREEN_GAME, 0}, // byte 200
    };
    for (const Case& k : cases) {
        fillSurface(display.backgroundSurface, 0);
        currentScreen = k.screen;
        // -56 is byte 200 read as signed, which is outside the brick kinds.
        cellAt(4, 6) = static_cast<std::int8_t>(k.kind);
        setDrawTarget(display.backgroundSurface);
        drawBrickCell(4, 6, 1);
        EXPECT_EQ(shownCell(4, 6), k.shown) << "kind " << k.kind;
        // The whole cell, its top-left corner too: a value that is no brick draws no sprite
        // at all (kind 23 would read as sprite 61, the fireball, in the cell's corner).
        EXPECT_EQ(pixelAt(display.backgroundSurface, 20 + 30 * 4 + 1, 50 + 15 * 6 + 1), k.shown)
            << "kind " << k.kind << " at the cell's corner";
        // The neighbouring cell must stay background, so drawing never spills out of its own cell.
        EXPECT_EQ(shownCell(5, 6), 0);
    }
}

TEST_F(Boards, TrackedCellReachesBothBuffers) {
    // Passing 1 draws without recording anything; passing 0 records the cell.
    drawBrickCell(2, 3, 1);
    EXPECT_EQ(dirtyLists[0].count + dirtyLists[1].count, 0);
    drawBrickCell(2, 3, 0);
    // Cell (2, 3) covers x 80..109 and y 95..109; with page flipping both buffers need it.
    for (int list : {0, 1}) {
        ASSERT_EQ(dirtyLists[list].count, 1) << "a redrawn cell is recorded in list " << list;
        const RECT r = dirtyLists[list].rects[0];
        // The rectangle's right and bottom edges are exclusive: 80 + 30 = 110 and 95 + 15 = 110.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{80, 95, 110, 110}))
            << "the cell's rectangle in list " << list;
    }
}

TEST_F(Boards, GridDrawsEveryCell) {
    std::memset(board.brickGrid, 1, sizeof board.brickGrid);
    fillSurface(display.backgroundSurface, 0);
    // The draw target is the front surface, yet the check reads the board picture.
    setDrawTarget(display.frontSurface);
    drawBrickGrid(1);
    for (auto [c, r] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {7, 11}}) {
        EXPECT_EQ(shownCell(c, r), 3)
            << "the grid is drawn onto the board picture, cell " << c << "," << r;
    }
    EXPECT_EQ(dirtyLists[0].count + dirtyLists[1].count, 0) << "an untracked grid records nothing";
    drawBrickGrid(0);
    // 20 columns by 20 rows gives 400 records, and all of them go into the current list.
    EXPECT_EQ(dirtyLists[currentDirtyList].count, 400) << "a tracked grid records all 400 cells";
}

} // namespace
} // namespace game_test
