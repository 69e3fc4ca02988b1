// Where the real window puts the 640x480 picture: the largest 4:3 rectangle of the window,
// centred, sharp (every picture column and row fills a whole number of window columns and rows,
// the whole part of the factor or one more, spread evenly), a whole factor where the rectangle
// is a whole multiple of the picture.
#include "platform/sdl/sdl_scale.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    int windowW, windowH;
    int x, y, w, h; // the largest 4:3 rectangle, centred
    int scale;      // 0: not a whole multiple
};

// Full-screen sizes of common screens, the README's Xvfb screen, windows, a window below the
// picture's size and a tall one.
const Case CASES[] = {
    {640, 480, 0, 0, 640, 480, 1},       {1280, 1024, 0, 32, 1280, 960, 2},
    {1280, 960, 0, 0, 1280, 960, 2},     {1366, 768, 171, 0, 1024, 768, 0},
    {1280, 800, 107, 0, 1066, 800, 0},   {1440, 900, 120, 0, 1200, 900, 0},
    {1600, 900, 200, 0, 1200, 900, 0},   {1920, 1080, 240, 0, 1440, 1080, 0},
    {2560, 1440, 320, 0, 1920, 1440, 3}, {3840, 2160, 480, 0, 2880, 2160, 0},
    {1024, 768, 0, 0, 1024, 768, 0},     {800, 600, 0, 0, 800, 600, 0},
    {320, 240, 0, 0, 320, 240, 0},       {1000, 2000, 0, 625, 1000, 750, 0},
    {641, 481, 0, 0, 641, 480, 0},
};

// Widths of the window spans the picture's lines fill, from a start table. At a whole factor
// every line fills exactly the factor (the remainder is 0); between one and two times every
// line fills one or two.
template <std::size_t N>
void expectEvenSpread(const std::array<int, N>& starts, int size, const char* what, const Case& c) {
    const int count = static_cast<int>(N) - 1;
    const int narrow = size / count;
    int wide = 0;
    EXPECT_EQ(starts[0], 0) << what << " of " << c.windowW << "x" << c.windowH;
    EXPECT_EQ(starts[N - 1], size)
        << what << " fill the rectangle exactly, " << c.windowW << "x" << c.windowH;
    for (int i = 0; i < count; ++i) {
        const int span = starts[i + 1] - starts[i];
        ASSERT_TRUE(span == narrow || span == narrow + 1)
            << what << " " << i << " fills " << span << " lines at " << c.windowW << "x"
            << c.windowH << ": every line fills the whole factor or one more";
        wide += span - narrow;
        // Spread evenly: the first i lines hold their share of the wider ones, within one.
        const int share = static_cast<int>(static_cast<long long>(i + 1) * (size % count) / count);
        ASSERT_LE(std::abs(wide - share), 1) << what << " " << i << " at " << c.windowW << "x"
                                             << c.windowH << ": the wider lines are spread evenly";
    }
}

TEST(PictureLayout, FillsTheLargestCentred4By3RectangleSharply) {
    for (const Case& c : CASES) {
        const PictureLayout layout = layOutPicture(c.windowW, c.windowH);
        EXPECT_EQ(layout.x, c.x) << c.windowW << "x" << c.windowH << ": centred";
        EXPECT_EQ(layout.y, c.y) << c.windowW << "x" << c.windowH << ": centred";
        EXPECT_EQ(layout.w, c.w) << c.windowW << "x" << c.windowH << ": the largest 4:3 width";
        EXPECT_EQ(layout.h, c.h) << c.windowW << "x" << c.windowH << ": the largest 4:3 height";
        EXPECT_EQ(layout.scale, c.scale)
            << c.windowW << "x" << c.windowH << ": a whole factor where the rectangle is one";
        expectEvenSpread(layout.columnStart, c.w, "columns", c);
        expectEvenSpread(layout.rowStart, c.h, "rows", c);
    }
}

// Nearest pixels: window column j of the rectangle shows the picture column whose span holds
// j's centre, floor((j + 1/2) * 640 / w). At 1024 wide (1366x768) columns 0..6 show picture
// columns 0 0 1 2 2 3 4, so picture columns 0..4 start at 0 2 3 5 6.
TEST(PictureLayout, EveryWindowPixelShowsTheNearestPicturePixel) {
    const PictureLayout layout = layOutPicture(1366, 768);
    const int starts[] = {0, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.columnStart[i], starts[i])
            << "picture column " << i << " at 1366x768: the nearest-pixel rule";
    }
}

TEST(PictureLayout, NoWindowNoPicture) {
    const PictureLayout layout = layOutPicture(0, 0);
    EXPECT_EQ(layout.w, 0);
    EXPECT_EQ(layout.h, 0);
}

} // namespace
