// The display the unit tests draw on, on the headless backend: the flip chain, the background
// and picture surfaces and the palette object, all blank, as the display set-up and the first
// frame would leave them; and the small helpers for reading and writing pixels and files.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "services/trig.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/present.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_support {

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

// Made once per test process; each test clears what it uses.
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

// The display as the set-up and the first frame leave it, for each test afresh: every surface
// there (none lost) and blank, full screen with one back buffer, paced by the vertical blank,
// no dirty rectangles, drawing into the background and tracking the back buffer.
inline void resetDisplay() {
    for (IDirectDrawSurface* s : {display.frontSurface, display.backSurface,
                                  display.backgroundSurface, display.pictureSurface}) {
        s->lost = false;
        fillSurface(s, 0);
    }
    display.windowed = 0;
    display.backBufferCount = 1;
    display.compatibleMode = 0;
    display.vblankPacing = 1;
    display.noHardware = 0;
    display.lowVideoMemory = 0;
    resetDirtyRects();
    setDrawTarget(display.backgroundSurface);
    setTrackTarget(display.backSurface);
    setRestoreSource(display.backgroundSurface);
}

// The whole file, or nothing when it cannot be opened.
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

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
}

// True when a save left a file of its own behind in the folder (the saves write "*.tmp" files
// beside the real one and rename them over it).
inline bool holdsTemporaryFile(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            return true;
        }
    }
    return false;
}

// Little-endian 32-bit, as the game's files store their numbers.
inline void putInt32(Bytes& out, std::int64_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

} // namespace test_support
