// Showing the front surface in the real window: opening and closing the display, presenting
// the front surface's changes through the chosen path (sdl_path_choice.cpp), redrawing when the
// window changes, and switching full screen. The parts: the shown picture and its tiles
// (sdl_picture.cpp), the GPU path (sdl_gpu_path.cpp), the CPU path (sdl_cpu_path.cpp) and the
// vertical-blank pacing with the backend's clock (sdl_pacing.cpp).
#include "platform/backend.h"
#include "platform/controls/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_parts.h"
#include "platform/sdl/sdl_wayland.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdl_display {

Path path = Path::None;

} // namespace sdl_display

using namespace sdl_display;

namespace {

// Frames that handed a changed picture to the window system: the waits of the program (one a
// frame) that had at least one update before them, however many updates a frame made.
std::uint64_t framesSent = 0;
bool sentSinceWait = false;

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
                     static_cast<unsigned long long>(sdlMonotonicUs()));
    }
    for (int y = 0; y < HEIGHT && !lit; ++y) {
        const std::uint8_t* row = pictureRow(y);
        for (int x = 0; x < WIDTH && !lit; ++x) {
            const PALETTEENTRY& c = shownPicture.shownColours[row[x]];
            lit = c.peRed != 0 || c.peGreen != 0 || c.peBlue != 0;
        }
    }
    if (lit) {
        std::fprintf(stderr, "pelloid: first non-black present at %llu us\n",
                     static_cast<unsigned long long>(sdlMonotonicUs()));
    }
}

// PELLOID_TRACE_FRAMES=1 prints, on stderr, at most once a second: the monotonic clock, how many
// frames handed a changed picture to the window system and, on Wayland, how many of the
// compositor's repaints showed one (-1 elsewhere), so a benchmark can count the frames shown over
// the time it measures.
void traceFrames() {
    static const bool tracing = std::getenv("PELLOID_TRACE_FRAMES") != nullptr;
    static std::uint64_t lastUs = 0;
    if (!tracing) {
        return;
    }
    const std::uint64_t now = sdlMonotonicUs();
    if (now - lastUs < 1000000u) {
        return;
    }
    lastUs = now;
    std::fprintf(stderr, "pelloid: frames at %llu us: %llu sent, %ld shown\n",
                 static_cast<unsigned long long>(now), static_cast<unsigned long long>(framesSent),
                 waylandFramesShown());
}

void showChanges() {
    if (path == Path::Gpu) {
        if (shownPicture.redrawAll) {
            markAllTiles();
        }
        collectRuns();
        if (!shownPicture.runs.empty() || shownPicture.redrawAll) {
            showOnGpu();
        }
    } else if (path == Path::Cpu) {
        collectRuns();
        showOnCpu();
    }
    shownPicture.redrawAll = false;
}

} // namespace

void sdl_display::noteFrameSent() {
    sentSinceWait = true;
}

SDL_Rect sdlPictureRect() {
    if (path == Path::Cpu && cpuPath.laidOut) {
        return SDL_Rect{cpuPath.layout.x, cpuPath.layout.y, cpuPath.layout.w, cpuPath.layout.h};
    }
    if (path == Path::Gpu) {
        return gpuPictureRect();
    }
    int w = WIDTH;
    int h = HEIGHT;
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, &w, &h);
    }
    const PictureLayout fit = layOutPicture(w, h, settingsInForce().scaling);
    return SDL_Rect{fit.x, fit.y, fit.w, fit.h};
}

// The window was exposed, resized or changed mode: show the picture again at once, even while
// the program is inactive and presents nothing.
void sdlDisplayInvalidate() {
    shownPicture.redrawAll = true;
    if (shownPicture.picture != nullptr && path != Path::None) {
        showChanges();
    }
}

void sdlDisplayFlush() {
    if (shownPicture.picture != nullptr && path == Path::Cpu) {
        sendWaitingOnCpu();
    }
    if (sentSinceWait) {
        sentSinceWait = false;
        ++framesSent;
    }
}

void sdlToggleFullScreen() {
    if (sdlWindow == nullptr) {
        return;
    }
    sdlFullScreen = !sdlFullScreen;
    if (!sdlWithoutWindowManager) {
        SDL_SetWindowFullscreen(sdlWindow, sdlFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (sdlFullScreen) {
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
    shownPicture.picture =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 8, SDL_PIXELFORMAT_INDEX8);
    if (shownPicture.picture == nullptr) {
        return false;
    }
    std::memset(shownPicture.shownColours, 0, sizeof(shownPicture.shownColours));
    SDL_Color black[256];
    for (SDL_Color& c : black) {
        c = SDL_Color{0, 0, 0, 255};
    }
    SDL_SetPaletteColors(shownPicture.picture->format->palette, black, 0, 256);
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int tx = 0; tx < TILES_X; ++tx) {
            noteTileColours(tx, ty);
        }
    }
    path = choosePath();
    // openGpuPath leaves nothing behind when it fails: the processor path starts clean.
    if (path == Path::Gpu && !openGpuPath()) {
        path = Path::Cpu;
    }
    if (path == Path::Cpu && windowSystemHasFramebuffer()) {
        // The window surface must be the window system's own image, not a texture SDL would
        // render through the same software GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else if (path == Path::Cpu && std::getenv("PELLOID_PRESENTATION") == nullptr) {
        openOwnWindowImage();
    }
    shownPicture.redrawAll = true;
    return true;
}

void sdlDisplayDestroy() {
    closeOwnWindowImage();
    closeGpuPath();
    if (shownPicture.converted != nullptr) {
        SDL_FreeSurface(shownPicture.converted);
        shownPicture.converted = nullptr;
    }
    if (shownPicture.picture != nullptr) {
        SDL_FreeSurface(shownPicture.picture);
        shownPicture.picture = nullptr;
    }
    cpuPath.windowSurface = nullptr;
    cpuPath.laidOut = false;
    path = Path::None;
}

bool backendOpenDisplay() {
    return sdlWindow != nullptr && (shownPicture.picture != nullptr || sdlDisplayCreate());
}

BackendDisplayInfo backendDisplayInfo() {
    return BackendDisplayInfo{path == Path::Gpu, 8u << 20, refreshRate()};
}

void backendPresent(const std::uint8_t* pixels, int pitch, const PALETTEENTRY* palette,
                    const RECT* rects, int rectCount, bool everything) {
    if (shownPicture.picture == nullptr || sdlWindow == nullptr) {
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
    traceFrames();
}
