// Sprite banks: any bytes are judged without reading past the data; a bank judged whole loads
// (a damaged one would end the game, as it should, with its message), every sprite that loaded
// has the size its record gave and a surface of that size, and the count is the number of
// sprites loaded. Loading twice and freeing leave nothing behind.
#include "fuzz_files.h"

#include "platform/ddraw/ddraw.h"
#include "video/display.h"
#include "video/sprites.h"

#include <cstdint>
#include <vector>

namespace {

void setUpOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    enterScratchDirectory("sbk");
    DirectDrawCreate(nullptr, &display.directDraw, nullptr);
    clearSpriteBanks();
}

void checkBank(int bank) {
    const SpriteBank& b = spriteBanks[bank];
    if (b.count < 0 || b.count > 254) {
        __builtin_trap();
    }
    for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
        const Sprite* s = b.sprites[i];
        if ((s != nullptr) != (i >= 1 && i <= b.count)) {
            __builtin_trap();
        }
        if (s != nullptr && s->surface != nullptr &&
            (s->surface->width != s->width || s->surface->height != s->height)) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUpOnce();
    if (!writeInput("fuzz.sbk", data, size)) {
        return 0;
    }
    if (!spriteBankFault(std::vector<std::uint8_t>(data, data + size)).empty()) {
        return 0;
    }
    const int videoMemory = data[size - 1] & 1;
    loadSpriteBank(1, videoMemory, "fuzz.sbk");
    checkBank(1);
    loadSpriteBank(1, videoMemory, "fuzz.sbk");
    checkBank(1);
    freeAllSpriteBanks();
    return 0;
}
