// The 256-colour palette: the copy last given to the palette object, the target a fade-in
// moves toward, fades and colour cycling.
#pragma once

#include "platform/ddraw/ddraw.h"

constexpr int FADE_OUT = 0;
constexpr int FADE_IN = 1;

extern PALETTEENTRY currentPalette[256];
extern PALETTEENTRY targetPalette[256];

void createPalette();
void loadPcxPalette(const char* fileName);
void loadPcxTargetPalette(const char* fileName);
void fadePalette(int delayFrames, int step, int first, int last, int direction);
// The screens' usual fade: the whole palette, 6 levels every frame period.
void fadeWholePalette(int direction);
void cyclePaletteUp(int first, int last, int wrap);
void cyclePaletteDown(int first, int last, int wrap);
void cycleColourList(int index, int count, int* values);
void setPaletteEntry(int index, int red, int green, int blue);
