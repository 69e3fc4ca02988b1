// Showing the front surface in the real window: the 8-bit picture goes through the palette
// into the window surface, scaled to fit with its 4:3 shape kept.
#include "platform/backend.h"
#include "platform/ddraw/ddraw.h"
#include "platform/sdl/sdl_backend.h"

#include <cstring>
#include <ctime>

namespace {

SDL_Surface* picture = nullptr; // 640x480, 8-bit, with the palette
bool fullScreen = true;

std::uint64_t monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

int refreshRate() {
    SDL_DisplayMode mode{};
    if (sdlWindow != nullptr && SDL_GetWindowDisplayMode(sdlWindow, &mode) == 0 &&
        mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

} // namespace

SDL_Rect sdlPictureRect() {
    int w = 640;
    int h = 480;
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, &w, &h);
    }
    SDL_Rect r{};
    if (w * 3 >= h * 4) {
        r.h = h;
        r.w = h * 4 / 3;
    } else {
        r.w = w;
        r.h = w * 3 / 4;
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void sdlDisplayInvalidate() {}

void sdlToggleFullScreen() {
    fullScreen = !fullScreen;
    SDL_SetWindowFullscreen(sdlWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool sdlDisplayCreate() {
    picture = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    return picture != nullptr;
}

void sdlDisplayDestroy() {
    if (picture != nullptr) {
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
}

bool backendOpenDisplay() {
    return sdlWindow != nullptr && (picture != nullptr || sdlDisplayCreate());
}

BackendDisplayInfo backendDisplayInfo() {
    return BackendDisplayInfo{false, 8u << 20, refreshRate()};
}

void backendPresent(const std::uint8_t* pixels, int pitch, const PALETTEENTRY* palette, const RECT*,
                    int, bool) {
    if (picture == nullptr || sdlWindow == nullptr) {
        return;
    }
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = SDL_Color{palette[i].peRed, palette[i].peGreen, palette[i].peBlue, 255};
    }
    SDL_SetPaletteColors(picture->format->palette, colours, 0, 256);
    SDL_LockSurface(picture);
    for (int y = 0; y < 480; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch,
                    pixels + y * pitch, 640);
    }
    SDL_UnlockSurface(picture);
    SDL_Surface* window = SDL_GetWindowSurface(sdlWindow);
    if (window == nullptr) {
        return;
    }
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    SDL_Rect to = sdlPictureRect();
    SDL_BlitScaled(picture, nullptr, window, &to);
    SDL_UpdateWindowSurface(sdlWindow);
}

void backendWaitVerticalBlank() {
    const std::uint64_t period = 1000000u / static_cast<std::uint64_t>(refreshRate());
    const std::uint64_t next = (monotonicUs() / period + 1) * period;
    for (;;) {
        const std::uint64_t now = monotonicUs();
        if (now >= next) {
            return;
        }
        if (next - now > 1000) {
            const timespec pause{0, static_cast<long>(next - now - 1000) * 1000L};
            nanosleep(&pause, nullptr);
        }
    }
}
