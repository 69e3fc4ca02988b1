// The video subsystem's costs on the headless display: decoding a full-screen picture, loading
// a sprite bank, one compatible-mode frame of moving sprites (erase, draw, sort, merge, copy and
// show), a whole fade, and a line of text.
#include "bench_display.h"
#include "platform/ddraw/ddraw.h"
#include "platform/headless/headless.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The display as a screen's enter leaves it, reading the generated data set.
void openDisplay() {
    if (!openBenchDisplay()) {
        return;
    }
    clearSpriteBanks();
    createPalette();
    loadPcx(display.pictureSurface, "mbbkgrnd.pcx", PCX_PALETTE_APPLY, 0, 0);
    display.backgroundSurface->BltFast(0, 0, display.pictureSurface, nullptr, DDBLTFAST_WAIT);
    display.backSurface->BltFast(0, 0, display.pictureSurface, nullptr, DDBLTFAST_WAIT);
    loadSpriteBank(0, 1, "mball2.sbk");
    loadSpriteBank(1, 0, "thefont.sbk");
    selectSpriteBank(0);
    selectFontBank(1);
    setTrackTarget(display.backSurface);
    setRestoreSource(display.backgroundSurface);
    setDrawTarget(display.backgroundSurface);
}

void BM_DecodeFullScreenPicture(benchmark::State& state) {
    openDisplay();
    std::vector<std::uint8_t> file;
    readPcxFile("mainmenu.pcx", file);
    for (auto _ : state) {
        decodePcx(display.pictureSurface, file.data(), file.size(), 0, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_DecodeFullScreenPicture);

void BM_LoadSpriteBank(benchmark::State& state) {
    openDisplay();
    for (auto _ : state) {
        loadSpriteBank(2, 1, "mball2.sbk");
    }
}
BENCHMARK(BM_LoadSpriteBank);

// `state.range(0)` balls crossing the play field, presented by copying changed rectangles.
void BM_CompatibleModeFrame(benchmark::State& state) {
    openDisplay();
    display.compatibleMode = 1;
    display.vblankPacing = 0;
    resetDirtyRects();
    const int balls = static_cast<int>(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        eraseDirtyRects();
        for (int i = 0; i < balls; ++i) {
            drawSpriteTracked(1, 30 + (i * 37 + frame * 3) % 560, 60 + (i * 53 + frame * 2) % 380);
        }
        presentFrame();
        ++frame;
    }
}
BENCHMARK(BM_CompatibleModeFrame)->Arg(1)->Arg(10)->Arg(100);

void BM_FadeOutAndIn(benchmark::State& state) {
    openDisplay();
    display.compatibleMode = 1;
    display.vblankPacing = 0;
    std::memcpy(targetPalette, currentPalette, sizeof(targetPalette));
    for (auto _ : state) {
        fadePalette(1, 6, 0, 255, FADE_OUT);
        fadePalette(1, 6, 0, 255, FADE_IN);
    }
}
BENCHMARK(BM_FadeOutAndIn);

void BM_DrawTextLine(benchmark::State& state) {
    openDisplay();
    const char line[] = "PELLOID FOR LINUX  LEFT CLICK TO PLAY";
    const int length = static_cast<int>(sizeof(line) - 1);
    for (auto _ : state) {
        drawTextCentred(320, 200, length, line);
    }
}
BENCHMARK(BM_DrawTextLine);

} // namespace

BENCHMARK_MAIN();
