// 256-colour run-length-encoded PCX pictures, decoded straight into a surface.
#pragma once

#include "platform/ddraw/ddraw.h"

constexpr int PCX_PALETTE_NONE = 0;
constexpr int PCX_PALETTE_APPLY = 1;
constexpr int PCX_PALETTE_TARGET = 2;

void loadPcx(IDirectDrawSurface* surface, const char* fileName, int paletteMode, int x, int y);
