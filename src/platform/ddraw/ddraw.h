// The display services the game draws with: 8-bit palettised surfaces in memory with a pitch
// and an optional colour key 0, a flip chain of one back buffer, one 256-entry palette, blits
// and colour fills that reject rectangles leaving a surface, locks, surfaces that can be lost
// and restored, and the vertical-blank wait. The names and result codes are those the game was
// written against; the window shows the front surface through the palette whenever the
// program waits (flip, vertical blank, frame clock).
#pragma once

#include "platform/win/win.h"

#include <cstdint>
#include <vector>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887600E6u);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1u);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = static_cast<HRESULT>(0x8876024Eu);

struct PALETTEENTRY {
    std::uint8_t peRed, peGreen, peBlue, peFlags;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    std::int32_t lPitch;
    DWORD dwBackBufferCount;
    void* lpSurface;
    DDSCAPS ddsCaps;
};

struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
};

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;
};

struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

// Surface description flags.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
// Blit flags.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
// Colour keys, status queries, vertical blank, palettes, capabilities.
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
constexpr DWORD DDGBS_CANBLT = 0x00000001;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x00000001;
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDCAPS_NOHARDWARE = 0x02000000;

class IDirectDrawPalette {
  public:
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries);
    HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PALETTEENTRY* entries) const;
    ULONG Release();

    PALETTEENTRY entries[256] = {};
};

class IDirectDrawSurface {
  public:
    HRESULT Blt(RECT* dest, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx);
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags);
    HRESULT Flip(IDirectDrawSurface* override, DWORD flags);
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** attached);
    HRESULT GetBltStatus(DWORD flags);
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc);
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event);
    HRESULT Unlock(void* pixels);
    HRESULT Restore();
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
    HRESULT SetPalette(IDirectDrawPalette* palette);
    ULONG Release();

    // Ours: the surface's memory, for the backends and the tests.
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<std::uint8_t> pixels;
    DWORD caps = 0;
    bool colourKeyed = false;
    bool lost = false;
    int locks = 0;
    IDirectDrawSurface* backBuffer = nullptr; // the front surface's attached back buffer
    IDirectDrawSurface* owner = nullptr;      // the back buffer's front surface
    IDirectDrawPalette* palette = nullptr;
};

class IDirectDraw {
  public:
    HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel);
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps);
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer);
    HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                          void* outer);
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event);
    ULONG Release();
};

HRESULT DirectDrawCreate(void* guid, IDirectDraw** object, void* outer);

// ---- Ours, for the backends and the tools.
// Shows the front surface's changes since the last presentation: the changed rectangles, or
// everything after a flip, and always the current palette (a change of colours alone still
// presents; the backend finds the pixels that use them).
void presentFrontSurface();
// Marks every video-memory surface lost, as when another program takes the display.
void loseAllSurfaces();
// The front surface changed in this rectangle (drawing that did not go through a blit).
void markFrontChanged(const RECT& rect);
