// The board file: any bytes as "default.bds" load into the set without reading or writing
// outside it, every board then copies into the play grid and draws, and a saved set is the
// 20000-byte image again.
#include "fuzz_files.h"

#include "game/boards.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enterScratchDirectory("boards");
    if (!writeInput("default.bds", data, size)) {
        return 0;
    }

    std::memset(boardSet, 0, sizeof boardSet);
    loadBoardSet("default.bds");
    if (std::memcmp(boardSet, data, size < sizeof boardSet ? size : sizeof boardSet) != 0) {
        __builtin_trap();
    }
    for (int index = 0; index < BOARD_COUNT; ++index) {
        loadBoard(index);
        for (int row = 0; row < GRID_ROWS; ++row) {
            for (int column = 0; column < GRID_COLUMNS; ++column) {
                drawBrickCell(column, row, 1);
            }
        }
    }
    if (!saveBoardSet("default.bds")) {
        return 0;
    }
    std::FILE* file = std::fopen("default.bds", "rb");
    std::uint8_t copy[BOARD_SET_BYTES + 1];
    const std::size_t read = std::fread(copy, 1, sizeof copy, file);
    std::fclose(file);
    if (read != sizeof boardSet || std::memcmp(copy, boardSet, sizeof boardSet) != 0) {
        __builtin_trap();
    }
    return 0;
}
