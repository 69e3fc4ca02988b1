// The high-score file: any bytes as "score.dat" are read, shown and inserted into without
// reading or writing outside the table, and a rewritten file is the 660-byte image again.
#include "fuzz_files.h"

#include "screens/high_scores.h"
#include "services/file_reading.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder of this run's own: the table file is written at every input, and two runs side
    // by side must not share it (scripts/fuzz.sh points the temporary folder at memory).
    enterScratchDirectory("score");
    if (!writeInput("score.dat", data, size)) {
        return 0;
    }

    initHighScores();
    readHighScores();
    for (const HighScoreEntry& entry : highScoreTable.entries) {
        const int length = highScoreNameLength(entry);
        if (length < 0 || length >= HIGH_SCORE_NAME_SIZE) {
            std::abort();
        }
    }
    const std::uint32_t points = size >= 4 ? readU32(data) : 0;
    const int row = insertHighScore("fuzz", points);
    if (row < -1 || row >= HIGH_SCORE_COUNT) {
        std::abort();
    }
    if (row >= 0 && std::filesystem::file_size("score.dat") != HIGH_SCORE_FILE_SIZE) {
        std::abort();
    }
    return 0;
}
