// The WAV reader: any bytes go through the chunk walk, which finds a format and data inside the
// file or nothing, and then through the whole slot loader onto the sound device.
#include "fuzz_files.h"

#include "audio/sound.h"

#include <cstdint>
#include <cstdlib>

namespace {

void startOnce() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    enterScratchDirectory("wave");
    static int window = 0;
    startSound(reinterpret_cast<HWND>(&window));
}

bool inside(const std::uint8_t* p, std::uint32_t length, const std::uint8_t* data,
            std::size_t size) {
    return p >= data && static_cast<std::size_t>(p - data) + length <= size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    startOnce();
    WaveChunks chunks{};
    if (findWaveChunks(data, static_cast<std::uint32_t>(size), &chunks)) {
        if (!inside(chunks.format, chunks.formatLength, data, size) ||
            !inside(chunks.data, chunks.dataLength, data, size) || chunks.formatLength < 14) {
            std::abort();
        }
    }
    if (!writeInput("fuzz.wav", data, size)) {
        return 0;
    }
    loadSound(0, "fuzz.wav");
    playSound(0, 0, -500, -100);
    stopSound(0);
    freeAllSounds();
    return 0;
}
