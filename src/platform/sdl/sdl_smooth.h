// Smooth scaling: the picture filtered into its rectangle. Window pixel (X, Y) of a W x H
// rectangle samples the picture at ((X + 1/2) * 640 / W - 1/2, (Y + 1/2) * 480 / H - 1/2) and
// blends the four picture pixels around that point by their nearness (linear filtering, as a
// GPU's linear sampler does; the picture's border pixels hold beyond its edges), in steps of
// 1/256. A window pixel depends on those four pixels only, so after a change to part of the
// picture only the window pixels that read it are filtered again, and they come out exactly as
// a filtering of the whole picture would make them.
#pragma once

#include <cstdint>
#include <vector>

// One axis of the filter: for each window line of the rectangle, the picture line at or before
// its sample point and the weight of the picture line after it.
struct SmoothAxis {
    int count = 0;           // picture lines
    int size = 0;            // window lines
    std::vector<int> from;   // per window line, 0..count-1
    std::vector<int> weight; // per window line, 0..255: the share of line from + 1, in 1/256
    // firstFrom[i], for i in 0..count: the first window line whose `from` is i or more (size
    // when none is).
    std::vector<int> firstFrom;
};

SmoothAxis smoothAxis(int count, int size);

// Window lines [first, end) of the rectangle.
struct SmoothSpan {
    int first = 0;
    int end = 0;
};

// The window lines that read any of the picture lines [first, end).
SmoothSpan smoothReach(const SmoothAxis& axis, int first, int end);

// Filters the window pixels of columns `across` and rows `down` of the rectangle. `picture`
// holds the whole picture (columns.count x rows.count pixels, 32 bits each in any order of four
// 8-bit channels), `rectangle` the window's pixel at the rectangle's top left; pitches in bytes.
void smoothScale(const std::uint8_t* picture, int picturePitch, std::uint8_t* rectangle,
                 int rectanglePitch, const SmoothAxis& columns, const SmoothAxis& rows,
                 SmoothSpan across, SmoothSpan down);
