// The generated board set: "default.bds" is the 20000-byte image the game's board loader reads,
// it is exactly what the board drawings in assets/boards say, every board has bricks to destroy,
// every brick kind is used, and no counted brick is walled in where the ball cannot reach it.
#include "data_files.h"
#include "game/boards.h"
#include "game/bricks.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace board_set_test {
namespace {

using data_files::Bytes;
using data_files::readBytes;
using Grid = std::array<int, BOARD_BYTES>;

const std::string BOARD_FILE = std::string(PELLOID_DATA_DIR) + "/default.bds";
const std::string BOARD_SOURCES = std::string(PELLOID_SOURCE_DIR) + "/assets/boards";

// Copies board `index` out of the whole set, starting at byte index * BOARD_BYTES; the caller must
// pass a set at least (index + 1) * BOARD_BYTES long, since nothing here checks bounds.
Grid boardOf(const Bytes& set, int index) {
    Grid g{};
    for (int i = 0; i < BOARD_BYTES; ++i) {
        g[static_cast<std::size_t>(i)] = set[static_cast<std::size_t>(index * BOARD_BYTES + i)];
    }
    return g;
}

// Cells are stored row by row, so with 20 columns, column 3 of row 1 is cell 23; the caller keeps
// column and row inside the grid.
int kindAt(const Grid& g, int column, int row) {
    return g[static_cast<std::size_t>(column + GRID_COLUMNS * row)];
}

// Empty cells and indestructible bricks are left out of the bricks a board needs cleared;
// hardening bricks still count.
bool counted(int kind) {
    return kind != BRICK_EMPTY && kind != BRICK_INDESTRUCTIBLE;
}

// The ball gets through empty cells and cells whose bricks it can break. Indestructible bricks
// stop it, and so do hardening bricks, which turn indestructible at their first hit; bricks that
// touch only at their corners leave no gap. It comes from the open space below the grid and
// can also reach the strip above the grid by going round.
std::vector<std::string> sealedBricks(const Grid& g) {
    // A hardening brick is treated as a wall even though it counts, because after one hit the ball
    // can no longer break through it.
    auto passable = [&](int c, int r) {
        const int k = kindAt(g, c, r);
        return k != BRICK_INDESTRUCTIBLE && k != BRICK_HARDENING;
    };
    // Each cell is marked when first pushed, so it enters the stack at most once and the search
    // ends after at most BOARD_BYTES pops.
    std::array<bool, BOARD_BYTES> reached{};
    // Used as a stack, so the search runs depth first; the order does not change which cells end
    // up reached.
    std::vector<std::pair<int, int>> open;
    auto visit = [&](int c, int r) {
        // Neighbours off the grid are dropped here, so the left and right edges act as walls.
        if (c >= 0 && c < GRID_COLUMNS && r >= 0 && r < GRID_ROWS && passable(c, r) &&
            !reached[static_cast<std::size_t>(c + GRID_COLUMNS * r)]) {
            reached[static_cast<std::size_t>(c + GRID_COLUMNS * r)] = true;
            open.emplace_back(c, r);
        }
    };
    // The only way in is from below: every passable cell of the bottom row is a starting point.
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        visit(c, GRID_ROWS - 1);
    }
    bool aboveReached = false;
    while (!open.empty()) {
        const auto [c, r] = open.back();
        open.pop_back();
        // The first passable cell found in the top row means the ball can get round into the strip
        // above, so every passable top-row cell is seeded once; the flag stops this from happening
        // again.
        if (r == 0 && !aboveReached) {
            aboveReached = true;
            for (int top = 0; top < GRID_COLUMNS; ++top) {
                visit(top, 0);
            }
        }
        visit(c + 1, r);
        visit(c - 1, r);
        visit(c, r + 1);
        visit(c, r - 1);
    }
    // Beyond the bottom edge is always open, and beyond the top edge only if the strip above was
    // reached; cells past the side edges never count as reached.
    auto reachedAt = [&](int c, int r) {
        if (r == GRID_ROWS || (r == -1 && aboveReached)) {
            return true;
        }
        return c >= 0 && c < GRID_COLUMNS && r >= 0 && r < GRID_ROWS &&
               reached[static_cast<std::size_t>(c + GRID_COLUMNS * r)];
    };
    std::vector<std::string> sealed;
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            const int k = kindAt(g, c, r);
            // A hardening brick only has to be struck once, from any open side.
            const bool ok = !counted(k) ||
                            (k == BRICK_HARDENING ? reachedAt(c + 1, r) || reachedAt(c - 1, r) ||
                                                        reachedAt(c, r + 1) || reachedAt(c, r - 1)
                                                  : reachedAt(c, r));
            if (!ok) {
                sealed.push_back("column " + std::to_string(c) + " row " + std::to_string(r));
            }
        }
    }
    return sealed;
}

// Builds a test grid from drawn rows, where '#' is indestructible, 'H' is hardening, 'a' is kind 1
// and anything else is empty. Each row needs at least GRID_COLUMNS characters, there can be at
// most GRID_ROWS rows, and rows not given stay empty.
Grid gridFromRows(const std::vector<std::string>& rows) {
    Grid g{};
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            g[static_cast<std::size_t>(c + GRID_COLUMNS * r)] = ch == '#'   ? BRICK_INDESTRUCTIBLE
                                                                : ch == 'H' ? BRICK_HARDENING
                                                                : ch == 'a' ? 1
                                                                            : 0;
        }
    }
    return g;
}

TEST(BoardSet, IsTheImageTheGamesLoaderReads) {
    Bytes file;
    ASSERT_TRUE(readBytes(BOARD_FILE, file));
    ASSERT_EQ(file.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    // Pre-filling with 0x55, which is above 22, means any byte the loader fails to write cannot
    // match a file that passes the range check below.
    std::memset(boardSet, 0x55, sizeof boardSet);
    loadBoardSet(BOARD_FILE.c_str());
    EXPECT_EQ(std::memcmp(boardSet, file.data(), file.size()), 0);
    for (std::uint8_t kind : file) {
        ASSERT_LE(kind, 22) << "a cell the game would clear without a sound";
    }
}

// The drawings, read with the legend by a reader of our own, give the file byte for byte: board b
// at 400 b, column c of row r at c + 20 r.
TEST(BoardSet, IsWhatTheBoardDrawingsSay) {
    // Indexed by a symbol's first byte; -1 marks symbols the legend does not list. A symbol listed
    // twice keeps its last kind.
    std::array<int, 256> legend;
    legend.fill(-1);
    std::ifstream legendFile(BOARD_SOURCES + "/legend.txt");
    ASSERT_TRUE(legendFile);
    for (std::string line; std::getline(legendFile, line);) {
        if (!line.empty() && line[0] != ';') {
            std::istringstream words(line);
            std::string symbol;
            int kind = -1;
            ASSERT_TRUE(words >> symbol >> kind) << line;
            legend[static_cast<std::uint8_t>(symbol[0])] = kind;
        }
    }
    Bytes file;
    ASSERT_TRUE(readBytes(BOARD_FILE, file));
    ASSERT_EQ(file.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    for (int b = 0; b < BOARD_COUNT; ++b) {
        char name[32];
        // Drawings are numbered from 1 with two digits, so b = 0 reads board01.txt.
        std::snprintf(name, sizeof name, "/board%02d.txt", b + 1);
        std::ifstream in(BOARD_SOURCES + name);
        ASSERT_TRUE(in) << name;
        // Counts drawing rows only; blank lines and lines starting with ';' are skipped and do not
        // advance it.
        int r = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == ';') {
                continue;
            }
            ASSERT_LT(r, GRID_ROWS) << name;
            ASSERT_EQ(line.size(), static_cast<std::size_t>(GRID_COLUMNS)) << name << " row " << r;
            for (int c = 0; c < GRID_COLUMNS; ++c) {
                const int kind =
                    legend[static_cast<std::uint8_t>(line[static_cast<std::size_t>(c)])];
                // With 400-byte boards and 20 columns, b = 1, column 3, row 2 sits at byte 400 + 3
                // + 40 = 443.
                EXPECT_EQ(file[static_cast<std::size_t>(BOARD_BYTES * b + c + GRID_COLUMNS * r)],
                          kind)
                    << name << " column " << c << " row " << r;
            }
            ++r;
        }
        // A drawing with fewer than GRID_ROWS rows fails here, after all of its rows have been
        // compared.
        EXPECT_EQ(r, GRID_ROWS) << name;
    }
}

TEST(BoardSet, EveryBoardHasBricksToDestroyAndEveryKindIsUsed) {
    // Clears the set first so this test depends on what the loader reads, not on what earlier
    // tests left behind.
    std::memset(boardSet, 0, sizeof boardSet);
    loadBoardSet(BOARD_FILE.c_str());
    // One slot for each kind from 0 to 22; kind 0 is recorded but never checked.
    std::array<bool, 23> used{};
    for (int b = 0; b < BOARD_COUNT; ++b) {
        loadBoard(b);
        EXPECT_GT(countBricks(), 0) << "board " << b + 1 << " would end the game at once";
        for (std::int8_t kind : board.brickGrid) {
            // brickGrid holds signed bytes, so values outside 0 to 22 are skipped rather than used
            // as an index.
            if (kind >= 0 && kind <= 22) {
                used[static_cast<std::size_t>(kind)] = true;
            }
        }
    }
    for (int kind = 1; kind <= 22; ++kind) {
        EXPECT_TRUE(used[static_cast<std::size_t>(kind)]) << "kind " << kind << " is never used";
    }
}

TEST(BoardSet, TheReachTestFindsBricksWalledIn) {
    const std::string open(GRID_COLUMNS, '.');
    struct Case {
        const char* what;
        std::vector<std::string> rows; // the top rows; the rest is open
        bool sealed;
    };
    const Case cases[] = {
        {"a brick in the open", {"....a..............."}, false},
        {"a brick in an iron box",
         {"....###.............", "....#a#.............", "....###............."},
         true},
        {"an iron box with a gap below",
         {"....###.............", "....#a#.............", "....#.#............."},
         false},
        {"a box that hardens shut",
         {"....HHH.............", "....HaH.............", "....HHH............."},
         true},
        {"an iron diamond whose bricks touch only at their corners",
         {"......#.............", ".....#.#............", "....#.a.#...........",
          ".....#.#............", "......#............."},
         true},
        {"the same diamond with one corner missing",
         {"......#.............", ".....#.#............", "....#.a.#...........",
          ".....#..............", "......#............."},
         false},
        {"an iron floor across the whole board",
         {"....a...............", "####################"},
         true},
        {"a hardening brick in a niche open to the side",
         {"####################", "H...................", "##########.........."},
         false},
    };
    for (const Case& test : cases) {
        std::vector<std::string> rows = test.rows;
        // Pads the drawing with open rows down to GRID_ROWS, so every case keeps the open space at
        // the bottom.
        rows.resize(GRID_ROWS, open);
        // Only whether any brick is sealed is compared, not which ones.
        EXPECT_EQ(!sealedBricks(gridFromRows(rows)).empty(), test.sealed) << test.what;
    }
}

TEST(BoardSet, NoCountedBrickIsWalledIn) {
    Bytes file;
    ASSERT_TRUE(readBytes(BOARD_FILE, file));
    ASSERT_EQ(file.size(), static_cast<std::size_t>(BOARD_SET_BYTES));
    for (int b = 0; b < BOARD_COUNT; ++b) {
        const std::vector<std::string> sealed = sealedBricks(boardOf(file, b));
        // gtest streams the message only when the check fails, so front() is evaluated only on a
        // non-empty list.
        EXPECT_TRUE(sealed.empty()) << "board " << b + 1 << ": " << sealed.front();
    }
}

} // namespace
} // namespace board_set_test
