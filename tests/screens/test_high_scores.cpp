// The high-score table and its file: the default rows, reading short and garbled files,
// insertion order with ties and the 15th row, names copied up to their terminator, the
// protected, vanished and failing file, and the screen's three states with the name entry.
#include "screens/high_scores.h"

#include "game/game_screen.h"
#include "screens_fixture.h"
#include "services/clock.h"
#include "support/dirty_rects.h"
#include "support/fades.h"

#include <algorithm>
#include <cstring>

namespace screens_test {
namespace {

namespace fs = std::filesystem;

class HighScoreTest : public ScreenTest {
  protected:
    HighScoreTest() : ScreenTest(SCREEN_HIGH_SCORES) {}
    void SetUp() override {
        ScreenTest::SetUp();
        std::memset(&highScoreTable, 0, sizeof(highScoreTable));
        highScoreScreen = HighScoreScreen{};
        resetSession();
    }

    // A table file whose row i holds the name "row<i+1>" and the given score.
    static Bytes tableFile(const std::vector<std::uint32_t>& scores) {
        Bytes out;
        for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
            Bytes name(HIGH_SCORE_NAME_SIZE, 0);
            const std::string text = "row" + std::to_string(i + 1);
            std::memcpy(name.data(), text.data(), text.size());
            out.insert(out.end(), name.begin(), name.end());
            putInt32(out, scores[static_cast<std::size_t>(i)]);
        }
        return out;
    }

    static std::string nameOf(int row) {
        const HighScoreEntry& e = highScoreTable.entries[row];
        return std::string(e.name, static_cast<std::size_t>(highScoreNameLength(e)));
    }

    static std::vector<std::uint32_t> defaultScores() {
        std::vector<std::uint32_t> scores;
        for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
            scores.push_back(static_cast<std::uint32_t>(150 - 10 * i));
        }
        return scores;
    }

    // The files the screen loads: a mark sprite and a font with digits, letters and a few
    // signs, so the screen's texts have glyphs.
    static void writeScreenFiles() {
        std::vector<std::pair<char, int>> glyphs;
        for (char c = '!'; c <= 'z'; ++c) {
            glyphs.push_back({c, 6});
        }
        writeFile("sysfont.sbk", fontFile(glyphs));
        writeFile("mainmenu.sbk", fontFile({{0, 10}}));
    }
};

TEST_F(HighScoreTest, DefaultTableIsWrittenWhenNoFileExists) {
    initHighScores();
    const std::size_t lengths[HIGH_SCORE_COUNT] = {38, 38, 31, 38, 36, 36, 36, 31,
                                                   33, 24, 37, 36, 34, 37, 37};
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const HighScoreEntry& e = highScoreTable.entries[i];
        EXPECT_EQ(e.score, static_cast<std::uint32_t>(150 - 10 * i)) << i;
        EXPECT_EQ(std::strlen(e.name), lengths[i]) << i;
        EXPECT_EQ(e.name[0], ' ') << i;
        for (int b = static_cast<int>(lengths[i]); b < HIGH_SCORE_NAME_SIZE; ++b) {
            EXPECT_EQ(e.name[b], 0) << i;
        }
    }
    const char* const framed = " *****--------------------------*****";
    const char* const lastRows[] = {framed, " \\\\\\This is a 100% Direct X game.///",
                                    "           ///Hope you like it!\\\\\\", framed, framed};
    for (int i = 10; i < HIGH_SCORE_COUNT; ++i) {
        EXPECT_EQ(nameOf(i), lastRows[i - 10]) << "default row " << i + 1;
    }

    const Bytes file = readFile("score.dat");
    ASSERT_EQ(file.size(), 660u) << "the score file is 15 rows of 44 bytes";
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const auto record = file.begin() + 44 * i;
        const std::string name(record, std::find(record, record + 40, 0));
        EXPECT_EQ(name.size(), lengths[i]) << "default row " << i + 1 << " in the file";
        EXPECT_EQ(name.substr(0, 1), " ") << "default row " << i + 1 << " in the file";
        if (i >= 10) {
            EXPECT_EQ(name, lastRows[i - 10]) << "default row " << i + 1 << " in the file";
        }
        EXPECT_EQ(Bytes(record + static_cast<std::ptrdiff_t>(lengths[i]), record + 40),
                  Bytes(40 - lengths[i], 0))
            << "the rest of default row " << i + 1 << "'s 40-byte name field is zero";
        EXPECT_EQ(Bytes(record + 40, record + 44),
                  (Bytes{static_cast<std::uint8_t>(150 - 10 * i), 0, 0, 0}))
            << "row " << i + 1 << "'s score follows its 40-byte name, lowest byte first";
    }
}

TEST_F(HighScoreTest, AnExistingFileIsNotReplacedByTheDefaults) {
    const Bytes old = tableFile(std::vector<std::uint32_t>(HIGH_SCORE_COUNT, 7));
    writeFile("score.dat", old);
    initHighScores();
    EXPECT_EQ(readFile("score.dat"), old);
    EXPECT_EQ(highScoreTable.entries[0].score, 150u); // the defaults, until the file is read
    readHighScores();
    EXPECT_EQ(highScoreTable.entries[0].score, 7u);
    EXPECT_EQ(nameOf(3), "row4");
}

TEST_F(HighScoreTest, ShortAndLongFilesAreReadAsFarAsTheyGo) {
    initHighScores();
    Bytes file = tableFile(std::vector<std::uint32_t>(HIGH_SCORE_COUNT, 0x01020304));
    // 100 bytes: row 1, row 2 whole, and 12 bytes of row 3's name.
    writeFile("score.dat", Bytes(file.begin(), file.begin() + 100));
    readHighScores();
    EXPECT_EQ(nameOf(0), "row1");
    EXPECT_EQ(highScoreTable.entries[1].score, 0x01020304u);
    EXPECT_EQ(std::string(highScoreTable.entries[2].name, 4), "row3");
    EXPECT_EQ(highScoreTable.entries[2].score, 130u); // beyond the file: unchanged
    EXPECT_EQ(nameOf(3), " to all who cleared a board on a final");

    file.resize(1000, 0xFF);
    writeFile("score.dat", file);
    readHighScores();
    EXPECT_EQ(highScoreTable.entries[14].score, 0x01020304u);

    writeFile("score.dat", Bytes{});
    readHighScores();
    EXPECT_EQ(nameOf(0), "row1");
}

TEST_F(HighScoreTest, AnUnterminatedNameIsCutAt39Characters) {
    Bytes file = tableFile(defaultScores());
    std::memset(file.data(), 'X', HIGH_SCORE_NAME_SIZE);
    writeFile("score.dat", file);
    readHighScores();
    EXPECT_EQ(nameOf(0), std::string(39, 'X'));
    // Moved one row down, it becomes a proper 39-character name.
    ASSERT_EQ(insertHighScore("top", 1000), 0);
    EXPECT_EQ(std::string(highScoreTable.entries[1].name), std::string(39, 'X'));
}

TEST_F(HighScoreTest, InsertionOrderWithTiesAndTheLastRow) {
    struct Case {
        std::vector<std::uint32_t> scores;
        std::uint32_t score;
        int row;
    };
    std::vector<std::uint32_t> ties = {100, 50, 50, 50, 40, 30, 20, 10, 9, 8, 7, 6, 5, 4, 3};
    const Case cases[] = {
        {defaultScores(), 1000, 0},
        {defaultScores(), 150, 0}, // equal to row 1: above it
        {defaultScores(), 149, 1},
        {defaultScores(), 10, 14}, // equal to row 15 qualifies, and replaces it
        {defaultScores(), 11, 14},
        {defaultScores(), 9, -1},
        {defaultScores(), 0, -1},
        {ties, 50, 1},          // above all three equal rows
        {ties, 0xFFFFFFFFu, 0}, // scores compare unsigned
        {std::vector<std::uint32_t>(15, 0), 0, 0},
    };
    for (const Case& c : cases) {
        const Bytes file = tableFile(c.scores);
        writeFile("score.dat", file);
        const int row = insertHighScore("new", c.score);
        EXPECT_EQ(row, c.row) << c.score;
        if (row < 0) {
            EXPECT_EQ(readFile("score.dat"), file) << c.score;
            continue;
        }
        for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
            std::string name = i < row    ? "row" + std::to_string(i + 1)
                               : i == row ? "new"
                                          : "row" + std::to_string(i);
            const std::uint32_t expected = i < row    ? c.scores[i]
                                           : i == row ? c.score
                                                      : c.scores[i - 1];
            EXPECT_EQ(nameOf(i), name) << c.score << " row " << i;
            EXPECT_EQ(highScoreTable.entries[i].score, expected) << c.score << " row " << i;
        }
        // The rows from the new one down take their names up to the terminator over what
        // their fields held; each score follows its name, lowest byte first.
        Bytes expected = file;
        for (int i = row; i < HIGH_SCORE_COUNT; ++i) {
            const std::string name = i == row ? "new" : "row" + std::to_string(i);
            const std::uint32_t value = i == row ? c.score : c.scores[i - 1];
            const auto record = expected.begin() + 44 * i;
            std::copy(name.c_str(), name.c_str() + name.size() + 1, record);
            for (int b = 0; b < 4; ++b) {
                record[40 + b] = static_cast<std::uint8_t>(value >> (8 * b));
            }
        }
        EXPECT_EQ(readFile("score.dat"), expected)
            << "the table with " << c.score << " in it is written back";
    }
}

TEST_F(HighScoreTest, NamesMoveOnlyUpToTheirTerminator) {
    // Every field carries leftovers after its terminator.
    Bytes file = tableFile(defaultScores());
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        for (int b = 10; b < HIGH_SCORE_NAME_SIZE; ++b) {
            file[static_cast<std::size_t>(i * HIGH_SCORE_RECORD_SIZE + b)] =
                static_cast<std::uint8_t>('a' + i);
        }
    }
    writeFile("score.dat", file);
    ASSERT_EQ(insertHighScore("abcdefghijklmnopqrstuvwxyz", 145), 1);
    const Bytes after = readFile("score.dat");
    ASSERT_EQ(after.size(), static_cast<std::size_t>(HIGH_SCORE_FILE_SIZE));
    auto field = [](const Bytes& bytes, int row) {
        return Bytes(bytes.begin() + row * HIGH_SCORE_RECORD_SIZE,
                     bytes.begin() + row * HIGH_SCORE_RECORD_SIZE + HIGH_SCORE_NAME_SIZE);
    };
    // Row 2 holds the new name over row 2's old leftovers beyond it.
    Bytes row2 = field(file, 1);
    std::memcpy(row2.data(), "abcdefghijklmnopqrstuvwxyz", 27);
    EXPECT_EQ(field(after, 1), row2);
    // Row 3 holds "row2" and its terminator over row 3's old field.
    Bytes row3 = field(file, 2);
    std::memcpy(row3.data(), "row2", 5);
    EXPECT_EQ(field(after, 2), row3);
    EXPECT_EQ(field(after, 0), field(file, 0));
}

TEST_F(HighScoreTest, TheFileIsReadAgainBeforeEveryInsertion) {
    writeFile("score.dat", tableFile(defaultScores()));
    readHighScores();
    writeFile("score.dat", tableFile(std::vector<std::uint32_t>(15, 500)));
    EXPECT_EQ(insertHighScore("late", 400), -1);
    EXPECT_EQ(highScoreTable.entries[14].score, 500u);
}

// A file the player may not write is never rewritten either; that is checked as an ordinary
// player, with the system's own permission checks, in the player-file tests.
TEST_F(HighScoreTest, AVanishedFileIsNotWritten) {
    const Bytes file = tableFile(defaultScores());
    writeFile("score.dat", file);
    fs::remove("score.dat");
    EXPECT_EQ(insertHighScore("gone", 300), 0);
    EXPECT_EQ(nameOf(0), "gone"); // in memory only
    EXPECT_FALSE(fs::exists("score.dat"));
}

TEST_F(HighScoreTest, AFailedWriteLeavesTheOldFileWhole) {
    const Bytes file = tableFile(defaultScores());
    writeFile("score.dat", file);
    fs::permissions("score.dat", fs::perms::owner_read | fs::perms::owner_write);
    injectFault("WriteFile");
    EXPECT_EQ(insertHighScore("lost", 200), 0);
    EXPECT_EQ(readFile("score.dat"), file);
    EXPECT_FALSE(test_support::holdsTemporaryFile("."));

    clearFaults();
    EXPECT_EQ(insertHighScore("saved", 200), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readFile("score.dat").data())), "saved");
    EXPECT_FALSE(test_support::holdsTemporaryFile("."));
    EXPECT_EQ(fs::status("score.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // With the defaults not yet on disk, a failing first write leaves no file at all.
    fs::remove("score.dat");
    injectFault("WriteFile");
    initHighScores();
    EXPECT_FALSE(fs::exists("score.dat"));
    EXPECT_FALSE(test_support::holdsTemporaryFile("."));
}

TEST_F(HighScoreTest, NameEntryKeys) {
    struct Step {
        int key;
        int shift;
        const char* name; // after the key
    };
    const Step steps[] = {
        {'A', 0, "a"},
        {'B', 1, "aB"},
        {'7', 1, "aB7"}, // SHIFT does not turn digits into signs
        {VK_SPACE, 0, "aB7 "},
        {VK_OEM_PLUS, 0, "aB7 "},
        {0x61, 0, "aB7 "},         // keypad 1
        {0x100 + 'Z', 0, "aB7 z"}, // only the low byte counts
        {0xC1, 0, "aB7 z"},        // a negative byte is no letter
        {VK_BACK, 0, "aB7 "},
        {VK_SHIFT, 1, "aB7 "},
        {VK_F1, 0, "aB7 "},
    };
    highScoreScreen.enteringName = 1;
    for (const Step& s : steps) {
        input.shiftHeld = s.shift;
        highScores::onKey(s.key);
        EXPECT_STREQ(highScoreScreen.typedName, s.name) << s.key;
        EXPECT_EQ(highScoreScreen.typedLength, static_cast<int>(std::strlen(s.name)));
    }
    for (int i = 0; i < 40; ++i) {
        highScores::onKey('Q');
    }
    EXPECT_EQ(highScoreScreen.typedLength, MAX_TYPED_NAME);
    for (int i = 0; i < 40; ++i) {
        highScores::onKey(VK_BACK);
    }
    EXPECT_EQ(highScoreScreen.typedLength, 0);
    EXPECT_STREQ(highScoreScreen.typedName, "");

    highScoreScreen.enteringName = 0;
    highScores::onKey('A');
    EXPECT_EQ(highScoreScreen.typedLength, 0);
}

// Every digit key types its digit; a full name (30 characters) takes no further character and
// waits a frame period for each key instead, and RETURN still enters it.
TEST_F(HighScoreTest, DigitsAndAFullName) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    session.score = 125;
    highScores::enter();
    ASSERT_EQ(highScoreScreen.enteringName, 1);
    for (int key = '0'; key <= '9'; ++key) {
        highScores::onKey(key);
    }
    EXPECT_STREQ(highScoreScreen.typedName, "0123456789") << "every digit key types its digit";
    for (int key = 'A'; key < 'A' + 20; ++key) {
        highScores::onKey(key);
    }
    const char* const full = "0123456789abcdefghijklmnopqrst";
    ASSERT_STREQ(highScoreScreen.typedName, full);
    test_support::startClockOnAFrame();
    for (int key : {int{'Z'}, int{'0'}, VK_SPACE}) {
        highScores::onKey(key);
    }
    EXPECT_STREQ(highScoreScreen.typedName, full) << "a full name takes no further character";
    EXPECT_EQ(test_support::framesWaited(), 3) << "each key on a full name waits one frame period";
    highScores::onKey(VK_RETURN);
    EXPECT_EQ(highScoreScreen.highlightRow, 3) << "RETURN enters a full name";
    EXPECT_STREQ(reinterpret_cast<const char*>(&readFile("score.dat")[3 * HIGH_SCORE_RECORD_SIZE]),
                 full)
        << "RETURN enters a full name";
    highScores::leave(1);
}

TEST_F(HighScoreTest, TheScreenGoesFromMessageToTableToMenu) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    session.score = 0;
    highScores::enter();
    EXPECT_EQ(highScoreScreen.enteringName, 0);
    EXPECT_EQ(highScoreScreen.showingTable, 0);
    input.mouseButton = 2;
    highScores::frame();
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(highScoreScreen.showingTable, 0);
    input.mouseButton = 1;
    highScores::frame();
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(highScoreScreen.showingTable, 1);
    EXPECT_EQ(screenChangePending, 0);
    highScores::onKey('A'); // no name entry here
    EXPECT_EQ(highScoreScreen.typedLength, 0);
    input.mouseButton = 1;
    highScores::frame();
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_MAIN_MENU);
    highScores::leave(1);
}

TEST_F(HighScoreTest, EnterSavesTheTypedNameAndFramesItsRow) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    session.score = 125;
    highScores::enter();
    ASSERT_EQ(highScoreScreen.enteringName, 1);
    input.mouseButton = 1;
    highScores::frame(); // a click does not end the name entry
    EXPECT_EQ(highScoreScreen.enteringName, 1);
    EXPECT_EQ(screenChangePending, 0);
    for (int key : {int{'P'}, int{'L'}, int{'A'}, int{'Y'}, VK_SPACE, int{'1'}}) {
        highScores::onKey(key);
    }
    highScores::onKey(VK_RETURN);
    EXPECT_EQ(highScoreScreen.enteringName, 0);
    EXPECT_EQ(highScoreScreen.showingTable, 1);
    EXPECT_EQ(highScoreScreen.highlightRow, 3);
    const Bytes file = readFile("score.dat");
    ASSERT_EQ(file.size(), static_cast<std::size_t>(HIGH_SCORE_FILE_SIZE));
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[3 * HIGH_SCORE_RECORD_SIZE]), "play 1");
    EXPECT_EQ(file[3 * HIGH_SCORE_RECORD_SIZE + 40], 125);
    // The new row is framed in colour 200 on the table's background: y = 170 + 3 * 20, lines
    // from (5, y - 14) to (635, y - 14) and (5, y + 5) to (635, y + 5), sides from y - 14 to
    // y + 4 at x 5 and 635; nothing of the frame outside them.
    const int y = 230;
    for (int row = y - 16; row <= y + 7; ++row) {
        for (int x = 3; x <= 637; ++x) {
            const bool onFrame = ((row == y - 14 || row == y + 5) && x >= 5 && x <= 635) ||
                                 ((x == 5 || x == 635) && row >= y - 14 && row <= y + 4);
            if (onFrame) {
                ASSERT_EQ(pixelAt(display.backgroundSurface, x, row), 200)
                    << "the new row's frame at " << x << "," << row;
            } else {
                ASSERT_NE(pixelAt(display.backgroundSurface, x, row), 200)
                    << "nothing of the frame at " << x << "," << row;
            }
        }
    }
    EXPECT_NE(pixelAt(display.backgroundSurface, 5, y + 25), 200); // the next row is not
    highScores::leave(1);
}

TEST_F(HighScoreTest, EnterAcceptsAnEmptyName) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    session.score = 10;
    highScores::enter();
    highScores::onKey(VK_RETURN);
    EXPECT_EQ(highScoreScreen.highlightRow, 14);
    EXPECT_EQ(nameOf(14), "");
    EXPECT_EQ(readFile("score.dat")[14 * HIGH_SCORE_RECORD_SIZE], 0);
    highScores::leave(1);
}

// A display refreshing every microsecond, so that a frame's own wait for the blank leaves the
// millisecond clock where the test put it.
struct InstantRefresh {
    InstantRefresh() { setHeadlessRefreshRate(1000000); }
    ~InstantRefresh() { setHeadlessRefreshRate(60); }
};

// The font of the drawing tests: glyphs 6 wide (advance 7), each in its own character's colour;
// a blank advances 3.
void writeCodedScreenFiles() {
    std::string characters;
    for (char c = '!'; c <= 'z'; ++c) {
        characters += c;
    }
    writeFile("sysfont.sbk", codedFontFile(characters, 6));
    writeFile("mainmenu.sbk", fontFile({{0, 10}}));
}

// The table: row i on baseline 170 + 20 i, the name from x 10, the score right-aligned to end
// at x 630 (its last glyph and the spacing after it).
TEST_F(HighScoreTest, TableRowsNamesAndRightAlignedScores) {
    writeCodedScreenFiles();
    std::vector<std::uint32_t> scores = defaultScores();
    scores[0] = 1234567;
    scores[14] = 7;
    writeFile("score.dat", tableFile(scores));
    session.score = 0;
    highScores::enter();
    input.mouseButton = 1;
    highScores::frame(); // the score message, then the table
    ASSERT_EQ(highScoreScreen.showingTable, 1);
    const IDirectDrawSurface* shown = display.frontSurface;
    for (int row = 0; row < HIGH_SCORE_COUNT; ++row) {
        const int baseline = 170 + 20 * row;
        EXPECT_TRUE(glyphAt(shown, 'r', 10, baseline)) << "name of table row " << row + 1;
        const std::string digits = std::to_string(scores[static_cast<std::size_t>(row)]);
        const int first = 630 - 7 * static_cast<int>(digits.size());
        for (std::size_t d = 0; d < digits.size(); ++d) {
            EXPECT_TRUE(glyphAt(shown, digits[d], first + 7 * static_cast<int>(d), baseline))
                << "score of table row " << row + 1 << " ends at x 630, digit " << d;
        }
        EXPECT_EQ(pixelAt(shown, first - 1, baseline - 1), 0)
            << "nothing before the score of row " << row + 1;
    }
    EXPECT_TRUE(glyphAt(shown, '1', 581, 170)) << "1234567 starts at 630 - 7 * 7";
    EXPECT_TRUE(glyphAt(shown, '7', 623, 450)) << "one digit ends at 630 too";
    highScores::leave(1);
}

// The two messages: "You have a high score!" centred on 320 and "Enter your name:" at x 70, or
// "Your score:" and the score centred on 320.
TEST_F(HighScoreTest, MessagesAtTheirPlaces) {
    writeCodedScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    struct Case {
        int score;
        struct Text {
            char first;
            int x, baseline;
        } texts[2];
        const char* what;
    };
    // 18 glyphs and 4 blanks: 138 pixels; 10 glyphs and a blank: 73; "5": 7.
    const Case cases[] = {
        {125, {{'Y', 251, 170}, {'E', 70, 200}}, "the high-score message"},
        {5, {{'Y', 284, 170}, {'5', 317, 200}}, "the score message"},
    };
    for (const Case& c : cases) {
        session.score = c.score;
        highScoreScreen.showingTable = 1; // left from the last visit
        setDrawTarget(nullptr); // the screen paints into its background whatever came before
        highScores::enter();
        for (const auto& t : c.texts) {
            for (const IDirectDrawSurface* s :
                 {display.backgroundSurface, display.frontSurface, display.backSurface}) {
                EXPECT_TRUE(glyphAt(s, t.first, t.x, t.baseline)) << c.what;
            }
        }
        highScores::leave(1);
    }
}

// The name entry: the typed name at x 70 on baseline 230 in the buffer shown next, the cursor
// "_" one pixel after it, blinking every 300 ms; the strip (0, 210)-(639, 234) marked for
// wiping.
TEST_F(HighScoreTest, TypedNameAndItsBlinkingCursor) {
    InstantRefresh instant;
    writeCodedScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    session.score = 125;
    // What the last visit left behind; entering starts afresh.
    highScoreScreen.showingTable = 1;
    highScoreScreen.highlightRow = 3;
    std::strcpy(highScoreScreen.typedName, "zz");
    highScoreScreen.typedLength = 2;
    highScoreScreen.cursorVisible = 1;
    highScoreScreen.cursorBlinkTime = currentTimeMs();
    highScores::enter();
    ASSERT_EQ(highScoreScreen.enteringName, 1);
    EXPECT_EQ(highScoreScreen.showingTable, 0) << "entering shows the name entry, not the table";
    EXPECT_EQ(highScoreScreen.highlightRow, -1) << "entering frames no row";
    highScores::onKey('A');
    highScores::onKey('B'); // without SHIFT: 'b'
    const std::uint32_t start = currentTimeMs();
    struct Step {
        std::uint32_t at; // ms after the start
        bool cursor;      // shown in this frame
    };
    // The first frame finds the blink time 0 long past and turns the cursor on for the next.
    const Step steps[] = {{0, false},   {20, true},   {299, true},  {300, true},
                          {320, false}, {599, false}, {600, false}, {620, true}};
    for (const Step& s : steps) {
        advanceHeadlessClock(start + s.at - currentTimeMs());
        highScores::frame();
        const IDirectDrawSurface* shown = display.frontSurface;
        EXPECT_TRUE(glyphAt(shown, 'a', 70, 230)) << "typed name at 70, 230, at " << s.at << " ms";
        EXPECT_TRUE(glyphAt(shown, 'b', 77, 230)) << "typed name at 70, 230, at " << s.at << " ms";
        // "ab" is 14 pixels wide: the cursor starts at 71 + 14.
        EXPECT_EQ(glyphAt(shown, '_', 85, 230), s.cursor)
            << "the cursor one pixel after the name, blinking every 300 ms, at " << s.at << " ms";
        // The strip is marked in the list of the buffer just drawn, which the flip has
        // made the other one.
        EXPECT_TRUE(test_support::inEitherDirtyList(0, 210, 639, 234))
            << "the name strip is marked for wiping";
        if (HasFailure()) {
            break;
        }
    }
    // A removed letter is wiped from both buffers by the strip marked for wiping.
    highScores::onKey(VK_BACK);
    highScores::frame();
    highScores::frame();
    EXPECT_TRUE(glyphAt(display.frontSurface, 'a', 70, 230)) << "the name after backspace";
    EXPECT_FALSE(glyphAt(display.frontSurface, 'b', 77, 230))
        << "the removed letter is wiped from the screen";
    highScores::leave(1);
}

// The table turns the frame colours 200..207 down by one every 100 ms; the name entry and the
// score message turn nothing.
TEST_F(HighScoreTest, TheTableTurnsTheFrameColoursEvery100Ms) {
    InstantRefresh instant;
    writeCodedScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    for (int entering : {1, 0}) {
        session.score = entering ? 125 : 5;
        highScores::enter();
        for (int i = 0; i < 256; ++i) {
            currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
        }
        for (int f = 0; f < 20; ++f) {
            advanceHeadlessClock(50);
            highScores::frame();
        }
        EXPECT_EQ(currentPalette[200].peRed, 200)
            << (entering ? "the name entry" : "the score message") << " turns no colours";
        highScores::leave(1);
    }
    session.score = 5;
    highScores::enter();
    input.mouseButton = 1;
    highScores::frame();
    ASSERT_EQ(highScoreScreen.showingTable, 1);
    for (int i = 0; i < 256; ++i) {
        currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
    }
    highScoreScreen.cursorBlinkTime = currentTimeMs();
    struct Step {
        std::uint32_t after; // ms since the last turn
        int entry200;
    };
    const Step steps[] = {{99, 200}, {1, 201}, {50, 201}, {50, 202}};
    for (const Step& s : steps) {
        advanceHeadlessClock(s.after);
        highScores::frame();
        EXPECT_EQ(currentPalette[200].peRed, s.entry200)
            << "the table turns 200..207 down by one every 100 ms";
    }
    EXPECT_EQ(currentPalette[207].peRed, 201) << "entry 207 takes the old 200, then 201";
    EXPECT_EQ(currentPalette[208].peRed, 208) << "entry 208 is outside the frame colours";
    highScores::leave(1);
}

} // namespace
} // namespace screens_test
