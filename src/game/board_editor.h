// The board editor: the 50 boards of the set edited with the mouse from a palette of the 22
// brick kinds below the play field, paged with + and -, cleared, reloaded from and saved to
// "default.bds"; and the small table of click regions that maps the palette to the kinds.
#pragma once

#include "data/data_layout.h"

constexpr int MAX_REGIONS = 100;

// A rectangle of the screen whose bounds all count as inside.
struct ClickRegion {
    int left;
    int top;
    int right;
    int bottom;
    int active;
};

// The editor's own state; its enter picks the first kind and lays out the regions again.
struct EditorState {
    ClickRegion regionTable[MAX_REGIONS] = {};
    int regionCount = 0;
    // The kind a left click puts into a cell, 1..22.
    int selectedKind = BRICK_RED;
    // Where the pointer is drawn and clicks land: the mouse kept within x 8..599, y at most 447.
    int pointerX = 0;
    int pointerY = 0;
};

extern EditorState editor;

// Slots 0..n+1 emptied, n+1 of them in use; slot 0 never counts as a hit.
void initRegions(int n);
void setRegion(int i, int left, int top, int right, int bottom);
// The highest active slot containing the point, or 0.
int regionAt(int x, int y);

void drawPalette();
void drawEditorInfo();

namespace boardEditor {
void enter();
void paint();
void frame();
void onKey(int virtualKey);
void leave(int full);
} // namespace boardEditor
