// The real backend's costs, on SDL's offscreen video driver (no X server) with the window's
// processor presentation path at twice the picture's size, as a 1280x960 window or a 1080p
// desktop shows it: the palette -> 32-bit conversion of a full frame, a game frame's
// presentation (a dozen moving objects, the play field's colours rotating), a fade step
// (every pixel through a new palette), and the audio callback while a song plays through
// FluidSynth.
#include "audio/music.h"
#include "platform/backend.h"
#include "platform/backend_audio.h"
#include "platform/controls/settings.h"
#include "platform/ddraw/ddraw.h"
#include "platform/dsound/output.h"
#include "platform/sdl/sdl_backend.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// The play field's picture, decoded as the game does it into 8 bits and its palette.
struct Picture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(WIDTH * HEIGHT);
    PALETTEENTRY palette[256]{};
};

bool readPicture(const char* fileName, Picture& picture) {
    FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) {
        return false;
    }
    std::vector<std::uint8_t> file;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) {
        file.insert(file.end(), chunk, chunk + n);
    }
    std::fclose(f);
    if (file.size() < 128 + 769 || file[file.size() - 769] != 0x0C) {
        return false;
    }
    // Run-length body: a byte >= 0xC0 repeats the next one (count in its low six bits).
    std::size_t at = 128;
    std::size_t out = 0;
    while (out < picture.pixels.size() && at < file.size() - 769) {
        std::uint8_t b = file[at++];
        std::size_t count = 1;
        if (b >= 0xC0) {
            count = b & 0x3F;
            b = file[at++];
        }
        for (std::size_t i = 0; i < count && out < picture.pixels.size(); ++i) {
            picture.pixels[out++] = b;
        }
    }
    const std::uint8_t* colours = &file[file.size() - 768];
    for (int i = 0; i < 256; ++i) {
        picture.palette[i] =
            PALETTEENTRY{colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], 0};
    }
    return true;
}

// The window, windowed at 1280x960, on the processor path.
bool openWindow() {
    static bool open = false;
    if (open) {
        return true;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("PELLOID_PRESENTATION", "cpu", 1);
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0 || !backendCreateWindow("bench") ||
        !backendOpenDisplay()) {
        return false;
    }
    SDL_SetWindowFullscreen(sdlWindow, 0);
    open = true;
    return true;
}

// The window at another size (a full screen's), the picture scaled as the player's setting
// asks (0 sharp, 1 integer, 2 smooth); the next presentation lays the picture out anew.
void sizeWindow(int w, int h, std::int64_t scaling = 0) {
    int nowW = 0;
    int nowH = 0;
    SDL_GetWindowSize(sdlWindow, &nowW, &nowH);
    const Scaling wanted = static_cast<Scaling>(scaling);
    if (nowW != w || nowH != h || settingsInForce().scaling != wanted) {
        Settings settings = settingsInForce();
        settings.scaling = wanted;
        useSettings(settings);
        SDL_SetWindowSize(sdlWindow, w, h);
        sdlDisplayInvalidate();
    }
}

Picture& playField() {
    static Picture picture;
    static bool read = false;
    if (!read) {
        read = true;
        if (chdir(PELLOID_DATA_DIR) != 0 || !readPicture("mbbkgrnd.pcx", picture)) {
            std::fputs("bench: mbbkgrnd.pcx not found in the data set\n", stderr);
        }
    }
    return picture;
}

void rotate(PALETTEENTRY* palette, int first, int last) {
    const PALETTEENTRY keep = palette[first];
    std::memmove(&palette[first], &palette[first + 1], (last - first) * sizeof(PALETTEENTRY));
    palette[last] = keep;
}

void BM_ConvertFullFrame(benchmark::State& state) {
    Picture& picture = playField();
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), WIDTH, HEIGHT,
                                                              8, WIDTH, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* converted =
        SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = SDL_Color{picture.palette[i].peRed, picture.palette[i].peGreen,
                               picture.palette[i].peBlue, 255};
    }
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 256);
    for (auto _ : state) {
        SDL_Rect from{0, 0, WIDTH, HEIGHT};
        SDL_Rect to = from;
        SDL_LowerBlit(indexed, &from, converted, &to);
        benchmark::DoNotOptimize(converted->pixels);
    }
    SDL_FreeSurface(converted);
    SDL_FreeSurface(indexed);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * WIDTH * HEIGHT);
}
BENCHMARK(BM_ConvertFullFrame);

// A game frame on the window: `state.range(0)` 16x16 objects moved by a few pixels (their old
// and new places changed), and, with `state.range(1)`, the play field's colours 224..231
// rotated by one as they are every 20 ms; the window `state.range(2)` x `state.range(3)`,
// scaled as `state.range(4)` says.
void BM_PresentGameFrame(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no window");
        return;
    }
    sizeWindow(state.range(2), state.range(3), state.range(4));
    Picture& field = playField();
    Picture frame = field;
    backendPresent(frame.pixels.data(), WIDTH, frame.palette, nullptr, 0, true);
    const int objects = static_cast<int>(state.range(0));
    const bool rotating = state.range(1) != 0;
    std::vector<RECT> rects;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rects.clear();
        frame.pixels = field.pixels;
        for (int i = 0; i < objects; ++i) {
            const int x = 30 + (i * 47 + step * 3) % 560;
            const int y = 60 + (i * 31 + step * 2) % 380;
            for (int row = 0; row < 16; ++row) {
                std::memset(&frame.pixels[(y + row) * WIDTH + x], 15 + i % 8, 16);
            }
            rects.push_back(RECT{x - 3, y - 2, x + 16, y + 16});
        }
        if (rotating) {
            rotate(frame.palette, 224, 231);
        }
        ++step;
        state.ResumeTiming();
        backendPresent(frame.pixels.data(), WIDTH, frame.palette, rects.data(),
                       static_cast<int>(rects.size()), false);
    }
}
// A still screen (the board editor with nothing moving): the pointer's rectangle is handed over
// every frame with the same pixels and the same palette, so nothing is converted or sent.
void BM_PresentStillFrame(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no window");
        return;
    }
    sizeWindow(1280, 960);
    Picture& field = playField();
    backendPresent(field.pixels.data(), WIDTH, field.palette, nullptr, 0, true);
    const RECT pointer{320, 240, 336, 256};
    for (auto _ : state) {
        backendPresent(field.pixels.data(), WIDTH, field.palette, &pointer, 1, false);
    }
}
BENCHMARK(BM_PresentStillFrame);

// Arguments: objects, rotation, window width and height, scaling. 1280x960 is the picture twice
// over; 1366x768 (1024x768, 1.6 times) and 1920x1080 (1440x1080, 2.25 times) are full screens
// whose picture is scaled by a fraction, sharp or smooth (2).
BENCHMARK(BM_PresentGameFrame)
    ->Args({0, 1, 1280, 960, 0})
    ->Args({12, 0, 1280, 960, 0})
    ->Args({12, 1, 1280, 960, 0})
    ->Args({64, 1, 1280, 960, 0})
    ->Args({12, 1, 1366, 768, 0})
    ->Args({12, 1, 1920, 1080, 0})
    ->Args({12, 1, 1366, 768, 2})
    ->Args({12, 1, 1920, 1080, 2});

// One step of a fade: every colour changes, every pixel is converted, scaled and sent.
void BM_PresentFadeStep(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no window");
        return;
    }
    sizeWindow(state.range(0), state.range(1), state.range(2));
    Picture& field = playField();
    PALETTEENTRY palette[256];
    int step = 0;
    for (auto _ : state) {
        const int level = 1 + step++ % 6;
        for (int i = 0; i < 256; ++i) {
            palette[i] =
                PALETTEENTRY{static_cast<std::uint8_t>(field.palette[i].peRed * level / 6),
                             static_cast<std::uint8_t>(field.palette[i].peGreen * level / 6),
                             static_cast<std::uint8_t>(field.palette[i].peBlue * level / 6), 0};
        }
        backendPresent(field.pixels.data(), WIDTH, palette, nullptr, 0, false);
    }
}
// Arguments: window width and height, scaling (0 sharp, 2 smooth).
BENCHMARK(BM_PresentFadeStep)
    ->Args({1280, 960, 0})
    ->Args({1366, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({1366, 768, 2})
    ->Args({1920, 1080, 2});

// The audio callback's whole work for one device buffer of 512 frames (10.7 ms at 48 kHz)
// while the menu's song plays: the sound device's mix, the MIDI stream dispatch and
// FluidSynth's rendering. The output's own thread runs too (SDL's dummy driver), so this is
// the callback's cost with the song as it sounds.
void BM_AudioCallbackWithSong(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static bool playing = false;
    if (!playing) {
        playField(); // the data set as the working directory
        playSong("ethno_pa.mds");
        for (int i = 0; i < 200 && !backendSynthReady(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        playing = true;
    }
    if (!backendSynthReady()) {
        state.SkipWithError("no SoundFont");
        return;
    }
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        renderAudioOutput(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["period_us"] = 512.0 * 1e6 / AUDIO_OUTPUT_RATE;
}
BENCHMARK(BM_AudioCallbackWithSong)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
