// Choosing how the display is shown: on the GPU where the program could render with a real
// graphics processor, otherwise by the processor into the window surface (no GPU, a software GL
// such as Mesa's llvmpipe, remote desktops). PELLOID_PRESENTATION=cpu or gpu forces a path.
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_parts.h"

#include <cstdlib>
#include <cstring>
#include <glob.h>

namespace {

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

} // namespace

namespace sdl_display {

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

} // namespace sdl_display
