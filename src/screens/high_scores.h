// The high-score screen and its table file: the 15 best scores with the players' names, kept in
// "score.dat", the name entry after a game that reaches the table, and the table itself.
#pragma once

// The table's 15 rows and where they sit on the screen are in data/data_layout.h, which the
// screen's picture is painted by.
#include "data/data_layout.h"

#include <cstddef>
#include <cstdint>

constexpr int HIGH_SCORE_NAME_SIZE = 40;
// One record of "score.dat": the name field, then the score as unsigned 32-bit little-endian.
constexpr int HIGH_SCORE_RECORD_SIZE = HIGH_SCORE_NAME_SIZE + 4;
constexpr int HIGH_SCORE_FILE_SIZE = HIGH_SCORE_COUNT * HIGH_SCORE_RECORD_SIZE;
constexpr int MAX_TYPED_NAME = 30;

struct HighScoreEntry {
    // Text ended by a zero byte; the bytes after the terminator are whatever the record held
    // before and mean nothing.
    char name[HIGH_SCORE_NAME_SIZE];
    std::uint32_t score;
};

struct HighScoreTable {
    HighScoreEntry entries[HIGH_SCORE_COUNT]; // best first
};

extern HighScoreTable highScoreTable;

// The state of the high-score screen, reset when it is entered.
struct HighScoreScreen {
    int enteringName;
    int showingTable;
    int highlightRow;
    char typedName[MAX_TYPED_NAME + 1];
    int typedLength;
    int cursorVisible;
    std::uint32_t cursorBlinkTime;
};

extern HighScoreScreen highScoreScreen;

namespace highScores {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
// The name-entry keys: Enter, backspace, space, digits and letters.
void typeNameKey(int virtualKey);
} // namespace highScores

void initHighScores();
void readHighScores();
int insertHighScore(const char* name, std::uint32_t newScore);
void drawHighScoreTable();

// The characters of a name field that are shown: up to its terminator, and never more than 39
// (a field without a terminator is cut there).
int highScoreNameLength(const HighScoreEntry& entry);
// The file image of the table, and the table read over from a file image of `size` bytes (a
// short image replaces only the bytes it holds).
void highScoreFileImage(std::uint8_t image[HIGH_SCORE_FILE_SIZE]);
void readHighScoreImage(const std::uint8_t* image, std::size_t size);
// Writes the table to "score.dat" (see saveFile): a failed write leaves the old file as it was.
// Returns 1 on success.
int writeHighScores();
