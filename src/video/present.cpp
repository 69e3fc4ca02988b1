#include "video/present.h"

#include "shell/timing.h"
#include "video/display.h"

DirtyRectList dirtyLists[2];
int currentDirtyList = 0;
UpdateRectList updateList;
IDirectDrawSurface* trackTarget = nullptr;
IDirectDrawSurface* restoreSource = nullptr;

void resetDirtyRects() {}
void setTrackTarget(IDirectDrawSurface* surface) {
    trackTarget = surface;
}
void setRestoreSource(IDirectDrawSurface* surface) {
    restoreSource = surface;
}
void drawSpriteTracked(int, int, int) {}
void drawSpriteOpaqueTracked(int, int, int) {}
void markDirty(int, int, int, int) {}
void markDirtyBoth(int, int, int, int) {}
void eraseRect(const RECT&) {}
void eraseDirtyRects() {}
void presentFrame() {
    if (display.compatibleMode == 0) {
        display.frontSurface->Flip(nullptr, 0);
    } else {
        waitFrames(1);
    }
}
void presentUpdateRects() {}

// Sleeps, rather than spins, until the period has passed.
void waitFrames(int n) {
    for (int i = 0; i < n; ++i) {
        if (display.vblankPacing == 1) {
            display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
            continue;
        }
        const std::uint32_t now = currentTimeMs();
        if (now >= display.lastFrameTime && now < display.lastFrameTime + FRAME_MS) {
            waitUntilTime(display.lastFrameTime + FRAME_MS);
        }
        display.lastFrameTime = currentTimeMs();
    }
}
