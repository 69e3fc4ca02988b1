#include "video/draw.h"

IDirectDrawSurface* drawTarget = nullptr;

void setDrawTarget(IDirectDrawSurface* surface) {
    drawTarget = surface;
}
void drawSprite(int, int, int) {}
void drawSpriteOpaque(int, int, int) {}
int findGlyph(signed char) {
    return 0;
}
int drawGlyph(signed char, int, int) {
    return 0;
}
void drawText(int, int, int, const char*) {}
void drawTextCentred(int, int, int, const char*) {}
int textWidth(int, const char*) {
    return 0;
}
void drawLine(IDirectDrawSurface*, int, int, int, int, int) {}
void fillRect(IDirectDrawSurface*, int, int, int, int, int) {}
