// Where the 640x480 picture goes in a window of any size: the largest 4:3 rectangle the window
// holds, centred, and which window columns and rows each picture column and row fills. A whole
// multiple of the picture repeats every pixel the same number of times; any other size gives
// each picture column (row) the whole part of the factor or one more, spread evenly, so the
// picture stays sharp and fills the rectangle exactly: each window pixel shows the picture
// pixel nearest to it, the one whose span holds the window pixel's centre (no blending).
#pragma once

#include "data/data_layout.h"

#include <array>

struct PictureLayout {
    int x = 0; // the picture's rectangle in the window
    int y = 0;
    int w = 0;
    int h = 0;
    int scale = 0; // the whole factor when the rectangle is a whole multiple, else 0
    // columnStart[i] is the first column of the rectangle that picture column i fills;
    // columnStart[640] == w. rowStart likewise, with rowStart[480] == h.
    std::array<int, SCREEN_WIDTH + 1> columnStart{};
    std::array<int, SCREEN_HEIGHT + 1> rowStart{};
};

PictureLayout layOutPicture(int windowWidth, int windowHeight);
