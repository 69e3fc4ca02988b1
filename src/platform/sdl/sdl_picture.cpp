// The picture the window shows: the backend's own copy of the 8-bit front surface and its
// palette, divided into 16x16 tiles. At each presentation only the tiles whose pixels changed,
// or that hold a colour whose palette entry changed, are marked to be converted and sent again.
#include "platform/sdl/sdl_display_parts.h"

#include <algorithm>
#include <cstring>

namespace sdl_display {

// What the window shows: the 8-bit picture with its palette, and per tile the set of colours
// its pixels use.
Shown shownPicture;
// The changed tiles converted to 32 bits: for the texture (GPU) or for scaling (CPU).

} // namespace sdl_display

namespace {

using namespace sdl_display;

std::uint64_t tileColours[TILES_Y][TILES_X][4];
bool tileDirty[TILES_Y][TILES_X];
bool tileTaken[TILES_Y][TILES_X];
// Whether any tile is dirty or taken: a still screen presents the same pixels every frame, and
// its presentation then ends at these two flags instead of walking every tile twice.
bool anyTileDirty = true;
bool anyTileTaken = false;

} // namespace

namespace sdl_display {

void markAllTiles() {
    std::memset(tileDirty, 1, sizeof(tileDirty));
    anyTileDirty = true;
}

std::uint8_t* pictureRow(int y) {
    return static_cast<std::uint8_t*>(shownPicture.picture->pixels) +
           static_cast<std::size_t>(y) * shownPicture.picture->pitch;
}

void noteTileColours(int tx, int ty) {
    std::uint64_t used[4] = {0, 0, 0, 0};
    for (int y = ty * TILE; y < (ty + 1) * TILE; ++y) {
        const std::uint8_t* row = pictureRow(y) + tx * TILE;
        for (int x = 0; x < TILE; ++x) {
            used[row[x] >> 6] |= std::uint64_t{1} << (row[x] & 63);
        }
    }
    std::memcpy(tileColours[ty][tx], used, sizeof(used));
}

// Copies the changed pixels of a rectangle of the front surface into the shown picture. Whole
// rows are compared first (most rows of a frame did not change), then tile by tile; the tiles
// whose pixels changed are noted for recounting their colours.
void takeRect(const std::uint8_t* pixels, int pitch, const RECT& r) {
    const int left = std::clamp(static_cast<int>(r.left), 0, WIDTH);
    const int right = std::clamp(static_cast<int>(r.right), 0, WIDTH);
    const int top = std::clamp(static_cast<int>(r.top), 0, HEIGHT);
    const int bottom = std::clamp(static_cast<int>(r.bottom), 0, HEIGHT);
    if (left >= right || top >= bottom) {
        return;
    }
    const int x0 = left / TILE * TILE;
    const int x1 = (right + TILE - 1) / TILE * TILE;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* from = pixels + static_cast<std::size_t>(y) * pitch;
        std::uint8_t* to = pictureRow(y);
        if (std::memcmp(from + x0, to + x0, static_cast<std::size_t>(x1 - x0)) == 0) {
            continue;
        }
        for (int x = x0; x < x1; x += TILE) {
            if (std::memcmp(from + x, to + x, TILE) != 0) {
                std::memcpy(to + x, from + x, TILE);
                tileTaken[y / TILE][x / TILE] = true;
                anyTileTaken = true;
            }
        }
    }
}

// Tiles whose pixels changed are shown again and their colours counted anew.
void recountTakenTiles() {
    if (!anyTileTaken) {
        return;
    }
    anyTileTaken = false;
    anyTileDirty = true;
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int tx = 0; tx < TILES_X; ++tx) {
            if (tileTaken[ty][tx]) {
                tileTaken[ty][tx] = false;
                tileDirty[ty][tx] = true;
                noteTileColours(tx, ty);
            }
        }
    }
}

// Takes the new palette; every tile using a colour that changed must be shown again.
void takePalette(const PALETTEENTRY* palette) {
    if (std::memcmp(palette, shownPicture.shownColours, sizeof(shownPicture.shownColours)) == 0) {
        return;
    }
    std::uint64_t changed[4] = {0, 0, 0, 0};
    bool any = false;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& p = palette[i];
        const PALETTEENTRY& s = shownPicture.shownColours[i];
        if (p.peRed != s.peRed || p.peGreen != s.peGreen || p.peBlue != s.peBlue) {
            changed[i >> 6] |= std::uint64_t{1} << (i & 63);
            any = true;
        }
        colours[i] = SDL_Color{p.peRed, p.peGreen, p.peBlue, 255};
    }
    if (!any) {
        return;
    }
    std::memcpy(shownPicture.shownColours, palette, sizeof(shownPicture.shownColours));
    SDL_SetPaletteColors(shownPicture.picture->format->palette, colours, 0, 256);
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int tx = 0; tx < TILES_X; ++tx) {
            const std::uint64_t* used = tileColours[ty][tx];
            if ((used[0] & changed[0]) | (used[1] & changed[1]) | (used[2] & changed[2]) |
                (used[3] & changed[3])) {
                tileDirty[ty][tx] = true;
                anyTileDirty = true;
            }
        }
    }
}

// The dirty tiles as rectangles of the picture, neighbours in a row joined; the tiles are
// clean afterwards.
void collectRuns() {
    shownPicture.runs.clear();
    if (!anyTileDirty) {
        return;
    }
    anyTileDirty = false;
    for (int ty = 0; ty < TILES_Y; ++ty) {
        int tx = 0;
        while (tx < TILES_X) {
            if (!tileDirty[ty][tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            while (tx < TILES_X && tileDirty[ty][tx]) {
                tileDirty[ty][tx] = false;
                ++tx;
            }
            shownPicture.runs.push_back(
                SDL_Rect{first * TILE, ty * TILE, (tx - first) * TILE, TILE});
        }
    }
}

void convertRun(const SDL_Rect& run) {
    SDL_Rect from = run;
    SDL_Rect to = run;
    SDL_LowerBlit(shownPicture.picture, &from, shownPicture.converted, &to);
}

} // namespace sdl_display
