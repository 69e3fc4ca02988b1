// PCX pictures: any bytes decode into a surface at several positions without touching memory
// outside it, and a file that ends early leaves the surface as it was. The palette readers
// take the same bytes as a file.
#include "fuzz_files.h"

#include "platform/ddraw/ddraw.h"
#include "video/palette.h"
#include "video/pcx.h"

#include <cstdint>
#include <vector>

namespace {

// A surface of its own, as the display layer makes them: rows padded past the width.
IDirectDrawSurface* makeSurface(int width, int height) {
    auto* s = new IDirectDrawSurface;
    s->width = width;
    s->height = height;
    s->pitch = (width + 7) & ~7;
    s->pixels.assign(static_cast<std::size_t>(s->pitch) * height, 0xEE);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enterScratchDirectory("pcx");
    static IDirectDrawSurface* small = makeSurface(37, 23);
    static IDirectDrawSurface* screen = makeSurface(640, 480);
    const struct {
        IDirectDrawSurface* surface;
        int x, y;
    } placements[] = {{small, 0, 0}, {small, -5, 7}, {small, 30, -3}, {screen, 0, 0}};
    for (const auto& p : placements) {
        const std::vector<std::uint8_t> before = p.surface->pixels;
        if (!decodePcx(p.surface, data, size, p.x, p.y) && p.surface->pixels != before) {
            __builtin_trap(); // a refused picture must leave the surface alone
        }
    }
    if (!writeInput("fuzz.pcx", data, size)) {
        return 0;
    }
    loadPcx(small, "fuzz.pcx", PCX_PALETTE_TARGET, 1, 1);
    loadPcxPalette("fuzz.pcx");
    return 0;
}
