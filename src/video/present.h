// Frame presentation: the dirty-rectangle lists, erasing from the background surface, page
// flipping or the compatible copy of changed rectangles, and frame pacing.
#pragma once

#include "platform/ddraw/ddraw.h"

constexpr int MAX_DIRTY_RECTS = 1000;
constexpr int MAX_UPDATE_RECTS = 2000;
constexpr int FRAME_MS = 17;

struct DirtyRectList {
    RECT rects[MAX_DIRTY_RECTS];
    int count;
};

struct UpdateRectList {
    RECT rects[MAX_UPDATE_RECTS];
    int keys[MAX_UPDATE_RECTS];
    int count;
};

extern DirtyRectList dirtyLists[2];
extern int currentDirtyList;
extern UpdateRectList updateList;
extern IDirectDrawSurface* trackTarget;
extern IDirectDrawSurface* restoreSource;

void resetDirtyRects();
void setTrackTarget(IDirectDrawSurface* surface);
void setRestoreSource(IDirectDrawSurface* surface);
void drawSpriteTracked(int index, int x, int y);
void drawSpriteOpaqueTracked(int index, int x, int y);
void markDirty(int left, int top, int right, int bottom);
void markDirtyBoth(int left, int top, int right, int bottom);
void eraseRect(const RECT& rect);
void eraseDirtyRects();
void presentFrame();
void presentUpdateRects();
void waitFrames(int n);
