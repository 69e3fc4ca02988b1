// Immediate drawing: sprites of the current bank, bitmap-font text, lines and filled
// rectangles, into the draw target.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <string_view>

constexpr int LETTER_SPACING = 1;

extern IDirectDrawSurface* drawTarget;

void setDrawTarget(IDirectDrawSurface* surface);
void drawSprite(int index, int x, int y);
void drawSpriteOpaque(int index, int x, int y);
int findGlyph(signed char ch);
int drawGlyph(signed char ch, int x, int baselineY);
// The first `length` characters of `text`, left x or centre x and baseline y.
void drawText(int x, int baselineY, int length, const char* text);
void drawTextCentred(int centreX, int baselineY, int length, const char* text);
int textWidth(int length, const char* text);
// A whole string, its length its own.
void drawText(int x, int baselineY, std::string_view text);
void drawTextCentred(int centreX, int baselineY, std::string_view text);
int textWidth(std::string_view text);
void drawLine(IDirectDrawSurface* surface, int x1, int y1, int x2, int y2, int colour);
void fillRect(IDirectDrawSurface* surface, int left, int top, int right, int bottom, int colour);
