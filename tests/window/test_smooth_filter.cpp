// Smooth scaling: window pixel X of a rectangle W wide samples the picture at
// (X + 1/2) * 640 / W - 1/2 and blends the two picture pixels around that point by nearness
// (likewise down), the picture's border pixels holding beyond its edges. Only the window pixels
// that read a changed part of the picture are filtered again, and they must come out as a
// filtering of the whole picture would make them.
#include "platform/sdl/sdl_smooth.h"

#include "data/data_layout.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Image {
    int w, h;
    std::vector<std::uint32_t> pixels;
    Image(int width, int height) : w(width), h(height), pixels(std::size_t(width) * height) {}
    std::uint32_t& at(int x, int y) { return pixels[std::size_t(y) * w + x]; }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
    int pitch() const { return w * 4; }
};

// The whole picture filtered into a w x h rectangle.
Image filteredWhole(Image& picture, int w, int h) {
    Image out(w, h);
    const SmoothAxis columns = smoothAxis(SCREEN_WIDTH, w);
    const SmoothAxis rows = smoothAxis(SCREEN_HEIGHT, h);
    smoothScale(picture.bytes(), picture.pitch(), out.bytes(), out.pitch(), columns, rows,
                SmoothSpan{0, w}, SmoothSpan{0, h});
    return out;
}

std::uint32_t grey(int level) {
    const auto v = static_cast<std::uint32_t>(level);
    return 0xFF000000u | v << 16 | v << 8 | v;
}

TEST(SmoothFilter, AtOneToOneThePictureIsShownAsItIs) {
    Image picture(SCREEN_WIDTH, SCREEN_HEIGHT);
    std::uint32_t seed = 7;
    for (std::uint32_t& p : picture.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = seed;
    }
    const Image out = filteredWhole(picture, SCREEN_WIDTH, SCREEN_HEIGHT);
    EXPECT_TRUE(out.pixels == picture.pixels)
        << "at 640x480 every sample point is a picture pixel's centre: nothing is blended";
}

// A white picture column among black ones, doubled: window columns 638..643 sample at
// 318.75, 319.25, 319.75, 320.25, 320.75, 321.25, so they show 0, 1/4, 3/4, 3/4, 1/4, 0 of white.
TEST(SmoothFilter, AtTwiceTheSizeEdgesBlendByNearness) {
    Image picture(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            picture.at(x, y) = grey(x == 320 ? 255 : 0);
        }
    }
    Image out = filteredWhole(picture, 2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT);
    const double shares[] = {0, 0.25, 0.75, 0.75, 0.25, 0};
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t got = out.at(638 + i, 500);
        EXPECT_NEAR(static_cast<int>(got & 0xFF), 255 * shares[i], 1.0)
            << "window column " << 638 + i << ": " << shares[i] << " of the white column";
        EXPECT_EQ(got & 0xFF, (got >> 8) & 0xFF) << "each channel is blended alike";
        EXPECT_EQ(got >> 24, 0xFFu) << "the fourth channel is blended like the others";
    }
    EXPECT_EQ(out.at(0, 0), grey(0)) << "beyond the picture's edge its border pixel holds";
}

// One changed 16x16 tile, refiltered alone, gives the window exactly what filtering the whole
// changed picture gives: tiles in the middle, at the corners and on the edges, at rectangle
// sizes bigger and smaller than the picture.
TEST(SmoothFilter, RefilteringAroundAChangeEqualsRefilteringEverything) {
    const int sizes[][2] = {{1024, 768}, {1440, 1080}, {533, 400}, {1280, 960}};
    const int tiles[][2] = {{0, 0}, {624, 464}, {320, 240}, {624, 0}, {0, 464}, {16, 32}};
    Image first(SCREEN_WIDTH, SCREEN_HEIGHT);
    std::uint32_t seed = 99;
    for (std::uint32_t& p : first.pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    for (const auto& size : sizes) {
        const int w = size[0];
        const int h = size[1];
        const SmoothAxis columns = smoothAxis(SCREEN_WIDTH, w);
        const SmoothAxis rows = smoothAxis(SCREEN_HEIGHT, h);
        const Image firstShown = filteredWhole(first, w, h);
        for (const auto& tile : tiles) {
            Image picture = first;
            Image shown = firstShown;
            for (int y = tile[1]; y < tile[1] + 16; ++y) {
                for (int x = tile[0]; x < tile[0] + 16; ++x) {
                    picture.at(x, y) ^= 0x00FFFFFFu;
                }
            }
            smoothScale(picture.bytes(), picture.pitch(), shown.bytes(), shown.pitch(), columns,
                        rows, smoothReach(columns, tile[0], tile[0] + 16),
                        smoothReach(rows, tile[1], tile[1] + 16));
            const Image whole = filteredWhole(picture, w, h);
            int differing = 0;
            for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
                differing += whole.pixels[i] != shown.pixels[i];
            }
            EXPECT_EQ(differing, 0)
                << "tile at " << tile[0] << "," << tile[1] << " in a " << w << "x" << h
                << " rectangle: every window pixel that reads the changed tile is filtered again";
        }
    }
}

} // namespace
