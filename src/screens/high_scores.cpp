/*
 * Keeps the high-score table in memory and in the score file, and runs the screen that follows a
 * game. On the file, each entry is its name field followed by its score as four little-endian
 * bytes; highScoreFileImage and readHighScoreImage convert between that image and highScoreTable,
 * and insertHighScore rereads the file before placing a new score and writes it back only where
 * allowed. The screen's state lives in highScoreScreen: enter picks name entry or the plain score
 * message, Return or a click moves on to the table, and a click on the table asks for the main
 * menu.
 */
#include "screens/high_scores.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "data/data_layout.h"
#include "game/game_screen.h"
#include "platform/files/files.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/screen_change.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdio>
#include <cstring>
#include <string>

HighScoreTable highScoreTable;
HighScoreScreen highScoreScreen;

namespace {

const char* const SCORE_FILE = "score.dat";

struct DefaultRow {
    std::uint32_t score;
    const char* name;
};

// See NOT-BUGS.md, ""Direct X" in the texts".
// Read together, the rows make a short dedication.
const DefaultRow DEFAULT_ROWS[HIGH_SCORE_COUNT] = {
    {150, " **** Pelloid for Linux, our team ****"},
    {140, " Dedicated to everyone who ever kept a"},
    {130, " ball alive with one last dive,"},
    {120, " to all who cleared a board on a final"},
    {110, " life with the very final ball, to a"},
    {100, " brick that took three hits, and the"},
    {90, " capsule caught at the very edge. To"},
    {80, " night owls who played one more"},
    {70, " board, the builders of new walls"},
    {60, " and to you. Enjoy it!!!"},
    {50, " *****--------------------------*****"},
    {40, " \\\\\\This is a 100% Direct X game.///"},
    {30, "           ///Hope you like it!\\\\\\"},
    {20, " *****--------------------------*****"},
    {10, " *****--------------------------*****"},
};

// The highlight frame uses the first colour of the range that frame() cycles, so the frame around
// the new entry chases while the table shows.
constexpr int FRAME_COLOUR = CHASE_FIRST;

// Copies a name as text: up to its terminator, never more than 39 characters, and ends it.
// The bytes of the field after the terminator keep what they held.
void copyName(char* field, const char* text, int textSize) {
    int length = 0;
    // textSize bounds the read as well, so a source field with no terminator is never read past
    // its end.
    while (length < textSize && length < HIGH_SCORE_NAME_SIZE - 1 && text[length] != '\0') {
        ++length;
    }
    std::memmove(field, text, static_cast<std::size_t>(length));
    field[length] = '\0';
}

std::string decimal(long long value) {
    return std::to_string(value);
}

// The table shown again from the start, after the score message or the name entry.
void showTable() {
    fadeWholePalette(FADE_OUT);
    highScoreScreen.showingTable = 1;
    loadPcx(display.pictureSurface, "highscor.pcx", PCX_PALETTE_TARGET, 0, 0);
    paintCurrentScreen();
    fadeWholePalette(FADE_IN);
}

// See NOT-BUGS.md, "A full name field waits".
void appendTyped(char ch) {
    // The terminator is written one past the last character, so typedName holds MAX_TYPED_NAME
    // characters plus one.
    if (highScoreScreen.typedLength >= MAX_TYPED_NAME) {
        waitFrames(1);
        return;
    }
    highScoreScreen.typedName[highScoreScreen.typedLength++] = ch;
    highScoreScreen.typedName[highScoreScreen.typedLength] = '\0';
}

} // namespace

// A name read from the file may lack a terminator; the count still stops one short of the field's
// size.
int highScoreNameLength(const HighScoreEntry& entry) {
    int length = 0;
    while (length < HIGH_SCORE_NAME_SIZE - 1 && entry.name[length] != '\0') {
        ++length;
    }
    return length;
}

// The score goes least significant byte first: 300 (0x12C) is written as 2C 01 00 00.
void highScoreFileImage(std::uint8_t image[HIGH_SCORE_FILE_SIZE]) {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        std::uint8_t* record = image + i * HIGH_SCORE_RECORD_SIZE;
        const HighScoreEntry& entry = highScoreTable.entries[i];
        std::memcpy(record, entry.name, HIGH_SCORE_NAME_SIZE);
        for (int b = 0; b < 4; ++b) {
            record[HIGH_SCORE_NAME_SIZE + b] = static_cast<std::uint8_t>(entry.score >> (8 * b));
        }
    }
}

// The merge starts from the current table's own image, so a short or empty read leaves later
// entries as they were, and input beyond one table's size is ignored. A read of one record plus
// two bytes replaces the first entry whole and only the first two name bytes of the second.
void readHighScoreImage(const std::uint8_t* image, std::size_t size) {
    std::uint8_t merged[HIGH_SCORE_FILE_SIZE];
    highScoreFileImage(merged);
    if (size > sizeof(merged)) {
        size = sizeof(merged);
    }
    if (size > 0) {
        std::memcpy(merged, image, size);
    }
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const std::uint8_t* record = merged + i * HIGH_SCORE_RECORD_SIZE;
        HighScoreEntry& entry = highScoreTable.entries[i];
        std::memcpy(entry.name, record, HIGH_SCORE_NAME_SIZE);
        entry.score = 0;
        for (int b = 0; b < 4; ++b) {
            entry.score |= static_cast<std::uint32_t>(record[HIGH_SCORE_NAME_SIZE + b]) << (8 * b);
        }
    }
}

// Returns 1 when saveFile reports success, else 0.
int writeHighScores() {
    std::uint8_t image[HIGH_SCORE_FILE_SIZE];
    highScoreFileImage(image);
    return saveFile(SCORE_FILE, image, sizeof(image)) ? 1 : 0;
}

// The defaults are set first so that a later short read fills the rest from them; the file is
// written only when absent, so an existing table is never replaced by the defaults.
void initHighScores() {
    std::memset(&highScoreTable, 0, sizeof(highScoreTable));
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        HighScoreEntry& entry = highScoreTable.entries[i];
        copyName(entry.name, DEFAULT_ROWS[i].name, HIGH_SCORE_NAME_SIZE);
        entry.score = DEFAULT_ROWS[i].score;
    }
    if (!fileExists(SCORE_FILE)) {
        writeHighScores();
    }
}

void readHighScores() {
    std::FILE* file = std::fopen(SCORE_FILE, "rb");
    if (file == nullptr) {
        return;
    }
    std::uint8_t image[HIGH_SCORE_FILE_SIZE];
    const std::size_t size = std::fread(image, 1, sizeof(image), file);
    std::fclose(file);
    readHighScoreImage(image, size);
}

// Returns the new row's index, or -1 when the score is below the lowest. Trace with scores 150
// down to 10 and a new 100: the walk goes up from index 14 while scores are at most 100 and stops
// at index 4 (110), so the new row is 5; rows 5 to 13 move down one, the old lowest drops off, and
// the old 100 sits at 6. A score equal to the lowest is taken.
int insertHighScore(const char* name, std::uint32_t newScore) {
    readHighScores();
    HighScoreEntry* entries = highScoreTable.entries;
    if (newScore < entries[HIGH_SCORE_COUNT - 1].score) {
        return -1;
    }
    // See NOT-BUGS.md, "Ties go above".
    // Equal scores already in the table stay below the new one.
    int position = HIGH_SCORE_COUNT - 1;
    while (position >= 0 && entries[position].score <= newScore) {
        --position;
    }
    ++position;
    for (int i = HIGH_SCORE_COUNT - 1; i > position; --i) {
        copyName(entries[i].name, entries[i - 1].name, HIGH_SCORE_NAME_SIZE);
        entries[i].score = entries[i - 1].score;
    }
    copyName(entries[position].name, name, HIGH_SCORE_NAME_SIZE);
    entries[position].score = newScore;
    // A table the player may not write (another player's, or write-protected) is never
    // rewritten; the new entry then lives in memory until the next read.
    if (fileExists(SCORE_FILE) && fileMayBeWritten(SCORE_FILE)) {
        writeHighScores();
    }
    return position;
}

// A highlightRow of -1 matches no row, so no frame is drawn; the frame spans x 5 to 635, from 14
// above the baseline to 5 below, and the score is right-aligned at x 630.
void drawHighScoreTable() {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const int y = SCORE_ROW_FIRST_BASELINE + SCORE_ROW_SPACING * i;
        const HighScoreEntry& entry = highScoreTable.entries[i];
        if (i == highScoreScreen.highlightRow) {
            drawLine(drawTarget, 5, y - 14, 635, y - 14, FRAME_COLOUR);
            drawLine(drawTarget, 5, y + 5, 635, y + 5, FRAME_COLOUR);
            drawLine(drawTarget, 5, y - 14, 5, y + 4, FRAME_COLOUR);
            drawLine(drawTarget, 635, y - 14, 635, y + 4, FRAME_COLOUR);
        }
        drawText(10, y, highScoreNameLength(entry), entry.name);
        const std::string points = decimal(entry.score);
        drawText(630 - textWidth(points), y, points);
    }
}

namespace highScores {

// The table is reread before the lowest score is compared, so a score written by another copy
// since the last read counts; the session score is compared as an unsigned 32-bit value.
void enter() {
    resetDirtyRects();
    clearSurface(display.pictureSurface, 0);
    loadPcx(display.pictureSurface, "highscor.pcx", PCX_PALETTE_TARGET, 0, 0);
    loadSpriteBank(0, 1, "mainmenu.sbk");
    loadSpriteBank(1, 0, "sysfont.sbk");
    selectSpriteBank(0);
    selectFontBank(1);
    playSong("acker-gs.mds");
    setRestoreSource(display.backgroundSurface);
    setTrackTarget(shownBuffer());
    readHighScores();
    highScoreScreen.typedName[0] = '\0';
    highScoreScreen.typedLength = 0;
    highScoreScreen.cursorBlinkTime = 0;
    highScoreScreen.cursorVisible = 0;
    highScoreScreen.highlightRow = -1;
    highScoreScreen.enteringName = static_cast<std::uint32_t>(session.score) >=
                                           highScoreTable.entries[HIGH_SCORE_COUNT - 1].score
                                       ? 1
                                       : 0;
    highScoreScreen.showingTable = 0;
    paintCurrentScreen();
    fadeWholePalette(FADE_IN);
}

// Exactly one of three things is painted, chosen by showingTable before enteringName.
void paint() {
    startPaintFromPicture();
    setDrawTarget(display.backgroundSurface);
    if (highScoreScreen.showingTable) {
        drawHighScoreTable();
    } else if (highScoreScreen.enteringName) {
        drawTextCentred(SCREEN_CENTRE_X, 170, "You have a high score!");
        drawText(70, 200, "Enter your name:");
    } else {
        drawTextCentred(SCREEN_CENTRE_X, 170, "Your score:");
        drawTextCentred(SCREEN_CENTRE_X, 200, decimal(session.score));
    }
    showBackgroundSurface();
}

// A windowed display is paced by waiting a frame; full screen is paced by presenting. The blink
// clock serves both the name cursor (300 ms) and the table's colour chase (100 ms), which never
// run at once.
void frame() {
    if (display.windowed) {
        waitFrames(1);
    }
    eraseDirtyRects();
    if (highScoreScreen.enteringName) {
        // The name goes straight into the buffer shown next; the strip is wiped from the
        // background the next time this buffer is drawn.
        setDrawTarget(shownBuffer());
        drawText(70, 230, highScoreScreen.typedLength, highScoreScreen.typedName);
        if (highScoreScreen.cursorVisible) {
            drawText(71 + textWidth(highScoreScreen.typedLength, highScoreScreen.typedName), 230,
                     "_");
        }
        if (intervalElapsed(highScoreScreen.cursorBlinkTime, 300)) {
            highScoreScreen.cursorVisible = !highScoreScreen.cursorVisible;
            highScoreScreen.cursorBlinkTime = currentTimeMs();
        }
        // Marking the strip dirty makes eraseDirtyRects restore it from the background next frame,
        // so backspaced characters vanish.
        markDirty(0, 210, 639, 234);
    }
    if (!display.windowed) {
        presentFrame();
    }
    if (highScoreScreen.showingTable && !highScoreScreen.enteringName &&
        intervalElapsed(highScoreScreen.cursorBlinkTime, 100)) {
        highScoreScreen.cursorBlinkTime = currentTimeMs();
        cyclePaletteDown(CHASE_FIRST, CHASE_LAST, 1);
    }
    // Any click during name entry is swallowed with a frame's wait; otherwise the message leads to
    // the table and the table to the main menu.
    if (input.mouseButton == 1) {
        input.mouseButton = 0;
        if (highScoreScreen.enteringName) {
            waitFrames(1);
        } else if (!highScoreScreen.showingTable) {
            showTable();
        } else {
            requestScreenChange(SCREEN_MAIN_MENU);
        }
    }
    // A right click is cleared so that it cannot stay pending.
    if (input.mouseButton == 2) {
        input.mouseButton = 0;
    }
}

// Only the low byte of the code counts, read as signed. Letters arrive as upper-case codes: 0x41
// becomes 'a' unless shift is held. Return stores the name even when empty, and a rejected score
// leaves highlightRow at -1.
void typeNameKey(int virtualKey) {
    const int key = static_cast<signed char>(virtualKey & 0xFF);
    if (key == VK_RETURN) {
        highScoreScreen.highlightRow =
            insertHighScore(highScoreScreen.typedName, static_cast<std::uint32_t>(session.score));
        highScoreScreen.enteringName = 0;
        showTable();
    } else if (key == VK_BACK) {
        if (highScoreScreen.typedLength > 0) {
            highScoreScreen.typedName[--highScoreScreen.typedLength] = '\0';
        }
    } else if (key == VK_SPACE || (key >= '0' && key <= '9')) {
        appendTyped(static_cast<char>(key));
    } else if (key >= 'A' && key <= 'Z') {
        appendTyped(static_cast<char>(input.shiftHeld ? key : key - 'A' + 'a'));
    }
}

void onKey(int virtualKey) {
    if (highScoreScreen.enteringName) {
        typeNameKey(virtualKey);
    }
}

// Only a full leave fades out and releases the screen; any other value does nothing.
void leave(int full) {
    if (full != 1) {
        return;
    }
    fadeOutAndReleaseScreen();
}

} // namespace highScores
