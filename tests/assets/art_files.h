// Plain readers of the generated pictures and sprite banks for the art tests, written apart from
// both the generator and the game so that all three have to agree on the formats.
#pragma once

#include "data_files.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace art_test {

using data_files::Bytes;
using data_files::dataFile;
using data_files::readBytes;

// The build's data folder; the GameReaders fixture changes into it so that the game finds its
// files there.
inline std::string dataDir() {
    return PELLOID_DATA_DIR;
}

// A decoded picture: width times height palette indices, the 256 RGB entries from the file's tail,
// and whether the byte before them is 0x0C.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels; // top row first
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    bool paletteMarker = false;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Decodes as the game does: width and height from Xmax and Ymax, runs that may cross rows.
inline bool readPicture(const std::string& path, Picture& p) {
    Bytes in;
    // A 128-byte header plus the marker byte and the 768 palette bytes is the least a picture can
    // hold.
    if (!readBytes(path, in) || in.size() < 128 + 769) {
        return false;
    }
    // Xmax and Ymax are signed little-endian 16-bit values at offsets 8 and 10; Xmax 639 gives
    // width 640.
    p.width = static_cast<std::int16_t>(in[8] | (in[9] << 8)) + 1;
    p.height = static_cast<std::int16_t>(in[10] | (in[11] << 8)) + 1;
    if (p.width <= 0 || p.height <= 0) {
        return false;
    }
    const std::size_t total =
        static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    p.pixels.clear();
    std::size_t at = 128;
    // Pixel data runs from the header up to the 768-byte palette.
    const std::size_t end = in.size() - 768;
    while (p.pixels.size() < total && at < end) {
        std::uint8_t b = in[at++];
        std::size_t count = 1;
        // A byte of 0xC0 or more is a run count in its low six bits, followed by the value: 0xC3
        // 0x05 gives three pixels of 5.
        if (b >= 0xC0) {
            count = b - 0xC0u;
            if (at >= end) {
                return false;
            }
            b = in[at++];
        }
        p.pixels.insert(p.pixels.end(), count, b);
    }
    if (p.pixels.size() < total) {
        return false;
    }
    // A run that overshoots the last pixel is cut back to width times height.
    p.pixels.resize(total);
    p.paletteMarker = in[end - 1] == 0x0C;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            p.palette[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] =
                in[end + static_cast<std::size_t>(i * 3 + c)];
        }
    }
    return true;
}

// One bank record, with its rows turned so that y 0 is the top row.
struct SpriteRecord {
    int width = 0;
    int height = 0;
    std::int8_t code = 0;
    int baseline = 0;
    Bytes pixels; // top row first
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline std::int32_t int32At(const Bytes& in, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[at]) |
                                     (static_cast<std::uint32_t>(in[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(in[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(in[at + 3]) << 24));
}

// Sprite k of the file is element k - 1; rows are stored bottom row first.
inline bool readBank(const std::string& path, std::vector<SpriteRecord>& bank) {
    Bytes in;
    if (!readBytes(path, in) || in.size() < 4) {
        return false;
    }
    const std::int32_t count = int32At(in, 0);
    // The same 1 to 254 range that spriteBankFault accepts.
    if (count < 1 || count > 254) {
        return false;
    }
    bank.clear();
    std::size_t at = 4;
    for (int k = 0; k < count; ++k) {
        // The 13-byte header holds width, height at +4, the character code at +8 and the baseline
        // at +9.
        if (in.size() < at + 13) {
            return false;
        }
        SpriteRecord s;
        s.width = int32At(in, at);
        s.height = int32At(in, at + 4);
        s.code = static_cast<std::int8_t>(in[at + 8]);
        s.baseline = int32At(in, at + 9);
        at += 13;
        // The limit is 1024, which is tighter than the game's MAX_SPRITE_SIZE of 4096.
        if (s.width < 1 || s.height < 1 || s.width > 1024 || s.height > 1024) {
            return false;
        }
        const std::size_t n = static_cast<std::size_t>(s.width * s.height);
        if (in.size() < at + n) {
            return false;
        }
        s.pixels.resize(n);
        // The first stored row becomes row height - 1.
        for (int y = s.height - 1; y >= 0; --y) {
            for (int x = 0; x < s.width; ++x) {
                s.pixels[static_cast<std::size_t>(y * s.width + x)] = in[at++];
            }
        }
        bank.push_back(std::move(s));
    }
    // Bytes left after the last record fail here, although spriteBankFault accepts them.
    return at == in.size();
}

} // namespace art_test
