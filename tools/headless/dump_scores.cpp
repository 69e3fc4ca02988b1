// The dump's fields: highScores, the 15 rows of the table in memory, best first, each name as
// the table shows it (up to its terminator, at most 39 characters).
#include "runner.h"

#include "screens/high_scores.h"

#include <cstdio>

namespace {

// Names may hold any byte a garbled file put there: quotes, backslashes and control
// characters are escaped, and bytes above 127 are given as the characters of the same number.
std::string jsonString(const char* text, int length) {
    std::string out = "\"";
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

void dumpHighScores(std::string& out) {
    std::string rows = "[";
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const HighScoreEntry& entry = highScoreTable.entries[i];
        if (i > 0) {
            rows += ",";
        }
        rows += "{\"name\":" + jsonString(entry.name, highScoreNameLength(entry)) +
                ",\"score\":" + number(entry.score) + "}";
    }
    field(out, "highScores", rows + "]");
}
