// The high-score table and its file: the default rows, reading short and garbled files,
// insertion order with ties and the 15th row, names copied up to their terminator, the
// protected, vanished and failing file, and the screen's three states with the name entry.
#include "screens/high_scores.h"

#include "game/game_screen.h"
#include "screens_fixture.h"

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
        score = 0;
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
    EXPECT_EQ(nameOf(10), " *****--------------------------*****");
    EXPECT_EQ(nameOf(11), " \\\\\\This is a 100% Direct X game.///");
    EXPECT_EQ(nameOf(12), "           ///Hope you like it!\\\\\\");
    EXPECT_EQ(nameOf(13), nameOf(10));
    EXPECT_EQ(nameOf(14), nameOf(10));

    Bytes image(HIGH_SCORE_FILE_SIZE);
    highScoreFileImage(image.data());
    EXPECT_EQ(readFile("score.dat"), image);
    EXPECT_EQ(image[40], 150); // little-endian score after the 40-byte name
    EXPECT_EQ(image[41], 0);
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
        Bytes image(HIGH_SCORE_FILE_SIZE);
        highScoreFileImage(image.data());
        EXPECT_EQ(readFile("score.dat"), image) << c.score;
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

TEST_F(HighScoreTest, AProtectedOrVanishedFileIsNotWritten) {
    const Bytes file = tableFile(defaultScores());
    writeFile("score.dat", file);
    fs::permissions("score.dat", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(insertHighScore("kept", 200), 0);
    EXPECT_EQ(nameOf(0), "kept"); // in memory only
    EXPECT_EQ(readFile("score.dat"), file);

    fs::remove("score.dat");
    EXPECT_EQ(insertHighScore("gone", 300), 0);
    EXPECT_EQ(nameOf(0), "gone");
    EXPECT_FALSE(fs::exists("score.dat"));
}

TEST_F(HighScoreTest, AFailedWriteLeavesTheOldFileWhole) {
    const Bytes file = tableFile(defaultScores());
    writeFile("score.dat", file);
    fs::permissions("score.dat", fs::perms::owner_read | fs::perms::owner_write);
    injectFault("WriteFile");
    EXPECT_EQ(insertHighScore("lost", 200), 0);
    EXPECT_EQ(readFile("score.dat"), file);
    EXPECT_FALSE(fs::exists("score.dat.tmp"));

    clearFaults();
    EXPECT_EQ(insertHighScore("saved", 200), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readFile("score.dat").data())), "saved");
    EXPECT_FALSE(fs::exists("score.dat.tmp"));
    EXPECT_EQ(fs::status("score.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // With the defaults not yet on disk, a failing first write leaves no file at all.
    fs::remove("score.dat");
    injectFault("WriteFile");
    initHighScores();
    EXPECT_FALSE(fs::exists("score.dat"));
    EXPECT_FALSE(fs::exists("score.dat.tmp"));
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

TEST_F(HighScoreTest, TheScreenGoesFromMessageToTableToMenu) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    score = 0;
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
    score = 125;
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
    // The new row is framed in colour 200 on the table's background: y = 170 + 3 * 20.
    const int y = 230;
    for (auto [x, row] : {std::pair{5, y - 14}, {635, y - 14}, {320, y + 5}, {5, y + 4}}) {
        EXPECT_EQ(pixelAt(display.backgroundSurface, x, row), 200) << x << "," << row;
    }
    EXPECT_NE(pixelAt(display.backgroundSurface, 5, y + 25), 200); // the next row is not
    highScores::leave(1);
}

TEST_F(HighScoreTest, EnterAcceptsAnEmptyName) {
    writeScreenFiles();
    writeFile("score.dat", tableFile(defaultScores()));
    score = 10;
    highScores::enter();
    highScores::onKey(VK_RETURN);
    EXPECT_EQ(highScoreScreen.highlightRow, 14);
    EXPECT_EQ(nameOf(14), "");
    EXPECT_EQ(readFile("score.dat")[14 * HIGH_SCORE_RECORD_SIZE], 0);
    highScores::leave(1);
}

} // namespace
} // namespace screens_test
