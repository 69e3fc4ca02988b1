// A display on the headless backend for the screen tests (flip chain, background and picture
// surfaces, palette object), a working directory of the test's own for "score.dat" and the
// small font and picture files the tests write, and the sprite-bank file writer.
#pragma once

#include "support/headless_display.h"

#include "platform/ddraw/ddraw.h"
#include "platform/faults/faults.h"
#include "platform/headless/headless.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace screens_test {

using test_support::Bytes;
using test_support::createDisplayOnce;
using test_support::createSurface;
using test_support::fillSurface;
using test_support::pixelAt;
using test_support::putInt32;
using test_support::readFile;
using test_support::writeFile;

// A font bank: one solid glyph per (character, width), 8 pixels high, standing on the
// baseline.
inline Bytes fontFile(const std::vector<std::pair<char, int>>& glyphs) {
    Bytes out;
    putInt32(out, static_cast<std::int64_t>(glyphs.size()));
    for (const auto& [ch, width] : glyphs) {
        putInt32(out, width);
        putInt32(out, 8);
        out.push_back(static_cast<std::uint8_t>(ch));
        putInt32(out, 0);
        out.insert(out.end(), static_cast<std::size_t>(width * 8), 7);
    }
    return out;
}

// A font bank in which every glyph is painted in its own character's code + 128, so that a
// pixel tells which character put it there: glyphs `width` wide and 8 high standing on the
// baseline, one for each of the characters given (the blank is left out on purpose, so it
// advances by half the first glyph's width).
inline Bytes codedFontFile(const std::string& characters, int width) {
    Bytes out;
    putInt32(out, static_cast<std::int64_t>(characters.size()));
    for (char ch : characters) {
        putInt32(out, width);
        putInt32(out, 8);
        out.push_back(static_cast<std::uint8_t>(ch));
        putInt32(out, 0);
        out.insert(out.end(), static_cast<std::size_t>(width * 8),
                   static_cast<std::uint8_t>(ch + 128));
    }
    return out;
}

// The colour codedFontFile paints a character in.
inline int codedColour(char ch) {
    return ch + 128;
}

// True when the glyph of `ch` (width 5 or more, 8 high, painted by codedFontFile) has its
// bottom-left pixel at (x, baseline - 1): its left column and the row just above the baseline,
// and nothing of it to the left or on the baseline.
inline ::testing::AssertionResult glyphAt(const IDirectDrawSurface* s, char ch, int x,
                                          int baseline) {
    const int c = codedColour(ch);
    if (pixelAt(s, x, baseline - 1) == c && pixelAt(s, x, baseline - 8) == c &&
        pixelAt(s, x - 1, baseline - 1) != c && pixelAt(s, x, baseline) != c &&
        pixelAt(s, x, baseline - 9) != c) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "'" << ch << "' does not start at x " << x << " on baseline " << baseline
           << " (found " << int{pixelAt(s, x, baseline - 1)} << " there)";
}

// A text the screen writes: its first character's glyph (painted by codedFontFile) stands at
// x on the baseline; `what` names the text in the failure message.
struct PlacedText {
    const char* what;
    char first;
    int x, baseline;
};

// Succeeds when every text stands where it is placed; else names each one that does not.
inline ::testing::AssertionResult textsAt(const IDirectDrawSurface* s,
                                          const std::vector<PlacedText>& texts) {
    std::string outOfPlace;
    for (const PlacedText& t : texts) {
        const ::testing::AssertionResult placed = glyphAt(s, t.first, t.x, t.baseline);
        if (!placed) {
            outOfPlace += std::string("\n  ") + t.what + ": " + placed.message();
        }
    }
    if (!outOfPlace.empty()) {
        return ::testing::AssertionFailure() << "texts out of place:" << outOfPlace;
    }
    return ::testing::AssertionSuccess();
}

// A picture of one pixel whose palette entry i is (i, 255 - i, 1): its brightest channel is
// 255, so a fade with step 6 changes it in 43 passes and waits 44 times.
inline Bytes onePixelPicture() {
    Bytes pcx = {10, 5, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    pcx.resize(128, 0);
    pcx.push_back(0x07);
    pcx.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        pcx.push_back(static_cast<std::uint8_t>(i));
        pcx.push_back(static_cast<std::uint8_t>(255 - i));
        pcx.push_back(1);
    }
    return pcx;
}

// Every test runs in a fresh directory of its own, since the screens read and write their
// files in the working directory.
class ScreenTest : public ::testing::Test {
  protected:
    explicit ScreenTest(int shown) : screen(shown) {}
    void SetUp() override {
        // The screen's paint runs through the machine, as a restore would run it.
        currentScreen = screen;
        createDisplayOnce();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = std::filesystem::path(::testing::TempDir()) /
                    (std::string("screens_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::filesystem::current_path(directory);
        clearFaults();
        test_support::resetDisplay();
        freeAllSpriteBanks();
        selectSpriteBank(0);
        selectFontBank(0);
        input = InputState{};
        screenChangePending = 0;
        nextScreen = SCREEN_MAIN_MENU;
    }
    void TearDown() override {
        clearFaults();
        std::filesystem::current_path(::testing::TempDir());
        std::error_code ignored;
        std::filesystem::permissions(directory / "score.dat", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory, ignored);
    }
    int screen;
    std::filesystem::path directory;
};

} // namespace screens_test
