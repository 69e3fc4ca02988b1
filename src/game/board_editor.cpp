/*
 * An editor screen for the board set: enter loads the picture, the brick, font and pointer banks
 * and board 0, then fades in. Each frame draws the pointer and reads the mouse. A left click in
 * the grid paints the selected kind, a left click on a palette region selects that kind, and a
 * right click empties a cell. Every change to a cell is copied back into the set at once, so
 * paging, reloading and saving always see the edited board. The palette's click regions use each
 * brick kind as their slot number, so a hit slot is the kind itself.
 */
#include "game/board_editor.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "game/boards.h"
#include "services/input.h"
#include "services/screen_change.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstdio>
#include <cstring>
#include <string>

EditorState editor;

namespace {

// The bank "mainmenu.sbk" is loaded into, which holds the pointer sprites.
constexpr int POINTER_BANK = 2;

// One line of the key help, drawn at x 360 with its text's baseline at `baseline`.
struct HelpLine {
    int baseline;
    const char* text;
};

const HelpLine HELP_LINES[] = {
    {380, "+           -- Next Board"},  {390, "-           -- Previous Board"},
    {400, "BKSP  -- Clear Board"},       {410, "L           -- Load Boards"},
    {420, "S           -- Save Boards"}, {430, "CTRL  -- Hold to Draw"},
};

// Strictly inside the grid: a click on its left or top edge goes to the palette test.
bool insideGrid(int x, int y) {
    return x > GRID_LEFT && x < GRID_LEFT + GRID_COLUMNS * CELL_WIDTH && y > GRID_TOP &&
           y < GRID_TOP + GRID_ROWS * CELL_HEIGHT;
}

int clampCell(int value) {
    return value < 0 ? 0 : (value > GRID_COLUMNS - 1 ? GRID_COLUMNS - 1 : value);
}

// Clamps the cell before writing it, redraws it with dirty tracking, then stores the board so the
// set holds the change before any key pages away.
void putKindUnderPointer(int kind) {
    const int column = clampCell((editor.pointerX - GRID_LEFT) / CELL_WIDTH);
    const int row = clampCell((editor.pointerY - GRID_TOP) / CELL_HEIGHT);
    board.brickGrid[column + GRID_COLUMNS * row] = static_cast<std::int8_t>(kind);
    drawBrickCell(column, row, 0);
    storeBoard(board.boardIndex);
}

// Replaces the grid from the set without storing it; callers that must keep edits store the board
// first.
void showBoard(int index) {
    board.boardIndex = index;
    loadBoard(board.boardIndex);
    paintCurrentScreen();
}

} // namespace

// A count of n + 1 makes regionAt scan slots 1..n; the loop empties one slot beyond that, never
// past MAX_REGIONS.
void initRegions(int n) {
    editor.regionCount = n + 1;
    for (int i = 0; i <= editor.regionCount && i < MAX_REGIONS; ++i) {
        editor.regionTable[i] = ClickRegion{0, 0, 0, 0, 0};
    }
}

void setRegion(int i, int left, int top, int right, int bottom) {
    if (i < 0 || i >= MAX_REGIONS) {
        return;
    }
    editor.regionTable[i] = ClickRegion{left, top, right, bottom, 1};
}

// Every slot is checked, so where regions overlap the later slot wins.
int regionAt(int x, int y) {
    int hit = 0;
    for (int i = 1; i < editor.regionCount && i < MAX_REGIONS; ++i) {
        const ClickRegion& r = editor.regionTable[i];
        if (r.active && r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
            hit = i;
        }
    }
    return hit;
}

// Nine kinds fit per row: x runs 20, 52 … 276, and the next step to 308 passes 280, so it wraps to
// x 20, 17 pixels lower.
void drawPalette() {
    setDrawTarget(display.backgroundSurface);
    int x = 20;
    int y = 385;
    for (int kind = BRICK_RED; kind <= LAST_BRICK_KIND; ++kind) {
        drawSpriteOpaque(brickSprite(kind), x, y);
        // The region's slot is the kind, so regionAt hands back the kind directly.
        setRegion(kind, x, y, x + CELL_WIDTH, y + CELL_HEIGHT);
        x += 32;
        if (x > 280) {
            x = 20;
            y += 17;
        }
    }
}

void drawEditorInfo() {
    drawSpriteOpaque(brickSprite(editor.selectedKind), 25, 5);
    if (drawTarget != nullptr && display.pictureSurface != nullptr) {
        // Copies the picture's strip over the old board number before the new one is drawn, so
        // shorter numbers leave no leftover digits.
        RECT strip{65, 5, 639, 20};
        drawTarget->BltFast(65, 5, display.pictureSurface, &strip, DDBLTFAST_WAIT);
    }
    // Board numbers are shown from 1.
    drawText(75, 17, std::to_string(board.boardIndex + 1));
    for (const HelpLine& line : HELP_LINES) {
        drawText(360, line.baseline, line.text);
    }
}

namespace boardEditor {

void enter() {
    resetDirtyRects();
    clearSurface(display.pictureSurface, 0);
    loadPcx(display.pictureSurface, "mbbkgrnd.pcx", PCX_PALETTE_TARGET, 0, 0);
    loadSpriteBank(0, 1, "mball2.sbk");
    loadSpriteBank(1, 1, "sfont.sbk");
    loadSpriteBank(2, 1, "mainmenu.sbk");
    selectSpriteBank(0);
    selectFontBank(1);
    setRestoreSource(display.backgroundSurface);
    setTrackTarget(shownBuffer());
    editor.selectedKind = BRICK_RED;
    // One click region per brick kind; the palette fills those of kinds 1..22.
    initRegions(BRICK_KIND_COUNT);
    board.boardIndex = 0;
    loadBoard(0);
    paintCurrentScreen();
    fadeWholePalette(FADE_IN);
}

void paint() {
    startPaintFromPicture();
    drawBrickGrid(0);
    drawPalette();
    drawEditorInfo();
    showBackgroundSurface();
}

void frame() {
    if (display.windowed) {
        waitFrames(1);
    }
    eraseDirtyRects();
    // x is kept within 8..599, but y is only capped at 447.
    editor.pointerX = input.mouseX > 599 ? 599 : (input.mouseX < 8 ? 8 : input.mouseX);
    editor.pointerY = input.mouseY > 447 ? 447 : input.mouseY;
    selectSpriteBank(POINTER_BANK);
    drawSpriteTracked(regionAt(editor.pointerX, editor.pointerY) != 0 ? POINTER_HAND
                                                                      : POINTER_ARROW,
                      editor.pointerX, editor.pointerY);
    // Bank 0 is selected again before any brick cell is drawn below.
    selectSpriteBank(0);
    if (!display.windowed) {
        presentFrame();
    }
    // With CTRL held the button stays pressed, so every frame paints under the pointer.
    if (input.mouseButton == 1) {
        if (insideGrid(editor.pointerX, editor.pointerY)) {
            putKindUnderPointer(editor.selectedKind);
        } else if (const int kind = regionAt(editor.pointerX, editor.pointerY); kind != 0) {
            editor.selectedKind = kind;
            drawEditorInfo();
            markDirtyBoth(0, 0, 639, 49);
        }
        if (!input.ctrlHeld) {
            input.mouseButton = 0;
        }
    }
    if (input.mouseButton == 2) {
        if (insideGrid(editor.pointerX, editor.pointerY)) {
            putKindUnderPointer(BRICK_EMPTY);
        }
        if (!input.ctrlHeld) {
            input.mouseButton = 0;
        }
    }
}

void onKey(int virtualKey) {
    // Only the low byte of the key code is compared.
    switch (virtualKey & 0xFF) {
    case VK_OEM_PLUS:
        storeBoard(board.boardIndex);
        showBoard(board.boardIndex + 1 > BOARD_COUNT - 1 ? BOARD_COUNT - 1 : board.boardIndex + 1);
        break;
    case VK_OEM_MINUS:
        storeBoard(board.boardIndex);
        showBoard(board.boardIndex - 1 < 0 ? 0 : board.boardIndex - 1);
        break;
    case VK_BACK:
        // The set itself changes only at the next store.
        std::memset(board.brickGrid, 0, sizeof(board.brickGrid));
        paintCurrentScreen();
        break;
    case 'L':
        // Reloading replaces the set, including any stored edits, and shows board 0.
        loadBoardSet("default.bds");
        showBoard(0);
        break;
    case 'S':
        storeBoard(board.boardIndex);
        if (!saveBoardSet("default.bds")) {
            std::fputs("pelloid: could not save default.bds\n", stderr);
        }
        break;
    default:
        break;
    }
}

// A partial leave keeps the banks, sounds and song loaded.
void leave(int full) {
    if (!full) {
        return;
    }
    fadeWholePalette(FADE_OUT);
    clearSurface(display.frontSurface, 0);
    freeAllSpriteBanks();
    freeAllSounds();
    stopSong();
}

} // namespace boardEditor
