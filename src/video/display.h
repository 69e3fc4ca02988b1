// The display the whole program draws on: the front surface with its back buffer, the
// background surface holding the current screen's static image, the picture surface holding
// its decoded picture, the palette object, and the flags that decide how frames are shown.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <cstdint>

// Build-time switches of the game, 0 in every build of this edition: it always runs full screen
// (a window around the picture is the platform's business, Alt+Enter) and never uses a clipper.
// The paths windowedBuild guards (initWindowedDisplay, the palette set without fades, the
// surface check) are compiled but never taken; they are kept as the game has them, so the
// display set-up reads as its rules do. clipperBuild guards nothing: no clipped path was written.
// Both keep the game's own names, though constants are spelled in capitals.
constexpr int windowedBuild = 0; // NOLINT(readability-identifier-naming)
constexpr int clipperBuild = 0;  // NOLINT(readability-identifier-naming)

struct Display {
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* frontSurface = nullptr;
    IDirectDrawSurface* backSurface = nullptr;
    IDirectDrawSurface* backgroundSurface = nullptr;
    IDirectDrawSurface* pictureSurface = nullptr;
    IDirectDrawPalette* palette = nullptr;
    int windowed = 0;
    int backBufferCount = 1;
    int noHardware = 0;
    int lowVideoMemory = 0;
    int compatibleMode = 0;
    int vblankPacing = 0;
    std::uint32_t lastFrameTime = 0;
};

extern Display display;

// The rules' one question to the display: a compatible-mode display copies every frame to the
// screen by hand and has less time to spare, so the game throws fewer sparks there.
inline bool inCompatibleMode() {
    return display.compatibleMode != 0;
}

// Free video memory below which the display runs in compatible mode.
constexpr DWORD MIN_VIDEO_MEMORY = 310000;

int initFullScreenDisplay(HINSTANCE instance, int showCmd);
int initWindowedDisplay(HINSTANCE instance, int showCmd);
HRESULT restoreSurfaces();
void clearSurface(IDirectDrawSurface* surface, int colour);
// The surface a frame is drawn on: the back buffer, or the front surface in a windowed build.
IDirectDrawSurface* shownBuffer();
// Copies the whole 640x480 picture of one surface onto another (screens compose their static
// image on the background surface and copy it to the front and back).
void copyWholeSurface(IDirectDrawSurface* dest, IDirectDrawSurface* source);
// How the menu, the high-score screen and the board editor begin and end their paint: first the
// shown surfaces black and the background surface a copy of the screen's picture; at the end
// the composed background copied to the front surface and, unless windowed, the back buffer.
void startPaintFromPicture();
void showBackgroundSurface();
