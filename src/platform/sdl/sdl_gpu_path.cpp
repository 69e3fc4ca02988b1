// The GPU path: SDL's INDEX8 blit converts the changed tiles into a streaming texture; the GPU
// scales it into the picture's rectangle as the player's scaling asks (sdl_scale.h), black
// around it: sharp (an integer nearest-neighbour prescale, then linear filtering for the rest),
// a whole factor with nearest pixels, or smooth (linear filtering of the picture itself), and
// presents with vsync while the program paces itself by the display.
#include "platform/controls/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_parts.h"
#include "platform/sdl/sdl_owners.h"

#include <algorithm>

namespace {

using namespace sdl_display;

// A vertical-blank wait this recent means the program paces itself by the display, so the GPU
// path presents with vsync; otherwise the program runs from its own clock and presents at once.
constexpr std::uint64_t VSYNC_USE_WINDOW_US = 250000;

// GPU path.
SDL_Renderer* renderer = nullptr;
SDL_Texture* source = nullptr;    // 640x480, nearest
SDL_Texture* prescaled = nullptr; // 640k x 480k, linear
int prescale = 0;
bool vsyncOn = true;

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

// The picture's place in the renderer's output, in its pixels.
PictureLayout laidOutOnGpu(int& outW, int& outH) {
    outW = 0;
    outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    return layOutPicture(outW, outH, settingsInForce().scaling);
}

void setVsync(bool on) {
    if (on != vsyncOn && SDL_RenderSetVSync(renderer, on ? 1 : 0) == 0) {
        vsyncOn = on;
    }
}

} // namespace

namespace sdl_display {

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
    shownPicture.converted = newConverted.release();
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

// The picture's rectangle in the window's own coordinates (where the pointer's events are),
// which a high-density display makes smaller than the renderer's pixels.
SDL_Rect gpuPictureRect() {
    if (renderer == nullptr) {
        return SDL_Rect{0, 0, 0, 0};
    }
    int outW = 0;
    int outH = 0;
    const PictureLayout shown = laidOutOnGpu(outW, outH);
    int windowW = outW;
    int windowH = outH;
    SDL_GetWindowSize(sdlWindow, &windowW, &windowH);
    if (outW <= 0 || outH <= 0 || (windowW == outW && windowH == outH)) {
        return SDL_Rect{shown.x, shown.y, shown.w, shown.h};
    }
    return SDL_Rect{static_cast<int>(static_cast<long long>(shown.x) * windowW / outW),
                    static_cast<int>(static_cast<long long>(shown.y) * windowH / outH),
                    static_cast<int>(static_cast<long long>(shown.w) * windowW / outW),
                    static_cast<int>(static_cast<long long>(shown.h) * windowH / outH)};
}

void showOnGpu() {
    for (const SDL_Rect& run : shownPicture.runs) {
        convertRun(run);
        const auto* at = static_cast<const std::uint8_t*>(shownPicture.converted->pixels) +
                         static_cast<std::size_t>(run.y) * shownPicture.converted->pitch +
                         run.x * 4;
        SDL_UpdateTexture(source, &run, at, shownPicture.converted->pitch);
    }
    int outW = 0;
    int outH = 0;
    const PictureLayout shown = laidOutOnGpu(outW, outH);
    const SDL_Rect dest{shown.x, shown.y, shown.w, shown.h};
    if (shown.scaling == Scaling::Smooth) {
        // Smooth: the picture itself filtered to the rectangle's size.
        ensurePrescaled(1);
        SDL_SetTextureScaleMode(source, SDL_ScaleModeLinear);
    } else {
        // A whole multiple of the picture (always, for integer scaling) needs nothing else. Any
        // other size is reached from the next whole multiple above it, made with nearest
        // pixels, by linear filtering: edges stay sharp, blended over at most one pixel, and no
        // pixel grows wider than its neighbours.
        const bool whole = dest.w % WIDTH == 0 && dest.h % HEIGHT == 0;
        ensurePrescaled(whole ? 1 : std::max(1, (dest.w + WIDTH - 1) / WIDTH));
        SDL_SetTextureScaleMode(source, whole || prescaled != nullptr ? SDL_ScaleModeNearest
                                                                      : SDL_ScaleModeLinear);
    }
    if (prescaled != nullptr) {
        SDL_SetRenderTarget(renderer, prescaled);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, prescaled != nullptr ? prescaled : source, nullptr, &dest);
    const std::uint64_t now = sdlMonotonicUs();
    setVsync(now - pacing.lastBlankWaitUs < VSYNC_USE_WINDOW_US);
    SDL_RenderPresent(renderer);
    noteFrameSent();
    if (vsyncOn) {
        pacing.presentedSinceBlank = true;
        pacing.lastBlankUs = sdlMonotonicUs();
    }
}

} // namespace sdl_display
