// The display the micro benchmarks draw on, on the headless backend: the flip chain, the
// background and picture surfaces and the palette object, as the display set-up and the first
// frame leave them, with the generated data set as the working directory.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "video/display.h"
#include "video/palette.h"

#include <unistd.h>

inline IDirectDrawSurface* benchSurface(DWORD caps) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = caps;
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    IDirectDrawSurface* s = nullptr;
    display.directDraw->CreateSurface(&desc, &s, nullptr);
    return s;
}

// False when the display was already open (or the data set cannot be entered).
inline bool openBenchDisplay() {
    if (display.directDraw != nullptr || chdir(PELLOID_DATA_DIR) != 0) {
        return false;
    }
    DirectDrawCreate(nullptr, &display.directDraw, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    display.directDraw->CreateSurface(&desc, &display.frontSurface, nullptr);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    display.frontSurface->GetAttachedSurface(&caps, &display.backSurface);
    display.backgroundSurface = benchSurface(DDSCAPS_OFFSCREENPLAIN);
    display.pictureSurface = benchSurface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    display.backBufferCount = 1;
    return true;
}
