/*
 * Builds a WAV file in memory as little-endian bytes. Fixed fields are appended with put16 and
 * put32, while the RIFF and LIST sizes, unknown until their contents exist, are first written as
 * zero and later filled in by patch32 at their recorded offsets. quantiseSamples turns mixed
 * doubles into the 16-bit values that encodeWave lays out after the format and INFO chunks.
 */
#include "sounds/wave.h"

#include <algorithm>
#include <cmath>

namespace {

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

// Only the low 16 bits are kept, lowest byte first.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Overwrites four bytes already in the buffer, so at + 3 must lie inside it.
void patch32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// One text entry of the INFO list: zero-terminated, padded to an even length.
void putInfoText(std::vector<uint8_t>& out, const char* tag, const std::string& text) {
    putTag(out, tag);
    put32(out, static_cast<uint32_t>(text.size() + 1));
    for (char c : text) {
        out.push_back(static_cast<uint8_t>(c));
    }
    out.push_back(0);
    // The size field counts the terminator but not the pad: "abc" gives size 4 and no pad, "ab"
    // gives size 3 plus one pad byte.
    if ((text.size() + 1) % 2 != 0) {
        out.push_back(0);
    }
}

} // namespace

std::vector<int16_t> quantiseSamples(const std::vector<double>& samples) {
    std::vector<int16_t> out;
    out.reserve(samples.size());
    for (double x : samples) {
        // Scaling by 32767 makes the output symmetric, so -32768 never appears; 0.5 gives 16383.5,
        // which lround rounds away from zero to 16384.
        const long value = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
        out.push_back(static_cast<int16_t>(value));
    }
    return out;
}

std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int rate,
                                const std::string& title, const std::string& comment) {
    const uint32_t channels = 1, bits = 16;
    const uint32_t blockAlign = channels * bits / 8;
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, 0); // patched below
    putTag(out, "WAVE");

    // The format body is a complete WAVEFORMATEX (18 bytes, no extra format bytes), which is
    // what a sound device is handed.
    putTag(out, "fmt ");
    put32(out, 18);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, static_cast<uint32_t>(rate));
    // Bytes per second: at 44100 Hz mono 16-bit this is 88200.
    put32(out, static_cast<uint32_t>(rate) * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    put16(out, 0);

    putTag(out, "LIST");
    const size_t listSize = out.size();
    put32(out, 0);
    putTag(out, "INFO");
    putInfoText(out, "INAM", title);
    putInfoText(out, "ICMT", comment);
    putInfoText(out, "ISFT", "pelloid-assetgen");
    // The LIST size counts everything after its own size field, hence the 4 subtracted.
    patch32(out, listSize, static_cast<uint32_t>(out.size() - listSize - 4));

    putTag(out, "data");
    put32(out, static_cast<uint32_t>(samples.size() * blockAlign));
    for (int16_t sample : samples) {
        put16(out, static_cast<uint16_t>(sample));
    }
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
    // The RIFF size excludes its tag and size field, the file's first 8 bytes.
    patch32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}
