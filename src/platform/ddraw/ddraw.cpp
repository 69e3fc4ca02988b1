// Surfaces live in ordinary memory; the backend only shows the front surface.
#include "platform/ddraw/ddraw.h"

#include "platform/backend.h"
#include "platform/demo/demo_hooks.h"
#include "platform/faults/faults.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The one display object; DirectDrawCreate refuses a second while this is set, and its Release
// clears it.
IDirectDraw* theDirectDraw = nullptr;
// The one front surface; CreateSurface refuses a second primary while this is set, and
// forgetSurface clears it together with the change record below.
IDirectDrawSurface* thePrimary = nullptr;
// Every surface newSurface made that has not been forgotten yet; loseSurfacesNow walks it, so a
// surface must leave it before being deleted.
std::vector<IDirectDrawSurface*> allSurfaces;

// What changed on the front surface since the window last showed it.
constexpr int MAX_FRONT_CHANGES = 64;
// Rectangles noted since the last present; once 64 are held, the next change sets
// frontChangedEverywhere instead of being dropped.
RECT frontChanges[MAX_FRONT_CHANGES];
int frontChangeCount = 0;
bool frontChangedEverywhere = false;
// The front surface's palette changed: the backends compare the colours themselves, so only
// the pixels that use a changed colour need showing again.
bool frontPaletteChanged = false;

// A null surface is never the front one, even when no primary exists, so a change noted with no
// primary is ignored.
bool isFront(const IDirectDrawSurface* surface) {
    return surface != nullptr && surface == thePrimary;
}

// Only the front surface's changes are kept; once the whole front counts as changed, single
// rectangles add nothing. The 65th rectangle turns the record into "everywhere".
void noteFrontChange(const IDirectDrawSurface* surface, const RECT& rect) {
    if (!isFront(surface) || frontChangedEverywhere) {
        return;
    }
    if (frontChangeCount == MAX_FRONT_CHANGES) {
        frontChangedEverywhere = true;
        return;
    }
    frontChanges[frontChangeCount++] = rect;
}

void noteFrontChangedEverywhere() {
    frontChangedEverywhere = true;
}

// Right and bottom are exclusive and an empty rectangle passes: {0,0,640,480} fits a 640×480
// surface, {0,0,641,480} does not, and {5,5,5,5} does.
bool rectInside(const RECT& r, const IDirectDrawSurface& s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s.width && r.bottom <= s.height &&
           r.left <= r.right && r.top <= r.bottom;
}

RECT wholeSurface(const IDirectDrawSurface& s) {
    return RECT{0, 0, s.width, s.height};
}

// The caller has checked the rectangle; each row starts at y*pitch+left, and an empty rectangle
// writes nothing.
void fill(IDirectDrawSurface& s, const RECT& r, std::uint8_t colour) {
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        std::memset(&s.pixels[static_cast<size_t>(y) * s.pitch + r.left], colour, w);
    }
}

// A keyed copy treats source colour 0 as see-through and leaves those destination pixels alone,
// the only key SetColorKey switches on.
void copyRect(IDirectDrawSurface& dest, int dx, int dy, const IDirectDrawSurface& source,
              const RECT& r, bool keyed) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Rows are copied in the order that keeps an overlapping copy within one surface correct.
    const bool upward = &dest == &source && dy > r.top;
    for (int i = 0; i < h; ++i) {
        // With h = 3 and upward set, the rows go 2, 1, 0.
        const int row = upward ? h - 1 - i : i;
        const std::uint8_t* from =
            &source.pixels[static_cast<size_t>(r.top + row) * source.pitch + r.left];
        std::uint8_t* to = &dest.pixels[static_cast<size_t>(dy + row) * dest.pitch + dx];
        if (!keyed) {
            std::memmove(to, from, w);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            if (from[x] != 0) {
                to[x] = from[x];
            }
        }
    }
}

// The checks run in a fixed order (null source, lost surface, bounds, then size), so a lost
// surface reports DDERR_SURFACELOST even when its rectangle is also wrong.
HRESULT copyBetween(IDirectDrawSurface& dest, const RECT& destRect, IDirectDrawSurface* source,
                    const RECT* sourceRect, bool keyed) {
    if (source == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (dest.lost || source->lost) {
        return DDERR_SURFACELOST;
    }
    const RECT from = sourceRect != nullptr ? *sourceRect : wholeSurface(*source);
    if (!rectInside(destRect, dest) || !rectInside(from, *source)) {
        return DDERR_INVALIDRECT;
    }
    // The game never stretches: a copy moves pixels one to one.
    if (destRect.right - destRect.left != from.right - from.left ||
        destRect.bottom - destRect.top != from.bottom - from.top) {
        return DDERR_INVALIDPARAMS;
    }
    // The key applies only when the caller asks for it and the source has a colour key set.
    copyRect(dest, destRect.left, destRect.top, *source, from, keyed && source->colourKeyed);
    noteFrontChange(&dest, destRect);
    return DD_OK;
}

// Pixels start at 0; the caller owns the surface until its Release.
IDirectDrawSurface* newSurface(int width, int height, DWORD caps) {
    auto* s = new IDirectDrawSurface;
    s->width = width;
    s->height = height;
    // Rows are padded to a multiple of 8 bytes, so that nothing may assume pitch == width.
    s->pitch = (width + 7) & ~7;
    s->pixels.assign(static_cast<size_t>(s->pitch) * height, 0);
    s->caps = caps;
    allSurfaces.push_back(s);
    return s;
}

// Forgetting the primary also clears the change record, so the next primary starts fresh;
// CreateSurface then marks it changed everywhere.
void forgetSurface(IDirectDrawSurface* s) {
    allSurfaces.erase(std::remove(allSurfaces.begin(), allSurfaces.end(), s), allSurfaces.end());
    if (s == thePrimary) {
        thePrimary = nullptr;
        frontChangeCount = 0;
        frontChangedEverywhere = false;
        frontPaletteChanged = false;
    }
}

} // namespace

// ---- Palette

HRESULT IDirectDrawPalette::SetEntries(DWORD, DWORD start, DWORD count,
                                       const PALETTEENTRY* newEntries) {
    // Start is checked first, so 256 - start cannot wrap: start 250 with count 6 passes, and count
    // 7 is refused.
    if (start > 256 || count > 256 - start || newEntries == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    std::memcpy(&entries[start], newEntries, count * sizeof(PALETTEENTRY));
    // Only a change to the front surface's own palette calls for a present.
    if (thePrimary != nullptr && thePrimary->palette == this) {
        frontPaletteChanged = true;
    }
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* out) const {
    if (start > 256 || count > 256 - start || out == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    std::memcpy(out, &entries[start], count * sizeof(PALETTEENTRY));
    return DD_OK;
}

// Detaching it first leaves the front surface with no palette, which presentFrontSurface shows as
// black.
ULONG IDirectDrawPalette::Release() {
    if (thePrimary != nullptr && thePrimary->palette == this) {
        thePrimary->palette = nullptr;
    }
    delete this;
    return 0;
}

// ---- Surfaces

HRESULT IDirectDrawSurface::Blt(RECT* dest, IDirectDrawSurface* source, RECT* sourceRect,
                                DWORD flags, DDBLTFX* fx) {
    // A null destination means the whole surface; a colour fill uses the low byte of dwFillColor
    // and needs no source.
    const RECT to = dest != nullptr ? *dest : wholeSurface(*this);
    if (flags & DDBLT_COLORFILL) {
        if (fx == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        if (lost) {
            return DDERR_SURFACELOST;
        }
        if (!rectInside(to, *this)) {
            return DDERR_INVALIDRECT;
        }
        fill(*this, to, static_cast<std::uint8_t>(fx->dwFillColor));
        noteFrontChange(this, to);
        return DD_OK;
    }
    return copyBetween(*this, to, source, sourceRect, (flags & DDBLT_KEYSRC) != 0);
}

// The destination takes the source's size, so copyBetween's size check always passes and only its
// bounds check can refuse the position.
HRESULT IDirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect,
                                    DWORD flags) {
    if (source == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    const RECT from = sourceRect != nullptr ? *sourceRect : wholeSurface(*source);
    const std::int32_t left = static_cast<std::int32_t>(x);
    const std::int32_t top = static_cast<std::int32_t>(y);
    const RECT to{left, top, left + (from.right - from.left), top + (from.bottom - from.top)};
    return copyBetween(*this, to, source, &from, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
}

// Swapping the buffers leaves the back buffer holding the previous front frame rather than a copy
// of the new one. The whole front is then shown before the wait for the vertical blank.
HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface*, DWORD) {
    if (backBuffer == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost || backBuffer->lost) {
        return DDERR_SURFACELOST;
    }
    std::swap(pixels, backBuffer->pixels);
    noteFrontChangedEverywhere();
    presentFrontSurface();
    backendWaitVerticalBlank();
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* attachedCaps,
                                               IDirectDrawSurface** attached) {
    // Only a request for the back buffer is answered, and only on a surface that has one.
    if (attachedCaps == nullptr || attached == nullptr ||
        !(attachedCaps->dwCaps & DDSCAPS_BACKBUFFER) || backBuffer == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *attached = backBuffer;
    return DD_OK;
}

HRESULT IDirectDrawSurface::GetBltStatus(DWORD) {
    return lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
    if (desc == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = pitch;
    desc->ddsCaps.dwCaps = caps;
    // A description alone gives no access to the pixels; Lock fills this in.
    desc->lpSurface = nullptr;
    return DD_OK;
}

// The rectangle is ignored: the caller always gets the whole surface, and each Lock needs its own
// Unlock.
HRESULT IDirectDrawSurface::Lock(RECT*, DDSURFACEDESC* desc, DWORD, HANDLE) {
    if (desc == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost) {
        return DDERR_SURFACELOST;
    }
    GetSurfaceDesc(desc);
    desc->lpSurface = pixels.data();
    ++locks;
    return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(void*) {
    if (locks == 0) {
        return DDERR_NOTLOCKED;
    }
    --locks;
    // Any pixel may have been written while locked, so the whole surface counts as changed.
    noteFrontChange(this, wholeSurface(*this));
    return DD_OK;
}

HRESULT IDirectDrawSurface::Restore() {
    // While this fault is active, a lost surface cannot come back.
    if (faultActive(Fault::SetDisplayMode)) {
        return DDERR_SURFACELOST;
    }
    // What a lost surface held is gone; the game repaints it.
    if (lost) {
        std::fill(pixels.begin(), pixels.end(), 0);
        lost = false;
        noteFrontChange(this, wholeSurface(*this));
    }
    // A front surface's back buffer is restored with it, though it is not noted, since only the
    // front is shown.
    if (backBuffer != nullptr && backBuffer->lost) {
        std::fill(backBuffer->pixels.begin(), backBuffer->pixels.end(), 0);
        backBuffer->lost = false;
    }
    return DD_OK;
}

// Only a key of exactly 0 to 0 turns keying on; a null key or any other range turns it off.
HRESULT IDirectDrawSurface::SetColorKey(DWORD, DDCOLORKEY* key) {
    colourKeyed =
        key != nullptr && key->dwColorSpaceLowValue == 0 && key->dwColorSpaceHighValue == 0;
    return DD_OK;
}

// Changing the front surface's palette may change every pixel shown, so the whole front is marked
// changed.
HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* newPalette) {
    palette = newPalette;
    noteFrontChange(this, wholeSurface(*this));
    if (isFront(this)) {
        noteFrontChangedEverywhere();
    }
    return DD_OK;
}

// Releasing a front surface also frees its back buffer. Each surface leaves allSurfaces before it
// is deleted, so loseSurfacesNow never meets a freed one.
ULONG IDirectDrawSurface::Release() {
    if (backBuffer != nullptr) {
        forgetSurface(backBuffer);
        delete backBuffer;
        backBuffer = nullptr;
    }
    // The owner was set by CreateSurface only on a back buffer.
    if (owner != nullptr) {
        // A back buffer goes with its front surface.
        return 1;
    }
    forgetSurface(this);
    delete this;
    return 0;
}

// ---- The display object

HRESULT IDirectDraw::SetCooperativeLevel(HWND window, DWORD) {
    // Fails when there is no window, or while the fault is active.
    if (faultActive(Fault::SetCooperativeLevel) || window == nullptr) {
        return DDERR_NOEXCLUSIVEMODE;
    }
    return DD_OK;
}

HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    // Only 640×480 at 8 bits is accepted; the backend opens its display only after that check.
    if (width != 640 || height != 480 || bitsPerPixel != 8) {
        return DDERR_UNSUPPORTEDMODE;
    }
    if (faultActive(Fault::SetDisplayMode) || !backendOpenDisplay()) {
        return DDERR_UNSUPPORTEDMODE;
    }
    return DD_OK;
}

HRESULT IDirectDraw::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
    const BackendDisplayInfo info = backendDisplayInfo();
    if (driverCaps != nullptr) {
        // What the display reports decides the game's pacing, so a demo keeps it.
        const int memory = static_cast<int>(std::min<DWORD>(info.videoMemoryFree, INT32_MAX));
        const bool hardware =
            demoResult(DemoResult::Hardware, info.hardware && !faultActive(Fault::NoHardware)) != 0;
        driverCaps->dwCaps = hardware ? 0 : DDCAPS_NOHARDWARE;
        driverCaps->dwVidMemTotal = static_cast<DWORD>(demoResult(DemoResult::VideoMemory, memory));
        driverCaps->dwVidMemFree = static_cast<DWORD>(demoResult(
            DemoResult::VideoMemoryFree, faultActive(Fault::LowVideoMemory) ? 300000 : memory));
    }
    if (emulationCaps != nullptr) {
        emulationCaps->dwCaps = 0;
        emulationCaps->dwVidMemTotal = 0;
        emulationCaps->dwVidMemFree = 0;
    }
    return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void*) {
    if (desc == nullptr || surface == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *surface = nullptr;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // The primary is always 640×480, whatever the description asks, and gets at most one back
    // buffer, however large the count.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (faultActive(Fault::CreatePrimarySurface) || thePrimary != nullptr) {
            return DDERR_GENERIC;
        }
        thePrimary = newSurface(640, 480, caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_FRONTBUFFER);
        if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
            IDirectDrawSurface* back =
                newSurface(640, 480, DDSCAPS_BACKBUFFER | DDSCAPS_VIDEOMEMORY);
            back->owner = thePrimary;
            thePrimary->backBuffer = back;
        }
        // The first present shows the whole new front surface.
        noteFrontChangedEverywhere();
        *surface = thePrimary;
        return DD_OK;
    }
    if (faultActive(Fault::CreateSurface)) {
        return DDERR_OUTOFMEMORY;
    }
    const int width = static_cast<int>(desc->dwWidth);
    const int height = static_cast<int>(desc->dwHeight);
    // Other surfaces need both sizes given, each from 1 to 4096.
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || width <= 0 ||
        height <= 0 || width > 4096 || height > 4096) {
        return DDERR_INVALIDPARAMS;
    }
    // Only a surface asked for in system memory escapes loseSurfacesNow.
    const DWORD memory = (caps & DDSCAPS_SYSTEMMEMORY) ? 0 : DDSCAPS_VIDEOMEMORY;
    *surface = newSurface(width, height, caps | memory);
    return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD, PALETTEENTRY* entries, IDirectDrawPalette** palette,
                                   void*) {
    if (palette == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (faultActive(Fault::CreatePalette)) {
        *palette = nullptr;
        return DDERR_GENERIC;
    }
    *palette = new IDirectDrawPalette;
    if (entries != nullptr) {
        // The caller's array must hold as many entries as the palette's whole table.
        std::memcpy((*palette)->entries, entries, sizeof((*palette)->entries));
    }
    return DD_OK;
}

HRESULT IDirectDraw::WaitForVerticalBlank(DWORD, HANDLE) {
    // Pending front changes are shown before waiting, as Flip does.
    presentFrontSurface();
    backendWaitVerticalBlank();
    return DD_OK;
}

ULONG IDirectDraw::Release() {
    if (theDirectDraw == this) {
        theDirectDraw = nullptr;
    }
    delete this;
    return 0;
}

HRESULT DirectDrawCreate(void*, IDirectDraw** object, void*) {
    if (object == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    // Only one display object exists at a time.
    if (faultActive(Fault::DirectDrawCreate) || theDirectDraw != nullptr) {
        *object = nullptr;
        return DDERR_GENERIC;
    }
    theDirectDraw = new IDirectDraw;
    *object = theDirectDraw;
    return DD_OK;
}

// ---- Ours

void presentFrontSurface() {
    if (thePrimary == nullptr || thePrimary->lost) {
        return;
    }
    // Nothing changed means nothing to show, so the backend is not called.
    if (!frontChangedEverywhere && frontChangeCount == 0 && !frontPaletteChanged) {
        return;
    }
    static const PALETTEENTRY black[256] = {};
    const PALETTEENTRY* colours =
        thePrimary->palette != nullptr ? thePrimary->palette->entries : black;
    backendPresent(thePrimary->pixels.data(), thePrimary->pitch, colours, frontChanges,
                   frontChangeCount, frontChangedEverywhere);
    // The record is cleared only after the backend has been given it.
    frontChangeCount = 0;
    frontChangedEverywhere = false;
    frontPaletteChanged = false;
}

void loseAllSurfaces() {
    // A demo decides whether a loss may happen now, so a replay stays in step.
    if (demoAdmitsSurfaceLoss()) {
        loseSurfacesNow();
    }
}

void loseSurfacesNow() {
    for (IDirectDrawSurface* s : allSurfaces) {
        // Surfaces in system memory survive; any other keeps its pixels until Restore, but copies
        // to and from it fail meanwhile.
        if (s->caps & DDSCAPS_VIDEOMEMORY) {
            s->lost = true;
        }
    }
}

void markFrontChanged(const RECT& rect) {
    // With no primary, isFront fails and nothing is noted.
    noteFrontChange(thePrimary, rect);
}
