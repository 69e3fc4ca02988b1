// Where the 640x480 picture goes in a window of any size, for each way of scaling it the player
// can choose:
//  - sharp (the game's own): the largest 4:3 rectangle the window holds, centred, and which
//    window columns and rows each picture column and row fills. A whole multiple of the picture
//    repeats every pixel the same number of times; any other size gives each picture column
//    (row) the whole part of the factor or one more, spread evenly, so the picture stays sharp
//    and fills the rectangle exactly: each window pixel shows the picture pixel nearest to it,
//    the one whose span holds the window pixel's centre (no blending);
//  - integer: the largest whole multiple of the picture the window holds, centred, black
//    around it, every pixel repeated alike. A window smaller than the picture has no whole
//    multiple: there the picture is laid out sharp;
//  - smooth: the largest 4:3 rectangle, as sharp, filled by filtering (sdl_smooth.h). The
//    column and row tables still say which picture pixel is nearest to each window pixel.
#pragma once

#include "data/data_layout.h"
#include "platform/controls/settings.h"

#include <array>

struct PictureLayout {
    int x = 0; // the picture's rectangle in the window
    int y = 0;
    int w = 0;
    int h = 0;
    int scale = 0; // the whole factor when the rectangle is a whole multiple, else 0
    // How the rectangle is filled: the scaling asked for, but sharp where integer has no whole
    // multiple to use.
    Scaling scaling = Scaling::Sharp;
    // columnStart[i] is the first column of the rectangle that picture column i fills;
    // columnStart[640] == w. rowStart likewise, with rowStart[480] == h.
    std::array<int, SCREEN_WIDTH + 1> columnStart{};
    std::array<int, SCREEN_HEIGHT + 1> rowStart{};
};

PictureLayout layOutPicture(int windowWidth, int windowHeight, Scaling scaling = Scaling::Sharp);
