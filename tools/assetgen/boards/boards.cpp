// The board set "default.bds": the 50 boards drawn as text in assets/boards, one character per
// brick kind as assets/boards/legend.txt assigns them, compiled to the 20000-byte image the game
// loads (cell c, row r of board b at byte 400 b + c + 20 r).
#include "generators.h"

#include "data/data_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Brick kind of every character; -1 for characters the legend does not use.
using Legend = std::array<int, 256>;

// Prints one line, prefixed with the tool's name, and returns false so callers can write return
// fail(...).
bool fail(const std::string& message) {
    std::fprintf(stderr, "pelloid-assetgen: %s\n", message.c_str());
    return false;
}

// The file is opened in binary mode and a trailing '\r' is stripped here, so CRLF and LF files
// give the same rows. The function returns false only when the file cannot be opened; an empty
// file gives no lines.
bool readLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    lines.clear();
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return true;
}

// Comments start with ';' (the '#' draws the indestructible wall).
bool isComment(const std::string& line) {
    // Blank lines count as comments, so they are skipped anywhere instead of being taken as rows.
    return line.empty() || line[0] == ';';
}

// legend.txt: one line per kind, "CHARACTER KIND description".
bool readLegend(const std::filesystem::path& path, Legend& legend) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return fail("cannot read " + path.string());
    }
    // -1 marks a character the legend leaves unused; compileBoard rejects any board character
    // still at -1.
    legend.fill(-1);
    std::array<bool, BRICK_KIND_COUNT> kindSeen{};
    for (const std::string& line : lines) {
        if (isComment(line)) {
            continue;
        }
        std::istringstream words(line);
        std::string symbol;
        int kind = -1;
        // A line is rejected when the kind is missing or not a number, the symbol is longer than
        // one character, the kind is outside 0..LAST_BRICK_KIND, or the character or the kind is
        // already taken. Words after the kind are ignored.
        if (!(words >> symbol >> kind) || symbol.size() != 1 || kind < 0 ||
            kind > LAST_BRICK_KIND || legend[static_cast<uint8_t>(symbol[0])] != -1 ||
            kindSeen[static_cast<size_t>(kind)]) {
            return fail(path.string() + ": bad legend line '" + line + "'");
        }
        legend[static_cast<uint8_t>(symbol[0])] = kind;
        kindSeen[static_cast<size_t>(kind)] = true;
    }
    // With the checks above, each kind ends up with exactly one character.
    if (std::find(kindSeen.begin(), kindSeen.end(), false) != kindSeen.end()) {
        return fail(path.string() + ": every brick kind 0.." + std::to_string(LAST_BRICK_KIND) +
                    " needs a character");
    }
    return true;
}

// A board file: comment lines, then 20 rows of 20 characters, top row first.
bool compileBoard(const std::filesystem::path& path, const Legend& legend, uint8_t* cells) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return fail("cannot read " + path.string());
    }
    // row counts only non-comment lines, so comments may appear between rows too.
    int row = 0;
    for (const std::string& line : lines) {
        if (isComment(line)) {
            continue;
        }
        if (row == GRID_ROWS) {
            return fail(path.string() + ": more than 20 rows");
        }
        if (line.size() != GRID_COLUMNS) {
            return fail(path.string() + ": row " + std::to_string(row + 1) +
                        " is not 20 characters wide");
        }
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            // The uint8_t cast makes characters above 127 index 128..255 instead of going
            // negative.
            const int kind = legend[static_cast<uint8_t>(line[static_cast<size_t>(column)])];
            if (kind < 0) {
                return fail(path.string() + ": row " + std::to_string(row + 1) + ": character '" +
                            line.substr(static_cast<size_t>(column), 1) + "' is not in the legend");
            }
            // cells points at this board's block: column 3 of row 2 lands at cells[3 +
            // GRID_COLUMNS * 2].
            cells[column + GRID_COLUMNS * row] = static_cast<uint8_t>(kind);
        }
        ++row;
    }
    // Short files are caught here; long files are caught inside the loop before any extra row is
    // written.
    if (row != GRID_ROWS) {
        return fail(path.string() + ": fewer than 20 rows");
    }
    return true;
}

} // namespace

bool generateBoards(const std::string& assetsDir, const std::string& outDir) {
    namespace fs = std::filesystem;
    const fs::path boardsDir = fs::path(assetsDir) / "boards";
    Legend legend;
    if (!readLegend(boardsDir / "legend.txt", legend)) {
        return false;
    }
    // Starts zero-filled. The file is written only after every board has compiled, so any failure
    // leaves an existing default.bds untouched.
    std::vector<uint8_t> boardSet(BOARD_SET_BYTES, 0);
    for (int board = 0; board < BOARD_COUNT; ++board) {
        char name[32];
        // Boards are numbered from 1 with two digits: index 0 reads board01.txt and index 9 reads
        // board10.txt.
        std::snprintf(name, sizeof name, "board%02d.txt", board + 1);
        if (!compileBoard(boardsDir / name, legend, boardSet.data() + board * BOARD_BYTES)) {
            return false;
        }
    }
    std::ofstream out(fs::path(outDir) / "default.bds", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(boardSet.data()),
              static_cast<std::streamsize>(boardSet.size()));
    // A failure to open or to write leaves the stream failed, so a single check covers both.
    if (!out) {
        return fail("cannot write " + outDir + "/default.bds");
    }
    return true;
}
