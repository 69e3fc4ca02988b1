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

// The player's three scalings on common screens, a window of the picture's size and one below
// it: sharp and smooth fill the largest 4:3 rectangle; integer keeps the largest whole multiple
// that fits, centred in black, and lays out sharp where not even 1x fits.
TEST(PictureLayout, EachScalingTakesItsRectangle) {
    struct ModeCase {
        int windowW, windowH;
        Scaling asked;
        int x, y, w, h;
        int scale;
        Scaling used;
    };
    const Scaling S = Scaling::Sharp;
    const Scaling I = Scaling::Integer;
    const Scaling M = Scaling::Smooth;
    const ModeCase cases[] = {
        {1366, 768, S, 171, 0, 1024, 768, 0, S},   {1366, 768, I, 363, 144, 640, 480, 1, I},
        {1366, 768, M, 171, 0, 1024, 768, 0, M},   {1280, 800, S, 107, 0, 1066, 800, 0, S},
        {1280, 800, I, 320, 160, 640, 480, 1, I},  {1280, 800, M, 107, 0, 1066, 800, 0, M},
        {1920, 1080, S, 240, 0, 1440, 1080, 0, S}, {1920, 1080, I, 320, 60, 1280, 960, 2, I},
        {1920, 1080, M, 240, 0, 1440, 1080, 0, M}, {2560, 1440, S, 320, 0, 1920, 1440, 3, S},
        {2560, 1440, I, 320, 0, 1920, 1440, 3, I}, {2560, 1440, M, 320, 0, 1920, 1440, 3, M},
        {640, 480, S, 0, 0, 640, 480, 1, S},       {640, 480, I, 0, 0, 640, 480, 1, I},
        {640, 480, M, 0, 0, 640, 480, 1, M},       {600, 400, S, 33, 0, 533, 400, 0, S},
        {600, 400, I, 33, 0, 533, 400, 0, S},      {600, 400, M, 33, 0, 533, 400, 0, M},
    };
    const char* names[] = {"sharp", "integer", "smooth"};
    for (const ModeCase& c : cases) {
        const PictureLayout layout = layOutPicture(c.windowW, c.windowH, c.asked);
        const char* name = names[static_cast<int>(c.asked)];
        EXPECT_TRUE(layout.x == c.x && layout.y == c.y && layout.w == c.w && layout.h == c.h)
            << name << " at " << c.windowW << "x" << c.windowH << " lays the picture out at "
            << layout.w << "x" << layout.h << "+" << layout.x << "+" << layout.y << ", wanted "
            << c.w << "x" << c.h << "+" << c.x << "+" << c.y
            << (c.asked == Scaling::Integer ? ": the largest whole multiple that fits, centred"
                                            : ": the largest 4:3 rectangle, centred");
        EXPECT_EQ(layout.scale, c.scale) << name << " at " << c.windowW << "x" << c.windowH;
        EXPECT_EQ(layout.scaling, c.used)
            << name << " at " << c.windowW << "x" << c.windowH
            << ": integer lays out sharp only where no whole multiple fits";
        const Case spread{c.windowW, c.windowH, c.x, c.y, c.w, c.h, c.scale};
        expectEvenSpread(layout.columnStart, c.w, "columns", spread);
        expectEvenSpread(layout.rowStart, c.h, "rows", spread);
    }
}

TEST(PictureLayout, NoWindowNoPicture) {
    const PictureLayout layout = layOutPicture(0, 0);
    EXPECT_EQ(layout.w, 0);
    EXPECT_EQ(layout.h, 0);
}

} // namespace
