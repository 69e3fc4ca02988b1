// A display on the headless backend for the video tests: the flip chain, the background and
// picture surfaces and the palette object, all blank; helpers that write small PCX and sprite
// bank files; a screen table whose handlers do nothing, so a restore repaints nothing.
#pragma once

#include "support/headless_display.h"

#include "platform/ddraw/ddraw.h"
#include "platform/headless/headless.h"
#include "services/clock.h"
#include "shell/screens.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace video_test {

using test_support::Bytes;
using test_support::createDisplayOnce;
using test_support::createSurface;
using test_support::fillSurface;
using test_support::pixelAt;
using test_support::putInt32;
using test_support::writeFile;

inline int paintCalls = 0;

inline void noScreen() {}
inline void noKey(int) {}
inline void countPaint() {
    ++paintCalls;
}

inline void setPixel(IDirectDrawSurface* s, int x, int y, int colour) {
    s->pixels[static_cast<std::size_t>(y) * s->pitch + x] = static_cast<std::uint8_t>(colour);
}

inline std::uint8_t shownAt(int x, int y) {
    return headlessShownPixels()[y * 640 + x];
}

inline std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + name;
}

inline void putInt16(Bytes& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A PCX file: header with the given Xmax and Ymax, the encoded pixel bytes as given, and a
// palette whose entry i is (i, 255 - i, i / 2).
inline Bytes pcxFile(int xMax, int yMax, const Bytes& encoded, bool withPalette = true) {
    Bytes out = {10, 5, 1, 8, 0, 0, 0, 0};
    putInt16(out, xMax);
    putInt16(out, yMax);
    while (out.size() < 128) {
        out.push_back(0);
    }
    for (std::uint8_t b : encoded) {
        out.push_back(b);
    }
    if (withPalette) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            out.push_back(static_cast<std::uint8_t>(i));
            out.push_back(static_cast<std::uint8_t>(255 - i));
            out.push_back(static_cast<std::uint8_t>(i / 2));
        }
    }
    return out;
}

struct SpriteRecord {
    std::int64_t width;
    std::int64_t height;
    std::int8_t code;
    std::int32_t baseline;
    Bytes pixels; // as stored: bottom row first
};

inline Bytes sbkFile(std::int64_t count, const std::vector<SpriteRecord>& records) {
    Bytes out;
    putInt32(out, count);
    for (const SpriteRecord& r : records) {
        putInt32(out, r.width);
        putInt32(out, r.height);
        out.push_back(static_cast<std::uint8_t>(r.code));
        putInt32(out, r.baseline);
        out.insert(out.end(), r.pixels.begin(), r.pixels.end());
    }
    return out;
}

// A solid sprite record of one colour.
inline SpriteRecord solidSprite(int width, int height, int colour, std::int8_t code = 0,
                                int baseline = 0) {
    return SpriteRecord{
        width, height, code, baseline,
        Bytes(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(colour))};
}

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        createDisplayOnce();
        for (ScreenHandlers& s : screenTable) {
            s = ScreenHandlers{noScreen, countPaint, noScreen, noKey, noKey};
        }
        paintCalls = 0;
        currentScreen = SCREEN_MAIN_MENU;
        setHeadlessRefreshRate(60);
        test_support::resetDisplay();
        freeAllSpriteBanks();
        for (SpriteBank& b : spriteBanks) {
            b.useVideoMemory = 0;
            b.fileName[0] = '\0';
        }
        selectSpriteBank(0);
        selectFontBank(0);
        display.lastFrameTime = currentTimeMs();
        std::memset(currentPalette, 0, sizeof(currentPalette));
        std::memset(targetPalette, 0, sizeof(targetPalette));
        display.palette->SetEntries(0, 0, 256, currentPalette);
        markFrontChanged(RECT{0, 0, 640, 480});
        presentFrontSurface();
    }
};

} // namespace video_test
