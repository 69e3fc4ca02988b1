// Display set-up and surface recovery.
#include "video/display.h"

#include "video/draw.h"
#include "video/sprites.h"

// Upward into the shell, in the game's own order and only here: the display set-up creates the
// main window (createMainWindow, which also starts the sound; mainWindowHandle), and restoring
// lost surfaces has the current screen repaint itself (paintCurrentScreen).
#include "shell/screens.h"
#include "shell/winmain.h"

// The single display state: the DirectDraw object, the surfaces, the palette and the mode flags
// that the shell and the drawing code read.
Display display;

namespace {

int reportFailure(const char* message) {
    // The window is hidden first so the message box is not covered by it. Destroying the window
    // then sends WM_DESTROY, whose teardown releases what was made, including the instance lock.
    ShowWindow(mainWindowHandle, SW_HIDE);
    MessageBoxA(mainWindowHandle, message, "Pelloid", MB_OK);
    DestroyWindow(mainWindowHandle);
    return 0;
}

int failSilently() {
    // The same destruction and teardown, without a message.
    DestroyWindow(mainWindowHandle);
    return 0;
}

void readCapabilities(bool decideCompatibleMode) {
    DDCAPS caps{};
    caps.dwSize = sizeof(caps);
    display.directDraw->GetCaps(&caps, nullptr);
    // Read in both modes; only the full-screen set-up lets it decide compatibleMode.
    display.noHardware = (caps.dwCaps & DDCAPS_NOHARDWARE) ? 1 : 0;
    if (!decideCompatibleMode) {
        return;
    }
    display.compatibleMode = display.noHardware;
    // Hardware with less free video memory than MIN_VIDEO_MEMORY is still put in compatible mode,
    // and lowVideoMemory records why.
    if (display.noHardware == 0 && caps.dwVidMemFree < MIN_VIDEO_MEMORY) {
        display.compatibleMode = 1;
        display.lowVideoMemory = 1;
    }
}

int createBackgroundSurface() {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    // No memory flag is given, so DirectDraw chooses where the surface lives. restoreSurfaces
    // restores it alongside the front surface.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 640;
    desc.dwHeight = 480;
    return display.directDraw->CreateSurface(&desc, &display.backgroundSurface, nullptr) == DD_OK;
}

} // namespace

// See NOT-BUGS.md, ""Direct X" in the texts".
int initFullScreenDisplay(HINSTANCE instance, int showCmd) {
    if (!createMainWindow(instance, showCmd)) {
        return 0;
    }
    if (DirectDrawCreate(nullptr, &display.directDraw, nullptr) != DD_OK) {
        return reportFailure("Direct X could not initialize. (DX Object failed)");
    }
    // Exclusive full-screen cooperation is needed before SetDisplayMode can set 640 by 480 at 8
    // bits per pixel.
    if (display.directDraw->SetCooperativeLevel(mainWindowHandle,
                                                DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
        return reportFailure("Direct X could not initialize. (Exclusive/Fullscreen failed)");
    }
    if (display.directDraw->SetDisplayMode(640, 480, 8) != DD_OK) {
        return reportFailure("Direct X could not initialize. (640x480 failed)");
    }
    display.windowed = 0;
    readCapabilities(true);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // With no back buffers, the primary is a single surface and backSurface is not set here.
    // Otherwise a flip chain with that many back buffers is made, and its first back buffer is
    // fetched below.
    if (display.backBufferCount == 0) {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    } else {
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = static_cast<DWORD>(display.backBufferCount);
    }
    if (display.directDraw->CreateSurface(&desc, &display.frontSurface, nullptr) != DD_OK) {
        return reportFailure("Direct X could not initialize. (Primary Failed)");
    }
    if (display.backBufferCount != 0) {
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (display.frontSurface->GetAttachedSurface(&caps, &display.backSurface) != DD_OK) {
            return failSilently();
        }
    }
    if (!createBackgroundSurface()) {
        return failSilently();
    }
    // Sprite bank slots are emptied and drawing is pointed at the front surface only after every
    // surface exists.
    clearSpriteBanks();
    setDrawTarget(display.frontSurface);
    return 1;
}

int initWindowedDisplay(HINSTANCE instance, int showCmd) {
    if (!createMainWindow(instance, showCmd)) {
        return 0;
    }
    if (DirectDrawCreate(nullptr, &display.directDraw, nullptr) != DD_OK) {
        return reportFailure("Direct X could not initialize. (DX Object failed)");
    }
    // Normal cooperation shares the desktop and leaves its display mode as it is.
    if (display.directDraw->SetCooperativeLevel(mainWindowHandle, DDSCL_NORMAL) != DD_OK) {
        return reportFailure("Direct X could not initialize.(Coop Normal failed)");
    }
    display.windowed = 1;
    // A window has no flip chain, whatever backBufferCount held before.
    display.backBufferCount = 0;
    // The windowed set-up leaves compatibleMode as it was.
    readCapabilities(false);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (display.directDraw->CreateSurface(&desc, &display.frontSurface, nullptr) != DD_OK) {
        return reportFailure("Direct X could not initialize. (Primary failed)");
    }
    if (!createBackgroundSurface()) {
        return reportFailure("Direct X could not initialize. (Offscreen failed)");
    }
    clearSpriteBanks();
    setDrawTarget(display.frontSurface);
    return 1;
}

HRESULT restoreSurfaces() {
    if (display.frontSurface == nullptr || display.backgroundSurface == nullptr) {
        return DDERR_GENERIC;
    }
    // The front surface is restored before the background. The first failure is returned without a
    // repaint; full screen tries again on the next frame if GetBltStatus still reports the loss.
    HRESULT result = display.frontSurface->Restore();
    if (result != DD_OK) {
        return result;
    }
    result = display.backgroundSurface->Restore();
    if (result != DD_OK) {
        return result;
    }
    // Restored surfaces keep no pixels, so the sprite banks are reloaded and the current screen
    // paints itself again.
    reloadSpriteBanks();
    paintCurrentScreen();
    return DD_OK;
}

IDirectDrawSurface* shownBuffer() {
    // Full screen draws into the flip chain's back buffer; a window draws straight into the
    // primary.
    return display.windowed ? display.frontSurface : display.backSurface;
}

void clearSurface(IDirectDrawSurface* surface, int colour) {
    if (surface == nullptr) {
        return;
    }
    RECT whole{0, 0, 640, 480};
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // In the 8-bit mode the fill value is a palette index; 0 is what the screens pass for black.
    fx.dwFillColor = static_cast<DWORD>(colour);
    surface->Blt(&whole, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

void copyWholeSurface(IDirectDrawSurface* dest, IDirectDrawSurface* source) {
    if (dest == nullptr || source == nullptr) {
        return;
    }
    RECT whole{0, 0, 640, 480};
    // DDBLT_WAIT makes the blit wait until the blitter can take it, instead of failing while it is
    // busy.
    dest->Blt(&whole, source, &whole, DDBLT_WAIT, nullptr);
}

void startPaintFromPicture() {
    clearSurface(display.frontSurface, 0);
    if (!display.windowed) {
        clearSurface(display.backSurface, 0);
    }
    clearSurface(display.backgroundSurface, 0);
    // With no picture surface, the copy is skipped and the background stays black from the clear
    // above.
    copyWholeSurface(display.backgroundSurface, display.pictureSurface);
}

void showBackgroundSurface() {
    copyWholeSurface(display.frontSurface, display.backgroundSurface);
    if (!display.windowed) {
        // Full screen also copies into the back buffer, so the next flip shows the same picture.
        copyWholeSurface(display.backSurface, display.backgroundSurface);
    }
}
