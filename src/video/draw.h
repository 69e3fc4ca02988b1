// Immediate drawing: sprites of the current bank, bitmap-font text, lines and filled
// rectangles, into the draw target.
#pragma once

#include "platform/ddraw/ddraw.h"

constexpr int LETTER_SPACING = 1;

extern IDirectDrawSurface* drawTarget;

void setDrawTarget(IDirectDrawSurface* surface);
void drawSprite(int index, int x, int y);
void drawSpriteOpaque(int index, int x, int y);
int findGlyph(signed char ch);
int drawGlyph(signed char ch, int x, int baselineY);
void drawText(int x, int baselineY, int length, const char* text);
void drawTextCentred(int centreX, int baselineY, int length, const char* text);
int textWidth(int length, const char* text);
void drawLine(IDirectDrawSurface* surface, int x1, int y1, int x2, int y2, int colour);
void fillRect(IDirectDrawSurface* surface, int left, int top, int right, int bottom, int colour);
