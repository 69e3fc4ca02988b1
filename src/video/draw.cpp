// Immediate drawing into the draw target. Sprites and glyphs are single blits, so one that does
// not lie wholly on the target is refused by the blit and not drawn at all; only lines touch
// surface memory directly.
#include "video/draw.h"

#include "video/sprites.h"

#include <cstdint>

// Null until setDrawTarget is called; the sprite and glyph functions draw nothing while it is
// null, though drawGlyph still reports the glyph's width.
IDirectDrawSurface* drawTarget = nullptr;

namespace {

// Null for an out-of-range bank or index and for an empty slot, so callers must check the result
// before using it.
Sprite* spriteOf(int bank, int index) {
    if (bank < 0 || bank >= SPRITE_BANK_COUNT || index < 0 || index >= MAX_SPRITE_SLOTS) {
        return nullptr;
    }
    return spriteBanks[bank].sprites[index];
}

// Draws from the current bank, not the font bank, and silently does nothing when the target, the
// slot or the sprite's surface is missing.
void blitSprite(int index, int x, int y, DWORD flags) {
    const Sprite* sprite = spriteOf(currentBank, index);
    if (drawTarget == nullptr || sprite == nullptr || sprite->surface == nullptr) {
        return;
    }
    RECT source = sprite->sourceRect;
    drawTarget->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), sprite->surface, &source,
                        flags);
}

// Width of the font's first sprite, halved: the advance of a character the font lacks.
int missingGlyphAdvance() {
    const Sprite* first = spriteOf(fontBank, 1);
    return first != nullptr ? first->width / 2 : 0;
}

// A width of 0 marks a character the font lacks. For example, a glyph 7 wide advances 8 with
// LETTER_SPACING 1, while a missing character with font sprite 1 being 10 wide advances 5.
int advanceOf(int glyphWidth) {
    return glyphWidth > 0 ? glyphWidth + LETTER_SPACING : missingGlyphAdvance();
}

int glyphWidth(signed char ch) {
    const int g = findGlyph(ch);
    // findGlyph returns a nonzero index only for a filled slot of this same bank, so the
    // dereference needs no null check.
    return g == 0 ? 0 : spriteOf(fontBank, g)->width;
}

} // namespace

void setDrawTarget(IDirectDrawSurface* surface) {
    drawTarget = surface;
}

void drawSprite(int index, int x, int y) {
    blitSprite(index, x, y, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void drawSpriteOpaque(int index, int x, int y) {
    blitSprite(index, x, y, DDBLTFAST_WAIT);
}

// Slot 0 is never searched, which lets 0 mean "not found". When two glyphs share a code, the lower
// slot wins. The scan stops at the bank's count or at MAX_SPRITE_SLOTS, whichever comes first.
int findGlyph(signed char ch) {
    if (fontBank < 0 || fontBank >= SPRITE_BANK_COUNT) {
        return 0;
    }
    const SpriteBank& font = spriteBanks[fontBank];
    for (int i = 1; i <= font.count && i < MAX_SPRITE_SLOTS; ++i) {
        const Sprite* glyph = font.sprites[i];
        if (glyph != nullptr && glyph->characterCode == ch) {
            return i;
        }
    }
    return 0;
}

// The glyph's bottom sits baselineOffset above the baseline. For example, with height 12, offset 2
// and baseline 100, the destination rows run from 86 up to 98 (exclusive). The width is returned
// even when nothing was drawn, so measuring stays in step with drawing.
int drawGlyph(signed char ch, int x, int baselineY) {
    const int g = findGlyph(ch);
    if (g == 0) {
        return 0;
    }
    const Sprite* glyph = spriteOf(fontBank, g);
    if (drawTarget != nullptr && glyph->surface != nullptr) {
        RECT source = glyph->sourceRect;
        RECT dest{x, baselineY - glyph->height - glyph->baselineOffset, x + glyph->width,
                  baselineY - glyph->baselineOffset};
        drawTarget->Blt(&dest, glyph->surface, &source, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
    return glyph->width;
}

// The advance is added before each glyph, so the first glyph lands exactly at x. For example, with
// widths 5 and 6, the second glyph starts at x+6.
void drawText(int x, int baselineY, int length, const char* text) {
    int advance = 0;
    for (int i = 0; i < length; ++i) {
        x += advance;
        advance = advanceOf(drawGlyph(static_cast<signed char>(text[i]), x, baselineY));
    }
}

// textWidth also counts the advance after the last character. For "ab" with widths 5 and 6 it
// gives 13, so the text starts at centreX-6 because integer division truncates.
void drawTextCentred(int centreX, int baselineY, int length, const char* text) {
    drawText(centreX - textWidth(length, text) / 2, baselineY, length, text);
}

void drawText(int x, int baselineY, std::string_view text) {
    drawText(x, baselineY, static_cast<int>(text.size()), text.data());
}

void drawTextCentred(int centreX, int baselineY, std::string_view text) {
    drawTextCentred(centreX, baselineY, static_cast<int>(text.size()), text.data());
}

int textWidth(std::string_view text) {
    return textWidth(static_cast<int>(text.size()), text.data());
}

// Uses the same advance rule as drawText, but includes the final character's advance, which
// drawText never applies.
int textWidth(int length, const char* text) {
    int width = 0;
    for (int i = 0; i < length; ++i) {
        width += advanceOf(glyphWidth(static_cast<signed char>(text[i])));
    }
    return width;
}

// The line steps along its longer axis; the shallow branch takes its cross steps once the error
// passes dx, the steep one as soon as it passes 0. Pixels falling outside the surface are
// skipped, so a line reaching past an edge draws only its visible part.
void drawLine(IDirectDrawSurface* surface, int x1, int y1, int x2, int y2, int colour) {
    if (surface == nullptr) {
        return;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // Locks the whole surface for direct byte writes; if the description or the lock fails, no
    // pixel is drawn.
    if (surface->GetSurfaceDesc(&desc) != DD_OK ||
        surface->Lock(nullptr, &desc, 0, nullptr) != DD_OK) {
        return;
    }
    auto* memory = static_cast<std::uint8_t*>(desc.lpSurface);
    // 64-bit values keep y*pitch and the endpoint differences from overflowing int.
    const std::int64_t width = desc.dwWidth;
    const std::int64_t height = desc.dwHeight;
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            memory[y * desc.lPitch + x] = static_cast<std::uint8_t>(colour);
        }
    };
    std::int64_t x = x1;
    std::int64_t y = y1;
    std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
    std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    std::int64_t err = 0;
    if (dx > dy) {
        // Runs dx+1 times along the long axis, plotting one pixel per step.
        for (std::int64_t i = 0; i <= dx; ++i) {
            plot(x, y);
            err += dy;
            if (err > dx) {
                err -= dx;
                y += sy;
            }
            x += sx;
        }
    } else {
        for (std::int64_t i = 0; i <= dy; ++i) {
            plot(x, y);
            err += dx;
            if (err > 0) {
                err -= dy;
                x += sx;
            }
            y += sy;
        }
    }
    surface->Unlock(nullptr);
}

// Fills through the blitter and ignores the draw target; the colour is the raw fill value written
// into each pixel.
void fillRect(IDirectDrawSurface* surface, int left, int top, int right, int bottom, int colour) {
    if (surface == nullptr) {
        return;
    }
    RECT rect{left, top, right, bottom};
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = static_cast<DWORD>(colour);
    surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}
