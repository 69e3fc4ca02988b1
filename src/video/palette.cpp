// Palettes and fades. (Only the palette object's creation so far.)
#include "video/palette.h"

#include "video/display.h"

#include <cstring>

PALETTEENTRY currentPalette[256];
PALETTEENTRY targetPalette[256];

void createPalette() {
    std::memset(currentPalette, 0, sizeof(currentPalette));
    std::memset(targetPalette, 0, sizeof(targetPalette));
    if (display.directDraw == nullptr) {
        return;
    }
    if (display.directDraw->CreatePalette(DDPCAPS_8BIT, currentPalette, &display.palette,
                                          nullptr) != DD_OK) {
        return;
    }
    display.frontSurface->SetPalette(display.palette);
}

void loadPcxPalette(const char*) {}
void loadPcxTargetPalette(const char*) {}
void fadePalette(int, int, int, int, int) {}
void cyclePaletteUp(int, int, int) {}
void cyclePaletteDown(int, int, int) {}
void cycleColourList(int, int, int*) {}
void setPaletteEntry(int, int, int, int) {}
