// The CPU path, where rendering would fall back to the processor: the window surface. Changed
// tiles are converted by SDL's blit, scaled to the picture's rectangle in the window as the
// player's scaling asks (sdl_scale.h: with nearest pixels, a whole factor where the rectangle
// is a whole multiple, otherwise each pixel one wider or not, spread evenly; or filtered,
// sdl_smooth.h), and only those rectangles of the window are updated. Where the window system has
// no image of its own for a window surface (Wayland, the console), SDL would back it with a
// window-sized texture drawn whole at every update by the renderer (a software GL here); there
// the picture is scaled the same way into an image of our own, whose changed rectangles go to
// the compositor in shared memory on Wayland (sdl_wayland.h), or to a window-sized texture the
// renderer copies to the window unscaled on the console (the software rasteriser's cheapest draw).
#include "platform/controls/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_parts.h"
#include "platform/sdl/sdl_smooth.h"
#include "platform/sdl/sdl_wayland.h"

#include <algorithm>
#include <cstring>

namespace sdl_display {

// CPU path. The picture is laid out in the window's real size, which is not always the
// surface's: without a window manager a full-screen X11 window keeps the size it was created
// with while SDL sizes its surface for the whole screen.
CpuPath cpuPath;

} // namespace sdl_display

namespace {

using namespace sdl_display;

int surfaceW = 0;
int surfaceH = 0;
std::vector<int> sourceColumns; // the picture column each column of the rectangle shows
std::vector<SDL_Rect> windowRects;
// Smooth scaling's filter, for the rectangle laid out.
SmoothAxis smoothColumns;
SmoothAxis smoothRows;
// Where the window image goes: SDL's window surface (X11's shared-memory image, SDL's offscreen
// and dummy drivers), or an image of our own (windowSurface) handed to the Wayland compositor
// or shown through a texture of the window's size (the console).
enum class Sink { WindowSurface, Wayland, Texture };
Sink sink = Sink::WindowSurface;
SDL_Renderer* imageRenderer = nullptr;
SDL_Texture* windowTexture = nullptr;

// The window's size as the window system has it; SDL's own idea of it where nothing better is
// known.
void realWindowSize(int& w, int& h) {
    SDL_GetWindowSizeInPixels(sdlWindow, &w, &h);
    sdlX11WindowSize(sdlWindow, w, h);
}

// Our own window-sized image (and the texture that shows it on the console), made anew when the
// window's size changed; null when none can be had.
SDL_Surface* ownWindowImage() {
    int w = 0;
    int h = 0;
    if (sink == Sink::Wayland) {
        SDL_GetWindowSize(sdlWindow, &w, &h);
    } else if (SDL_GetRendererOutputSize(imageRenderer, &w, &h) != 0) {
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        return nullptr;
    }
    if (cpuPath.windowSurface != nullptr && cpuPath.windowSurface->w == w &&
        cpuPath.windowSurface->h == h) {
        return cpuPath.windowSurface;
    }
    SDL_FreeSurface(cpuPath.windowSurface);
    cpuPath.windowSurface = nullptr;
    if (sink == Sink::Texture) {
        if (windowTexture != nullptr) {
            SDL_DestroyTexture(windowTexture);
        }
        windowTexture = SDL_CreateTexture(imageRenderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, w, h);
        if (windowTexture == nullptr) {
            return nullptr;
        }
        SDL_SetTextureScaleMode(windowTexture, SDL_ScaleModeNearest);
    }
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// The window surface and the picture's place in it; a new surface or a change of the window's
// size clears it and everything is drawn again.
bool layOutWindowSurface() {
    SDL_Surface* ws =
        sink == Sink::WindowSurface ? SDL_GetWindowSurface(sdlWindow) : ownWindowImage();
    if (ws == nullptr) {
        return false;
    }
    if (ws == cpuPath.windowSurface && ws->w == surfaceW && ws->h == surfaceH &&
        !shownPicture.redrawAll) {
        return true;
    }
    cpuPath.windowSurface = ws;
    surfaceW = ws->w;
    surfaceH = ws->h;
    int w = ws->w;
    int h = ws->h;
    if (sink == Sink::WindowSurface) {
        realWindowSize(w, h);
    }
    cpuPath.layout =
        layOutPicture(std::min(w, ws->w), std::min(h, ws->h), settingsInForce().scaling);
    if (cpuPath.layout.scaling == Scaling::Smooth) {
        smoothColumns = smoothAxis(WIDTH, cpuPath.layout.w);
        smoothRows = smoothAxis(HEIGHT, cpuPath.layout.h);
    }
    sourceColumns.assign(static_cast<std::size_t>(cpuPath.layout.w), 0);
    for (int x = 0; x < WIDTH; ++x) {
        for (int c = cpuPath.layout.columnStart[static_cast<std::size_t>(x)];
             c < cpuPath.layout.columnStart[static_cast<std::size_t>(x + 1)]; ++c) {
            sourceColumns[static_cast<std::size_t>(c)] = x;
        }
    }
    cpuPath.laidOut = true;
    if (shownPicture.converted == nullptr ||
        shownPicture.converted->format->format != ws->format->format) {
        SDL_FreeSurface(shownPicture.converted);
        shownPicture.converted = SDL_CreateRGBSurfaceWithFormat(
            0, WIDTH, HEIGHT, ws->format->BitsPerPixel, ws->format->format);
    }
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    markAllTiles();
    shownPicture.redrawAll = true;
    return shownPicture.converted != nullptr;
}

// Nearest-neighbour scaling of one converted run by the whole factor S, 32-bit pixels: each
// pixel repeated S times along the first row, that row copied S - 1 times below.
template <int S> void scaleRunBy(const SDL_Rect& run) {
    const auto* converted8 = static_cast<const std::uint8_t*>(shownPicture.converted->pixels);
    auto* window8 = static_cast<std::uint8_t*>(cpuPath.windowSurface->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(run.w) * S * 4;
    for (int y = run.y; y < run.y + run.h; ++y) {
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(converted8 + static_cast<std::size_t>(y) *
                                                                    shownPicture.converted->pitch) +
            run.x;
        std::uint8_t* firstRow =
            window8 +
            static_cast<std::size_t>(cpuPath.layout.y + y * S) * cpuPath.windowSurface->pitch +
            static_cast<std::size_t>(cpuPath.layout.x + run.x * S) * 4;
        auto* to = reinterpret_cast<std::uint32_t*>(firstRow);
        for (int x = 0; x < run.w; ++x) {
            const std::uint32_t v = from[x];
            for (int k = 0; k < S; ++k) {
                to[k] = v;
            }
            to += S;
        }
        for (int k = 1; k < S; ++k) {
            std::memcpy(firstRow + static_cast<std::size_t>(k) * cpuPath.windowSurface->pitch,
                        firstRow, rowBytes);
        }
    }
}

// Any other size: picture column x fills window columns columnStart[x] to columnStart[x + 1]
// of the rectangle, picture row y the rows rowStart[y] to rowStart[y + 1]; the first window row
// of a picture row is written column by column from the picture column each one shows, the
// others are copies of it.
void scaleRunSpread(const SDL_Rect& run) {
    const int* columns = cpuPath.layout.columnStart.data();
    const int* rows = cpuPath.layout.rowStart.data();
    const int left = columns[run.x];
    const int right = columns[run.x + run.w];
    if (right <= left) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * 4;
    for (int y = run.y; y < run.y + run.h; ++y) {
        const int top = rows[y];
        const int bottom = rows[y + 1];
        if (bottom <= top) {
            continue;
        }
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(shownPicture.converted->pixels) +
            static_cast<std::size_t>(y) * shownPicture.converted->pitch);
        auto* firstRow =
            static_cast<std::uint8_t*>(cpuPath.windowSurface->pixels) +
            static_cast<std::size_t>(cpuPath.layout.y + top) * cpuPath.windowSurface->pitch +
            static_cast<std::size_t>(cpuPath.layout.x) * 4;
        auto* to = reinterpret_cast<std::uint32_t*>(firstRow);
        const int* shows = sourceColumns.data();
        for (int c = left; c < right; ++c) {
            to[c] = from[shows[c]];
        }
        for (int r = top + 1; r < bottom; ++r) {
            std::memcpy(firstRow +
                            static_cast<std::size_t>(r - top) * cpuPath.windowSurface->pitch +
                            static_cast<std::size_t>(left) * 4,
                        firstRow + static_cast<std::size_t>(left) * 4, rowBytes);
        }
    }
}

void scaleRun(const SDL_Rect& run) {
    switch (cpuPath.layout.scale) {
    case 1:
        scaleRunBy<1>(run);
        break;
    case 2:
        scaleRunBy<2>(run);
        break;
    case 3:
        scaleRunBy<3>(run);
        break;
    case 4:
        scaleRunBy<4>(run);
        break;
    default:
        scaleRunSpread(run);
        break;
    }
}

// Smooth scaling: the window pixels that read a run of the picture (one picture pixel around it
// as well: sdl_smooth.h) filtered again, or the whole rectangle when everything is drawn. The
// window rectangle they fill.
SDL_Rect filterRun(const SDL_Rect& run, bool whole) {
    const SmoothSpan across =
        whole ? SmoothSpan{0, cpuPath.layout.w} : smoothReach(smoothColumns, run.x, run.x + run.w);
    const SmoothSpan down =
        whole ? SmoothSpan{0, cpuPath.layout.h} : smoothReach(smoothRows, run.y, run.y + run.h);
    auto* rectangle = static_cast<std::uint8_t*>(cpuPath.windowSurface->pixels) +
                      static_cast<std::size_t>(cpuPath.layout.y) * cpuPath.windowSurface->pitch +
                      static_cast<std::size_t>(cpuPath.layout.x) * 4;
    smoothScale(static_cast<const std::uint8_t*>(shownPicture.converted->pixels),
                shownPicture.converted->pitch, rectangle, cpuPath.windowSurface->pitch,
                smoothColumns, smoothRows, across, down);
    return SDL_Rect{cpuPath.layout.x + across.first, cpuPath.layout.y + down.first,
                    across.end - across.first, down.end - down.first};
}

// The window rectangle a run of the picture fills.
SDL_Rect windowRectOf(const SDL_Rect& run) {
    const int left = cpuPath.layout.columnStart[static_cast<std::size_t>(run.x)];
    const int top = cpuPath.layout.rowStart[static_cast<std::size_t>(run.y)];
    return SDL_Rect{cpuPath.layout.x + left, cpuPath.layout.y + top,
                    cpuPath.layout.columnStart[static_cast<std::size_t>(run.x + run.w)] - left,
                    cpuPath.layout.rowStart[static_cast<std::size_t>(run.y + run.h)] - top};
}

// The changed rectangles of our window image go to the texture, which is then shown whole and
// unscaled (a window's buffers keep nothing from one presentation to the next).
void sendThroughTexture() {
    if (shownPicture.redrawAll) {
        windowRects.assign(1, SDL_Rect{0, 0, cpuPath.windowSurface->w, cpuPath.windowSurface->h});
    }
    for (const SDL_Rect& r : windowRects) {
        const auto* at = static_cast<const std::uint8_t*>(cpuPath.windowSurface->pixels) +
                         static_cast<std::size_t>(r.y) * cpuPath.windowSurface->pitch +
                         static_cast<std::size_t>(r.x) * 4;
        SDL_UpdateTexture(windowTexture, &r, at, cpuPath.windowSurface->pitch);
    }
    SDL_RenderCopy(imageRenderer, windowTexture, nullptr, nullptr);
    SDL_RenderPresent(imageRenderer);
}

void sendToWayland() {
    if (waylandImageSend(cpuPath.windowSurface)) {
        noteFrameSent();
    }
}

// Changes noted for Wayland go at the game's next wait, unless they have already waited a whole
// refresh period (a loop that does not wait, a frame that overran its time).
void sendOverdueToWayland() {
    if (sink == Sink::Wayland && waylandImageWaitingUs() >= sdlRefreshPeriodUs()) {
        sendToWayland();
    }
}

} // namespace

bool sdl_display::openOwnWindowImage() {
    if (waylandImageOpen(sdlWindow)) {
        sink = Sink::Wayland;
        return true;
    }
    // No vsync: without a GPU the game paces itself by its clock and the display's rate.
    imageRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
    sink = imageRenderer != nullptr ? Sink::Texture : Sink::WindowSurface;
    return imageRenderer != nullptr;
}

void sdl_display::closeOwnWindowImage() {
    if (windowTexture != nullptr) {
        SDL_DestroyTexture(windowTexture);
        windowTexture = nullptr;
    }
    if (sink != Sink::WindowSurface) {
        SDL_FreeSurface(cpuPath.windowSurface);
        cpuPath.windowSurface = nullptr;
    }
    waylandImageClose();
    if (imageRenderer != nullptr) {
        SDL_DestroyRenderer(imageRenderer);
        imageRenderer = nullptr;
    }
    sink = Sink::WindowSurface;
}

void sdl_display::sendWaitingOnCpu() {
    if (sink == Sink::Wayland && waylandImageWaitingUs() > 0) {
        sendToWayland();
    }
}

void sdl_display::showOnCpu() {
    if (!layOutWindowSurface()) {
        return;
    }
    if (shownPicture.redrawAll) {
        markAllTiles();
        collectRuns();
    }
    if (shownPicture.runs.empty()) {
        sendOverdueToWayland();
        return;
    }
    for (const SDL_Rect& run : shownPicture.runs) {
        convertRun(run);
    }
    const bool mustLock = SDL_MUSTLOCK(cpuPath.windowSurface);
    if (mustLock) {
        SDL_LockSurface(cpuPath.windowSurface);
    }
    windowRects.clear();
    if (cpuPath.windowSurface->format->BytesPerPixel == 4 &&
        cpuPath.layout.scaling == Scaling::Smooth) {
        if (shownPicture.redrawAll) {
            windowRects.push_back(filterRun(shownPicture.runs.front(), true));
        } else {
            for (const SDL_Rect& run : shownPicture.runs) {
                windowRects.push_back(filterRun(run, false));
            }
        }
    } else if (cpuPath.windowSurface->format->BytesPerPixel == 4) {
        for (const SDL_Rect& run : shownPicture.runs) {
            scaleRun(run);
            windowRects.push_back(windowRectOf(run));
        }
    } else {
        // A window surface of another depth (rare today) is scaled by SDL, with nearest pixels
        // whatever the scaling.
        SDL_Rect to{cpuPath.layout.x, cpuPath.layout.y, cpuPath.layout.w, cpuPath.layout.h};
        SDL_BlitScaled(shownPicture.converted, nullptr, cpuPath.windowSurface, &to);
        windowRects.push_back(to);
    }
    if (mustLock) {
        SDL_UnlockSurface(cpuPath.windowSurface);
    }
    if (sink == Sink::Wayland) {
        waylandImageNote(cpuPath.windowSurface, windowRects.data(),
                         static_cast<int>(windowRects.size()), shownPicture.redrawAll);
        sendOverdueToWayland();
        return;
    }
    if (sink == Sink::Texture) {
        sendThroughTexture();
    } else if (shownPicture.redrawAll) {
        SDL_UpdateWindowSurface(sdlWindow);
    } else {
        SDL_UpdateWindowSurfaceRects(sdlWindow, windowRects.data(),
                                     static_cast<int>(windowRects.size()));
    }
    noteFrameSent();
}
