// A display on the headless backend for the screen tests (flip chain, background and picture
// surfaces, palette object), a working directory of the test's own for "score.dat" and the
// small font and picture files the tests write, and the sprite-bank file writer.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/headless/headless.h"
#include "platform/win/faults.h"
#include "shell/screens.h"
#include "shell/timing.h"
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

using Bytes = std::vector<std::uint8_t>;

inline IDirectDrawSurface* createSurface(int width, int height, DWORD caps) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(display.directDraw->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
}

inline void createDisplayOnce() {
    if (display.directDraw != nullptr) {
        return;
    }
    buildTrigTables();
    ASSERT_EQ(DirectDrawCreate(nullptr, &display.directDraw, nullptr), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    ASSERT_EQ(display.directDraw->CreateSurface(&desc, &display.frontSurface, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(display.frontSurface->GetAttachedSurface(&caps, &display.backSurface), DD_OK);
    display.backgroundSurface = createSurface(640, 480, DDSCAPS_OFFSCREENPLAIN);
    display.pictureSurface = createSurface(640, 480, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    createPalette();
}

inline std::uint8_t pixelAt(const IDirectDrawSurface* s, int x, int y) {
    return s->pixels[static_cast<std::size_t>(y) * s->pitch + x];
}

inline void fillSurface(IDirectDrawSurface* s, int colour) {
    std::fill(s->pixels.begin(), s->pixels.end(), static_cast<std::uint8_t>(colour));
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
}

inline Bytes readFile(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return out;
    }
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(f);
    return out;
}

inline void putInt32(Bytes& out, std::int64_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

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

// Every test runs in a fresh directory of its own, since the screens read and write their
// files in the working directory.
class ScreenTest : public ::testing::Test {
  protected:
    explicit ScreenTest(int screen) : screen(screen) {}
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
        for (IDirectDrawSurface* s : {display.frontSurface, display.backSurface,
                                      display.backgroundSurface, display.pictureSurface}) {
            s->lost = false;
            fillSurface(s, 0);
        }
        freeAllSpriteBanks();
        selectSpriteBank(0);
        selectFontBank(0);
        display.windowed = 0;
        display.compatibleMode = 0;
        display.vblankPacing = 1;
        display.noHardware = 0;
        display.lowVideoMemory = 0;
        resetDirtyRects();
        setDrawTarget(display.backgroundSurface);
        setTrackTarget(display.backSurface);
        setRestoreSource(display.backgroundSurface);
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
