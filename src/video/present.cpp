// Frame presentation. Each buffer remembers the rectangles moving objects covered since it was
// last erased; a frame restores those from the background, draws the objects anew and shows
// the result by flipping, or in compatible mode by copying the changed rectangles, merged, to
// the front surface. Frames are paced by the vertical blank or by a 17 ms clock step.
#include "video/present.h"

#include "services/clock.h"
#include "services/rects.h"
#include "video/display.h"
#include "video/sprites.h"

#include <algorithm>
#include <cstring>
#include <utility>

DirtyRectList dirtyLists[2];
int currentDirtyList = 0;
UpdateRectList updateList;
IDirectDrawSurface* trackTarget = nullptr;
IDirectDrawSurface* restoreSource = nullptr;

namespace {

constexpr std::int32_t MERGED = 9999;

bool pageFlipMode() {
    return display.windowed == 0 && display.backBufferCount > 0 && display.compatibleMode == 0;
}

void addDirty(DirtyRectList& list, const RECT& rect) {
    if (list.count < MAX_DIRTY_RECTS) {
        list.rects[list.count++] = rect;
    }
}

void addUpdate(const RECT& rect) {
    if (updateList.count < MAX_UPDATE_RECTS) {
        updateList.rects[updateList.count++] = rect;
    }
}

DirtyRectList& otherDirtyList() {
    return dirtyLists[1 - currentDirtyList];
}

void drawTracked(int index, int x, int y, DWORD flags) {
    if (currentBank < 0 || currentBank >= SPRITE_BANK_COUNT || index < 0 ||
        index >= MAX_SPRITE_SLOTS) {
        return;
    }
    const Sprite* sprite = spriteBanks[currentBank].sprites[index];
    if (sprite == nullptr) {
        return;
    }
    if (trackTarget != nullptr && sprite->surface != nullptr) {
        RECT source = sprite->sourceRect;
        trackTarget->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sprite->surface, &source,
                             flags);
    }
    markDirty(x, y, x + sprite->width, y + sprite->height);
}

// See NOT-BUGS.md, "The update list is sorted by selection sort".
// Selection sort on left + top, rectangles and keys moved together.
void sortUpdateRects() {
    const int n = updateList.count;
    for (int i = 0; i < n; ++i) {
        updateList.keys[i] = updateList.rects[i].left + updateList.rects[i].top;
    }
    for (int a = 0; a + 1 < n; ++a) {
        int b = a;
        for (int j = a + 1; j < n; ++j) {
            if (updateList.keys[j] < updateList.keys[b]) {
                b = j;
            }
        }
        if (b > a) {
            std::swap(updateList.rects[a], updateList.rects[b]);
            std::swap(updateList.keys[a], updateList.keys[b]);
        }
    }
}

// Each rectangle touching the one before it (widened by a pixel) joins it; the joined one is
// marked. An accumulator is only compared with the rectangles after it up to the first that
// does not touch it.
void mergeUpdateRects() {
    if (updateList.count == 0) {
        return;
    }
    RECT* acc = &updateList.rects[0];
    for (int i = 1; i < updateList.count; ++i) {
        RECT& r = updateList.rects[i];
        if (rectsOverlap(acc->left, acc->top, acc->right + 1, acc->bottom + 1, r.left, r.top,
                         r.right, r.bottom)) {
            acc->left = std::min(acc->left, r.left);
            acc->top = std::min(acc->top, r.top);
            acc->right = std::max(acc->right, r.right);
            acc->bottom = std::max(acc->bottom, r.bottom);
            r.top = MERGED;
        } else {
            acc = &r;
        }
    }
}

} // namespace

void resetDirtyRects() {
    std::memset(dirtyLists, 0, sizeof(dirtyLists));
    std::memset(&updateList, 0, sizeof(updateList));
    currentDirtyList = 0;
}

void setTrackTarget(IDirectDrawSurface* surface) {
    trackTarget = surface;
}

void setRestoreSource(IDirectDrawSurface* surface) {
    restoreSource = surface;
}

void drawSpriteTracked(int index, int x, int y) {
    drawTracked(index, x, y, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void drawSpriteOpaqueTracked(int index, int x, int y) {
    drawTracked(index, x, y, DDBLTFAST_WAIT);
}

void markDirty(int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    addDirty(dirtyLists[currentDirtyList], rect);
    if (display.compatibleMode == 1) {
        addUpdate(rect);
    }
}

void markDirtyBoth(int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    addDirty(dirtyLists[currentDirtyList], rect);
    if (pageFlipMode()) {
        addDirty(otherDirtyList(), rect);
    }
    if (display.compatibleMode == 1) {
        addUpdate(rect);
    }
}

void eraseRect(const RECT& rect) {
    if (trackTarget != nullptr) {
        RECT r = rect;
        trackTarget->Blt(&r, restoreSource, &r, DDBLT_WAIT, nullptr);
    }
    if (pageFlipMode()) {
        addDirty(otherDirtyList(), rect);
    }
    if (display.compatibleMode == 1) {
        addUpdate(rect);
    }
}

void eraseDirtyRects() {
    DirtyRectList& list = dirtyLists[currentDirtyList];
    for (int i = 0; i < list.count; ++i) {
        RECT r = list.rects[i];
        if (trackTarget != nullptr) {
            trackTarget->BltFast(static_cast<DWORD>(r.left), static_cast<DWORD>(r.top),
                                 restoreSource, &r, DDBLTFAST_WAIT);
        }
        if (display.compatibleMode == 1) {
            addUpdate(r);
        }
    }
    list.count = 0;
}

void presentFrame() {
    if (display.frontSurface == nullptr) {
        return;
    }
    if (display.compatibleMode == 1) {
        waitFrames(1);
        presentUpdateRects();
        // The copied rectangles are shown now, at the start of the frame period they belong to.
        presentFrontSurface();
        return;
    }
    HRESULT result = display.frontSurface->Flip(nullptr, 0);
    while (result == DDERR_WASSTILLDRAWING) {
        result = display.frontSurface->Flip(nullptr, 0);
    }
    if (result == DDERR_SURFACELOST) {
        restoreSurfaces();
        return;
    }
    if (result != DD_OK) {
        return;
    }
    currentDirtyList = 1 - currentDirtyList;
    if (display.vblankPacing == 0) {
        waitFrames(1);
    }
}

void presentUpdateRects() {
    sortUpdateRects();
    mergeUpdateRects();
    for (int i = 0; i < updateList.count; ++i) {
        RECT r = updateList.rects[i];
        if (r.top != MERGED && display.frontSurface != nullptr) {
            display.frontSurface->Blt(&r, display.backSurface, &r, DDBLT_WAIT, nullptr);
        }
    }
    updateList.count = 0;
}

// A period ends once the clock reaches the last frame time plus 17 ms, or has jumped back below
// it (the clock wrapped); the sum wraps like the clock does. The program sleeps rather than
// spins, and the front surface is shown at every wait, even one that needs no sleep.
// See NOT-BUGS.md, "The clock may jump back".
void waitFrames(int n) {
    for (int i = 0; i < n; ++i) {
        if (display.vblankPacing == 1) {
            if (display.directDraw != nullptr) {
                display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
            }
            continue;
        }
        const std::uint32_t deadline = display.lastFrameTime + FRAME_MS;
        std::uint32_t now = currentTimeMs();
        bool shown = false;
        while (now >= display.lastFrameTime && now < deadline) {
            waitUntilTime(deadline);
            shown = true;
            now = currentTimeMs();
        }
        if (!shown) {
            presentFrontSurface();
        }
        display.lastFrameTime = currentTimeMs();
    }
}
