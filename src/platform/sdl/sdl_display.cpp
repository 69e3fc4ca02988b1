// Showing the front surface in the real window. The backend keeps its own copy of the 8-bit
// picture the window shows and its palette, divided into 16x16 tiles; at each presentation
// only the tiles whose pixels changed, or that hold a colour whose palette entry changed, are
// converted and sent again.
//
// Two paths, chosen when the display is opened:
// - GPU: SDL's INDEX8 blit converts the changed tiles into a streaming texture; the GPU scales
//   it to the window keeping 4:3, letterboxed and sharp (an integer nearest-neighbour prescale,
//   then linear filtering for the rest), and presents with vsync.
// - CPU, where rendering would fall back to the processor (no GPU, a software GL such as Mesa's
//   llvmpipe, remote desktops): the window surface. Changed tiles are converted by SDL's blit,
//   scaled with nearest pixels to the largest 4:3 rectangle of the window (a whole factor where
//   that rectangle is a whole multiple, otherwise each pixel one wider or not, spread evenly:
//   sdl_scale.h), and only those rectangles of the window are updated. Where the window system
//   has no image of its own for a window surface (Wayland, the console), SDL would back it with
//   a window-sized texture sent whole at every update; there the picture is scaled the same way
//   into an image of our own and only the changed rectangles of a window-sized texture are
//   sent, which the renderer then copies to the window unscaled (the software rasteriser's
//   cheapest draw).
#include "data/data_layout.h"
#include "platform/backend.h"
#include "platform/ddraw/ddraw.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_owners.h"
#include "platform/sdl/sdl_scale.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <glob.h>
#include <vector>

namespace {

constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
constexpr int TILE = 16;
constexpr int TILES_X = WIDTH / TILE;
constexpr int TILES_Y = HEIGHT / TILE;
// A vertical-blank wait this recent means the program paces itself by the display, so the GPU
// path presents with vsync; otherwise the program runs from its own clock and presents at once.
constexpr std::uint64_t VSYNC_USE_WINDOW_US = 250000;

enum class Path { None, Gpu, Cpu };
Path path = Path::None;
bool fullScreen = true;

// What the window shows: the 8-bit picture with its palette, and per tile the set of colours
// its pixels use.
SDL_Surface* picture = nullptr;
PALETTEENTRY shownColours[256];
std::uint64_t tileColours[TILES_Y][TILES_X][4];
bool tileDirty[TILES_Y][TILES_X];
bool tileTaken[TILES_Y][TILES_X];
// Whether any tile is dirty or taken: a still screen presents the same pixels every frame, and
// its presentation then ends at these two flags instead of walking every tile twice.
bool anyTileDirty = true;
bool anyTileTaken = false;
bool redrawAll = true;
std::vector<SDL_Rect> runs;

// The changed tiles converted to 32 bits: for the texture (GPU) or for scaling (CPU).
SDL_Surface* converted = nullptr;

// GPU path.
SDL_Renderer* renderer = nullptr;
SDL_Texture* source = nullptr;    // 640x480, nearest
SDL_Texture* prescaled = nullptr; // 640k x 480k, linear
int prescale = 0;
bool vsyncOn = true;
bool presentedSinceBlank = false;
std::uint64_t lastBlankUs = 0;
std::uint64_t lastBlankWaitUs = 0;
// Whether a vsync present really waits for the display. Some drivers and compositors return at
// once whatever was asked; frames paced by such presents would run flat out.
constexpr int QUICK_PRESENTS_TO_DISTRUST = 8;
bool vsyncHonoured = true;
int quickPresents = 0;
std::uint64_t lastPacedBlankUs = 0;

// CPU path. The picture is laid out in the window's real size, which is not always the
// surface's: without a window manager a full-screen X11 window keeps the size it was created
// with while SDL sizes its surface for the whole screen.
SDL_Surface* windowSurface = nullptr;
// Wayland and the console: the window image is ours (windowSurface), shown through a texture of
// the window's size.
bool imageThroughTexture = false;
SDL_Texture* windowTexture = nullptr;
int surfaceW = 0;
int surfaceH = 0;
PictureLayout layout;
std::vector<int> sourceColumns; // the picture column each column of the rectangle shows
bool laidOut = false;
std::vector<SDL_Rect> windowRects;

std::uint64_t monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// Sleeps until the moment on the monotonic clock; the kernel's timer wakes within a few tens of
// microseconds, so there is nothing to spin for.
void sleepUntilUs(std::uint64_t moment) {
    const timespec until{static_cast<time_t>(moment / 1000000u),
                         static_cast<long>(moment % 1000000u) * 1000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int refreshRate() {
    SDL_DisplayMode mode{};
    if (sdlWindow != nullptr && SDL_GetWindowDisplayMode(sdlWindow, &mode) == 0 &&
        mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

std::uint64_t refreshPeriodUs() {
    return 1000000u / static_cast<std::uint64_t>(refreshRate());
}

// ---- Choosing the path

bool namesSoftwareRasteriser(const char* glRenderer) {
    static const char* const software[] = {
        "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "lavapipe"};
    for (const char* name : software) {
        if (std::strstr(glRenderer, name) != nullptr) {
            return true;
        }
    }
    return false;
}

// A graphics processor the program could render with shows as a device node: a DRM device
// (/dev/dri, every Mesa hardware driver) or NVIDIA's own. Without one, GL could only be a
// software rasteriser, and asking it costs a tenth of a second and some 50 MB of resident
// memory (Mesa's llvmpipe maps LLVM), which stay for the whole run.
bool graphicsDevicePresent() {
    static const char* const patterns[] = {"/dev/dri/renderD*", "/dev/dri/card*",
                                           "/dev/nvidia[0-9]*"};
    for (const char* pattern : patterns) {
        glob_t found{};
        const bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        if (any) {
            return true;
        }
    }
    return false;
}

// SDL flags a GL renderer as accelerated even when Mesa draws with the processor, so the GL
// driver's own name decides. The probe runs on a hidden window of its own.
bool gpuRenderingAvailable() {
    if (!graphicsDevicePresent()) {
        return false;
    }
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (probe == nullptr) {
        return false;
    }
    bool gpu = false;
    SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED);
    if (r != nullptr) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r, &info);
        gpu =
            (info.flags & SDL_RENDERER_ACCELERATED) != 0 && std::strcmp(info.name, "software") != 0;
        if (gpu && std::strncmp(info.name, "opengl", 6) == 0) {
            using GetString = const unsigned char* (*)(unsigned int);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            constexpr unsigned int GL_RENDERER = 0x1F01;
            const unsigned char* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
            gpu = name != nullptr && !namesSoftwareRasteriser(reinterpret_cast<const char*>(name));
        }
        SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(probe);
    return gpu;
}

// X11 (a shared-memory image) and SDL's own offscreen and dummy drivers give a window surface
// of their own. Wayland and the console's KMS give none: there the surface is a texture SDL
// draws through a renderer, and refusing that texture would leave the window without any
// picture (a Wayland window is not even mapped until a first buffer arrives).
bool windowSystemHasFramebuffer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    for (const char* name : {"x11", "offscreen", "dummy"}) {
        if (std::strcmp(driver, name) == 0) {
            return true;
        }
    }
    return false;
}

Path choosePath() {
    // For trying both paths on one machine.
    if (const char* forced = std::getenv("PELLOID_PRESENTATION")) {
        if (std::strcmp(forced, "cpu") == 0) {
            return Path::Cpu;
        }
        if (std::strcmp(forced, "gpu") == 0) {
            return Path::Gpu;
        }
    }
    return gpuRenderingAvailable() ? Path::Gpu : Path::Cpu;
}

// All or nothing: a path that does not open leaves nothing of itself behind.
bool openGpuPath() {
    SdlRendererOwner newRenderer{SDL_CreateRenderer(
        sdlWindow, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)};
    if (newRenderer == nullptr) {
        return false;
    }
    SdlTextureOwner newSource{SDL_CreateTexture(newRenderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)};
    SdlSurfaceOwner newConverted{
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (newSource == nullptr || newConverted == nullptr) {
        return false;
    }
    renderer = newRenderer.release();
    source = newSource.release();
    converted = newConverted.release();
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    vsyncOn = true;
    return true;
}

void closeGpuPath() {
    if (prescaled != nullptr) {
        SDL_DestroyTexture(prescaled);
        prescaled = nullptr;
    }
    if (source != nullptr) {
        SDL_DestroyTexture(source);
        source = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    prescale = 0;
}

// ---- The shown picture and its tiles

void markAllTiles() {
    std::memset(tileDirty, 1, sizeof(tileDirty));
    anyTileDirty = true;
}

std::uint8_t* pictureRow(int y) {
    return static_cast<std::uint8_t*>(picture->pixels) +
           static_cast<std::size_t>(y) * picture->pitch;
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
    if (std::memcmp(palette, shownColours, sizeof(shownColours)) == 0) {
        return;
    }
    std::uint64_t changed[4] = {0, 0, 0, 0};
    bool any = false;
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& p = palette[i];
        const PALETTEENTRY& s = shownColours[i];
        if (p.peRed != s.peRed || p.peGreen != s.peGreen || p.peBlue != s.peBlue) {
            changed[i >> 6] |= std::uint64_t{1} << (i & 63);
            any = true;
        }
        colours[i] = SDL_Color{p.peRed, p.peGreen, p.peBlue, 255};
    }
    if (!any) {
        return;
    }
    std::memcpy(shownColours, palette, sizeof(shownColours));
    SDL_SetPaletteColors(picture->format->palette, colours, 0, 256);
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
    runs.clear();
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
            runs.push_back(SDL_Rect{first * TILE, ty * TILE, (tx - first) * TILE, TILE});
        }
    }
}

void convertRun(const SDL_Rect& run) {
    SDL_Rect from = run;
    SDL_Rect to = run;
    SDL_LowerBlit(picture, &from, converted, &to);
}

// ---- GPU path

SDL_Rect fitted(int w, int h) {
    const PictureLayout fit = layOutPicture(w, h);
    return SDL_Rect{fit.x, fit.y, fit.w, fit.h};
}

void ensurePrescaled(int factor) {
    if (factor == prescale) {
        return;
    }
    if (prescaled != nullptr) {
        SDL_DestroyTexture(prescaled);
        prescaled = nullptr;
    }
    prescale = factor;
    if (factor > 1) {
        prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      WIDTH * factor, HEIGHT * factor);
        if (prescaled != nullptr) {
            SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
        }
    }
}

void setVsync(bool on) {
    if (on != vsyncOn && SDL_RenderSetVSync(renderer, on ? 1 : 0) == 0) {
        vsyncOn = on;
    }
}

void showOnGpu() {
    for (const SDL_Rect& run : runs) {
        convertRun(run);
        const auto* at = static_cast<const std::uint8_t*>(converted->pixels) +
                         static_cast<std::size_t>(run.y) * converted->pitch + run.x * 4;
        SDL_UpdateTexture(source, &run, at, converted->pitch);
    }
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const SDL_Rect dest = fitted(outW, outH);
    // A whole multiple of the picture needs nothing else. Any other size is reached from the
    // next whole multiple above it, made with nearest pixels, by linear filtering: edges stay
    // sharp, blended over at most one pixel, and no pixel grows wider than its neighbours.
    const bool whole = dest.w % WIDTH == 0 && dest.h % HEIGHT == 0;
    ensurePrescaled(whole ? 1 : std::max(1, (dest.w + WIDTH - 1) / WIDTH));
    SDL_SetTextureScaleMode(source, whole || prescaled != nullptr ? SDL_ScaleModeNearest
                                                                  : SDL_ScaleModeLinear);
    if (prescaled != nullptr) {
        SDL_SetRenderTarget(renderer, prescaled);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, prescaled != nullptr ? prescaled : source, nullptr, &dest);
    const std::uint64_t now = monotonicUs();
    setVsync(now - lastBlankWaitUs < VSYNC_USE_WINDOW_US);
    SDL_RenderPresent(renderer);
    if (vsyncOn) {
        presentedSinceBlank = true;
        lastBlankUs = monotonicUs();
    }
}

// ---- CPU path

// The window's size as the window system has it; SDL's own idea of it where nothing better is
// known.
void realWindowSize(int& w, int& h) {
    SDL_GetWindowSizeInPixels(sdlWindow, &w, &h);
    sdlX11WindowSize(sdlWindow, w, h);
}

// The window surface and the picture's place in it; a new surface or a change of the window's
// size clears it and everything is drawn again.
// The window-sized image and texture of imageThroughTexture, made anew when the window's size
// changed; null when none can be had.
SDL_Surface* ownWindowImage() {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return nullptr;
    }
    if (windowSurface != nullptr && windowSurface->w == w && windowSurface->h == h) {
        return windowSurface;
    }
    SDL_FreeSurface(windowSurface);
    windowSurface = nullptr;
    if (windowTexture != nullptr) {
        SDL_DestroyTexture(windowTexture);
    }
    windowTexture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (windowTexture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureScaleMode(windowTexture, SDL_ScaleModeNearest);
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

bool layOutWindowSurface() {
    SDL_Surface* ws = imageThroughTexture ? ownWindowImage() : SDL_GetWindowSurface(sdlWindow);
    if (ws == nullptr) {
        return false;
    }
    if (ws == windowSurface && ws->w == surfaceW && ws->h == surfaceH && !redrawAll) {
        return true;
    }
    windowSurface = ws;
    surfaceW = ws->w;
    surfaceH = ws->h;
    int w = ws->w;
    int h = ws->h;
    if (!imageThroughTexture) {
        realWindowSize(w, h);
    }
    layout = layOutPicture(std::min(w, ws->w), std::min(h, ws->h));
    sourceColumns.assign(static_cast<std::size_t>(layout.w), 0);
    for (int x = 0; x < WIDTH; ++x) {
        for (int c = layout.columnStart[static_cast<std::size_t>(x)];
             c < layout.columnStart[static_cast<std::size_t>(x + 1)]; ++c) {
            sourceColumns[static_cast<std::size_t>(c)] = x;
        }
    }
    laidOut = true;
    if (converted == nullptr || converted->format->format != ws->format->format) {
        SDL_FreeSurface(converted);
        converted = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, ws->format->BitsPerPixel,
                                                   ws->format->format);
    }
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    markAllTiles();
    redrawAll = true;
    return converted != nullptr;
}

// Nearest-neighbour scaling of one converted run by the whole factor S, 32-bit pixels: each
// pixel repeated S times along the first row, that row copied S - 1 times below.
template <int S> void scaleRunBy(const SDL_Rect& run) {
    const auto* converted8 = static_cast<const std::uint8_t*>(converted->pixels);
    auto* window8 = static_cast<std::uint8_t*>(windowSurface->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(run.w) * S * 4;
    for (int y = run.y; y < run.y + run.h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
                               converted8 + static_cast<std::size_t>(y) * converted->pitch) +
                           run.x;
        std::uint8_t* firstRow = window8 +
                                 static_cast<std::size_t>(layout.y + y * S) * windowSurface->pitch +
                                 static_cast<std::size_t>(layout.x + run.x * S) * 4;
        auto* to = reinterpret_cast<std::uint32_t*>(firstRow);
        for (int x = 0; x < run.w; ++x) {
            const std::uint32_t v = from[x];
            for (int k = 0; k < S; ++k) {
                to[k] = v;
            }
            to += S;
        }
        for (int k = 1; k < S; ++k) {
            std::memcpy(firstRow + static_cast<std::size_t>(k) * windowSurface->pitch, firstRow,
                        rowBytes);
        }
    }
}

// Any other size: picture column x fills window columns columnStart[x] to columnStart[x + 1]
// of the rectangle, picture row y the rows rowStart[y] to rowStart[y + 1]; the first window row
// of a picture row is written column by column from the picture column each one shows, the
// others are copies of it.
void scaleRunSpread(const SDL_Rect& run) {
    const int* columns = layout.columnStart.data();
    const int* rows = layout.rowStart.data();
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
            static_cast<const std::uint8_t*>(converted->pixels) +
            static_cast<std::size_t>(y) * converted->pitch);
        auto* firstRow = static_cast<std::uint8_t*>(windowSurface->pixels) +
                         static_cast<std::size_t>(layout.y + top) * windowSurface->pitch +
                         static_cast<std::size_t>(layout.x) * 4;
        auto* to = reinterpret_cast<std::uint32_t*>(firstRow);
        const int* shows = sourceColumns.data();
        for (int c = left; c < right; ++c) {
            to[c] = from[shows[c]];
        }
        for (int r = top + 1; r < bottom; ++r) {
            std::memcpy(firstRow + static_cast<std::size_t>(r - top) * windowSurface->pitch +
                            static_cast<std::size_t>(left) * 4,
                        firstRow + static_cast<std::size_t>(left) * 4, rowBytes);
        }
    }
}

void scaleRun(const SDL_Rect& run) {
    switch (layout.scale) {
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

// The window rectangle a run of the picture fills.
SDL_Rect windowRectOf(const SDL_Rect& run) {
    const int left = layout.columnStart[static_cast<std::size_t>(run.x)];
    const int top = layout.rowStart[static_cast<std::size_t>(run.y)];
    return SDL_Rect{layout.x + left, layout.y + top,
                    layout.columnStart[static_cast<std::size_t>(run.x + run.w)] - left,
                    layout.rowStart[static_cast<std::size_t>(run.y + run.h)] - top};
}

// The changed rectangles of our window image go to the texture, which is then shown whole and
// unscaled (a window's buffers keep nothing from one presentation to the next).
void sendThroughTexture() {
    if (redrawAll) {
        windowRects.assign(1, SDL_Rect{0, 0, windowSurface->w, windowSurface->h});
    }
    for (const SDL_Rect& r : windowRects) {
        const auto* at = static_cast<const std::uint8_t*>(windowSurface->pixels) +
                         static_cast<std::size_t>(r.y) * windowSurface->pitch +
                         static_cast<std::size_t>(r.x) * 4;
        SDL_UpdateTexture(windowTexture, &r, at, windowSurface->pitch);
    }
    SDL_RenderCopy(renderer, windowTexture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void showOnCpu() {
    if (!layOutWindowSurface()) {
        return;
    }
    if (redrawAll) {
        markAllTiles();
        collectRuns();
    }
    if (runs.empty()) {
        return;
    }
    for (const SDL_Rect& run : runs) {
        convertRun(run);
    }
    const bool mustLock = SDL_MUSTLOCK(windowSurface);
    if (mustLock) {
        SDL_LockSurface(windowSurface);
    }
    windowRects.clear();
    if (windowSurface->format->BytesPerPixel == 4) {
        for (const SDL_Rect& run : runs) {
            scaleRun(run);
            windowRects.push_back(windowRectOf(run));
        }
    } else {
        SDL_Rect to{layout.x, layout.y, layout.w, layout.h};
        SDL_BlitScaled(converted, nullptr, windowSurface, &to);
        windowRects.push_back(to);
    }
    if (mustLock) {
        SDL_UnlockSurface(windowSurface);
    }
    if (imageThroughTexture) {
        sendThroughTexture();
    } else if (redrawAll) {
        SDL_UpdateWindowSurface(sdlWindow);
    } else {
        SDL_UpdateWindowSurfaceRects(sdlWindow, windowRects.data(),
                                     static_cast<int>(windowRects.size()));
    }
}

// PELLOID_TRACE_START=1 prints, on stderr, the monotonic clock at the first presentation and at
// the first one that shows a colour other than black, so a benchmark can time the start.
void traceStart() {
    static const bool tracing = std::getenv("PELLOID_TRACE_START") != nullptr;
    static bool presented = false;
    static bool lit = false;
    if (!tracing || lit) {
        return;
    }
    if (!presented) {
        presented = true;
        std::fprintf(stderr, "pelloid: first present at %llu us\n",
                     static_cast<unsigned long long>(monotonicUs()));
    }
    for (int y = 0; y < HEIGHT && !lit; ++y) {
        const std::uint8_t* row = pictureRow(y);
        for (int x = 0; x < WIDTH && !lit; ++x) {
            const PALETTEENTRY& c = shownColours[row[x]];
            lit = c.peRed != 0 || c.peGreen != 0 || c.peBlue != 0;
        }
    }
    if (lit) {
        std::fprintf(stderr, "pelloid: first non-black present at %llu us\n",
                     static_cast<unsigned long long>(monotonicUs()));
    }
}

void showChanges() {
    if (path == Path::Gpu) {
        if (redrawAll) {
            markAllTiles();
        }
        collectRuns();
        if (!runs.empty() || redrawAll) {
            showOnGpu();
        }
    } else if (path == Path::Cpu) {
        collectRuns();
        showOnCpu();
    }
    redrawAll = false;
}

} // namespace

SDL_Rect sdlPictureRect() {
    if (path == Path::Cpu && laidOut) {
        return SDL_Rect{layout.x, layout.y, layout.w, layout.h};
    }
    int w = WIDTH;
    int h = HEIGHT;
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, &w, &h);
    }
    return fitted(w, h);
}

// The window was exposed, resized or changed mode: show the picture again at once, even while
// the program is inactive and presents nothing.
void sdlDisplayInvalidate() {
    redrawAll = true;
    if (picture != nullptr && path != Path::None) {
        showChanges();
    }
}

void sdlToggleFullScreen() {
    if (sdlWindow == nullptr) {
        return;
    }
    fullScreen = !fullScreen;
    if (!sdlWithoutWindowManager) {
        SDL_SetWindowFullscreen(sdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (fullScreen) {
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdlWindow)), &screen) == 0) {
            SDL_SetWindowPosition(sdlWindow, screen.x, screen.y);
            SDL_SetWindowSize(sdlWindow, screen.w, screen.h);
        }
    } else {
        SDL_SetWindowSize(sdlWindow, sdlWindowedWidth, sdlWindowedHeight);
        SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    sdlDisplayInvalidate();
}

bool sdlDisplayCreate() {
    if (sdlWindow == nullptr) {
        return false;
    }
    picture = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 8, SDL_PIXELFORMAT_INDEX8);
    if (picture == nullptr) {
        return false;
    }
    std::memset(shownColours, 0, sizeof(shownColours));
    SDL_Color black[256];
    for (SDL_Color& c : black) {
        c = SDL_Color{0, 0, 0, 255};
    }
    SDL_SetPaletteColors(picture->format->palette, black, 0, 256);
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int tx = 0; tx < TILES_X; ++tx) {
            noteTileColours(tx, ty);
        }
    }
    path = choosePath();
    if (path == Path::Gpu && !openGpuPath()) {
        closeGpuPath();
        SDL_FreeSurface(converted);
        converted = nullptr;
        path = Path::Cpu;
    }
    if (path == Path::Cpu && windowSystemHasFramebuffer()) {
        // The window surface must be the window system's own image, not a texture SDL would
        // render through the same software GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else if (path == Path::Cpu && std::getenv("PELLOID_PRESENTATION") == nullptr) {
        // No vsync: without a GPU the game paces itself by its clock and the display's rate.
        renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
        imageThroughTexture = renderer != nullptr;
    }
    redrawAll = true;
    return true;
}

void sdlDisplayDestroy() {
    if (windowTexture != nullptr) {
        SDL_DestroyTexture(windowTexture);
        windowTexture = nullptr;
    }
    if (imageThroughTexture) {
        SDL_FreeSurface(windowSurface);
        imageThroughTexture = false;
    }
    closeGpuPath();
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
        converted = nullptr;
    }
    if (picture != nullptr) {
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
    windowSurface = nullptr;
    laidOut = false;
    path = Path::None;
}

bool backendOpenDisplay() {
    return sdlWindow != nullptr && (picture != nullptr || sdlDisplayCreate());
}

BackendDisplayInfo backendDisplayInfo() {
    return BackendDisplayInfo{path == Path::Gpu, 8u << 20, refreshRate()};
}

void backendPresent(const std::uint8_t* pixels, int pitch, const PALETTEENTRY* palette,
                    const RECT* rects, int rectCount, bool everything) {
    if (picture == nullptr || sdlWindow == nullptr) {
        return;
    }
    sdlApplyWindowState();
    if (everything) {
        takeRect(pixels, pitch, RECT{0, 0, WIDTH, HEIGHT});
    } else {
        for (int i = 0; i < rectCount; ++i) {
            takeRect(pixels, pitch, rects[i]);
        }
    }
    recountTakenTiles();
    takePalette(palette);
    showChanges();
    traceStart();
}

// A vsync present that came back much sooner than a refresh period after the last blank the
// program met did not wait for the display; several in a row and the presents are no longer
// trusted to pace anything.
static void notePacedBlank(std::uint64_t now) {
    if (now - lastPacedBlankUs < refreshPeriodUs() / 2) {
        if (++quickPresents >= QUICK_PRESENTS_TO_DISTRUST) {
            vsyncHonoured = false;
        }
    } else {
        quickPresents = 0;
    }
    lastPacedBlankUs = now;
}

// After a vsync present the display has just passed its blank; otherwise (or where vsync
// presents turned out not to wait) sleep to the next one by the clock, counted from the last
// vsync present when there was one.
void backendWaitVerticalBlank() {
    sdlNoteWait();
    const std::uint64_t now = monotonicUs();
    lastBlankWaitUs = now;
    if (presentedSinceBlank) {
        presentedSinceBlank = false;
        notePacedBlank(now);
        if (vsyncHonoured) {
            return;
        }
    }
    const std::uint64_t next = sdlNextRefreshUs();
    sleepUntilUs(next);
    lastBlankUs = next;
    lastPacedBlankUs = next;
}

std::uint64_t sdlRefreshPeriodUs() {
    return refreshPeriodUs();
}

// The display's next refresh on the monotonic clock, counted from the last vertical blank the
// program met.
std::uint64_t sdlNextRefreshUs() {
    const std::uint64_t now = monotonicUs();
    const std::uint64_t period = refreshPeriodUs();
    const std::uint64_t base = lastBlankUs <= now ? lastBlankUs : 0;
    return base + ((now - base) / period + 1) * period;
}
