// What the SDL display's parts share: the shown picture and its tiles (sdl_picture.cpp), the
// two presentation paths (sdl_gpu_path.cpp, sdl_cpu_path.cpp), the choice between them
// (sdl_path_choice.cpp) and the vertical-blank pacing (sdl_pacing.cpp). Only the display's own
// files include it; the rest of the backend sees sdl_backend.h.
#pragma once

#include "data/data_layout.h"
#include "platform/ddraw/ddraw.h"
#include "platform/sdl/sdl_scale.h"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace sdl_display {

constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
constexpr int TILE = 16;
constexpr int TILES_X = WIDTH / TILE;
constexpr int TILES_Y = HEIGHT / TILE;
enum class Path { None, Gpu, Cpu };
// The path chosen when the display opened (sdl_display.cpp).
extern Path path;

// What the window shows (sdl_picture.cpp).
struct Shown {
    // The 8-bit picture with its palette.
    SDL_Surface* picture = nullptr;
    PALETTEENTRY shownColours[256]{};
    // Everything is shown again at the next presentation.
    bool redrawAll = true;
    // The dirty tiles as rectangles of the picture, neighbours in a row joined (collectRuns).
    std::vector<SDL_Rect> runs;
    // The changed tiles converted to 32 bits: for the texture (GPU) or for scaling (CPU).
    SDL_Surface* converted = nullptr;
};
extern Shown shownPicture;
// A presentation handed a changed picture to the window system (either path): the frame counts
// once, at the program's next wait, for PELLOID_TRACE_FRAMES (sdl_display.cpp).
void noteFrameSent();

void markAllTiles();
std::uint8_t* pictureRow(int y);
void noteTileColours(int tx, int ty);
void takeRect(const std::uint8_t* pixels, int pitch, const RECT& r);
void recountTakenTiles();
void takePalette(const PALETTEENTRY* palette);
void collectRuns();
void convertRun(const SDL_Rect& run);

// Choosing the path (sdl_path_choice.cpp).
Path choosePath();
bool windowSystemHasFramebuffer();

// GPU path (sdl_gpu_path.cpp).
bool openGpuPath();
void closeGpuPath();
void showOnGpu();
// The picture's rectangle in the window's coordinates, as the GPU shows it.
SDL_Rect gpuPictureRect();

// CPU path (sdl_cpu_path.cpp): the window surface and the picture's place in it.
struct CpuPath {
    SDL_Surface* windowSurface = nullptr;
    PictureLayout layout;
    bool laidOut = false;
};
extern CpuPath cpuPath;
void showOnCpu();
// What the CPU path noted but has not handed over yet goes now: the game is about to wait.
void sendWaitingOnCpu();
// Wayland and the console: our own window-sized image instead of SDL's window surface, handed
// to the compositor in shared memory (Wayland) or shown through a texture (the console).
bool openOwnWindowImage();
void closeOwnWindowImage();

// Pacing (sdl_pacing.cpp): the last vertical blank the program met, and whether a vsync present
// has happened since; the GPU path presents with vsync while the program waits for blanks.
struct Pacing {
    bool presentedSinceBlank = false;
    std::uint64_t lastBlankUs = 0;
    std::uint64_t lastBlankWaitUs = 0;
};
extern Pacing pacing;
int refreshRate();

} // namespace sdl_display
