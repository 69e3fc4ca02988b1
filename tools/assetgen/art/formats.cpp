/*
 * Serialises the generator's output formats and reads two of them back. writeFile and readFile
 * move whole byte vectors to and from disk. Every writer builds its file in memory with the
 * little-endian put16/put32 helpers or the big-endian put32be, then makes one writeFile call.
 * writePcx and readPcx handle run-length 8-bit PCX with the palette appended, writeSbk and readSbk
 * the sprite-bank layout with rows stored bottom first, and writePng wraps zlib-compressed RGBA
 * rows in PNG chunks. Both readers reject headers whose sizes fall outside fixed bounds before
 * sizing any buffer from them.
 */
#include "art/formats.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "pelloid-assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    // A short write and a failing close both give false; the file is closed in either case.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // bytes is only cleared once the file has opened; it then grows in 64 KiB chunks until fread
    // returns 0, so the whole file is read whatever its size.
    bytes.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return true;
}

namespace {

void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Going through uint32_t writes negative values, such as a sprite's baseline, as their
        // two's-complement bytes, which get32 turns back into the same int32_t.
        out.push_back(uint8_t((uint32_t(v) >> (8 * i)) & 0xFF));
    }
}

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
    }
}

int32_t get32(const std::vector<uint8_t>& in, size_t at) {
    return int32_t(uint32_t(in[at]) | (uint32_t(in[at + 1]) << 8) | (uint32_t(in[at + 2]) << 16) |
                   (uint32_t(in[at + 3]) << 24));
}

} // namespace

bool writePcx(const std::string& path, const IndexedImage& image, const Palette& palette) {
    std::vector<uint8_t> out;
    out.push_back(10); // ZSoft
    out.push_back(5);  // version with a 256-colour palette
    out.push_back(1);  // run-length encoded
    out.push_back(8);  // bits per pixel
    put16(out, 0);
    put16(out, 0);
    // PCX stores the last column and row rather than the size, so a 320x200 image records 319 and
    // 199.
    put16(out, image.width - 1);
    put16(out, image.height - 1);
    put16(out, 72);
    put16(out, 72);
    out.resize(out.size() + 48, 0); // 16-colour palette, unused
    out.push_back(0);
    out.push_back(1); // one plane
    // Bytes per line must be even, so an odd width gets one padding pixel: width 5 gives a stride
    // of 6.
    put16(out, image.width + (image.width & 1));
    put16(out, 1); // colour palette
    // Pads the header to its fixed 128 bytes; the pixel data starts right after.
    out.resize(128, 0);
    // Rows are encoded on their own, as every PCX reader expects; runs never cross a row.
    for (int y = 0; y < image.height; ++y) {
        const int stride = image.width + (image.width & 1);
        int x = 0;
        while (x < stride) {
            const uint8_t v = x < image.width ? image.at(x, y) : 0;
            int run = 1;
            // A run holds at most 63 pixels because its count lives in the low six bits of a 0xC0
            // byte; the padding pixel past the width counts as 0 and may join a run of zeros.
            while (x + run < stride && run < 63 &&
                   (x + run < image.width ? image.at(x + run, y) : 0) == v) {
                ++run;
            }
            // A lone value of 0xC0 or above still needs a count byte (0xC1), or a reader would
            // take the value itself for a count.
            if (run > 1 || v >= 0xC0) {
                out.push_back(uint8_t(0xC0 | run));
            }
            out.push_back(v);
            x += run;
        }
    }
    // Marker byte 12 precedes the 768-byte palette, whose entries go out as full 8-bit values.
    out.push_back(12);
    for (const PaletteColour& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return writeFile(path, out);
}

bool readPcx(const std::string& path, IndexedImage& image, Palette& palette) {
    std::vector<uint8_t> in;
    if (!readFile(path, in) || in.size() < 128 + 769) {
        return false;
    }
    // Width and height are the stored maximum plus one, read as signed 16-bit so that a stored
    // 0xFFFF becomes 0 and is rejected by the check below.
    const int w = int(int16_t(in[8] | (in[9] << 8))) + 1;
    const int h = int(int16_t(in[10] | (in[11] << 8))) + 1;
    const int stride = int(in[66] | (in[67] << 8));
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || stride < w) {
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(size_t(w * h), 0);
    // Decoding stops at end, the start of the 769-byte trailer, so no run can consume the palette
    // marker or the palette.
    const size_t end = in.size() - 769;
    size_t at = 128;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < stride && at < end) {
            uint8_t b = in[at++];
            int count = 1;
            if (b >= 0xC0) {
                count = b & 0x3F;
                if (at >= end) {
                    break;
                }
                b = in[at++];
            }
            // Pixels past w but within stride are row padding and are dropped; a run longer than
            // the rest of the row is cut at stride.
            for (int i = 0; i < count && x < stride; ++i, ++x) {
                if (x < w) {
                    image.pixels[size_t(y * w + x)] = b;
                }
            }
        }
    }
    for (int i = 0; i < 256; ++i) {
        // The palette is read from the last 768 bytes of the file, wherever the pixel decoding
        // stopped.
        const size_t p = in.size() - 768 + size_t(i) * 3;
        palette[size_t(i)] = {in[p], in[p + 1], in[p + 2]};
    }
    return true;
}

bool writeSbk(const std::string& path, const SpriteBankImage& bank) {
    std::vector<uint8_t> out;
    // Each sprite gets a 13-byte header (width, height, one character byte, baseline), followed by
    // width times height pixels.
    put32(out, int32_t(bank.size()));
    for (const SpriteImage& s : bank) {
        put32(out, s.image.width);
        put32(out, s.image.height);
        out.push_back(uint8_t(s.code));
        put32(out, s.baseline);
        for (int y = s.image.height - 1; y >= 0; --y) {
            for (int x = 0; x < s.image.width; ++x) {
                out.push_back(s.image.at(x, y));
            }
        }
    }
    return writeFile(path, out);
}

bool readSbk(const std::string& path, SpriteBankImage& bank) {
    std::vector<uint8_t> in;
    if (!readFile(path, in) || in.size() < 4) {
        return false;
    }
    const int32_t count = get32(in, 0);
    // A count outside 1..254 makes the whole file unreadable.
    if (count < 1 || count > 254) {
        return false;
    }
    bank.clear();
    size_t at = 4;
    for (int k = 0; k < count; ++k) {
        // at never passes in.size(), so this subtraction cannot wrap.
        if (in.size() - at < 13) {
            return false;
        }
        SpriteImage s;
        s.image.width = get32(in, at);
        s.image.height = get32(in, at + 4);
        s.code = int8_t(in[at + 8]);
        s.baseline = get32(in, at + 9);
        at += 13;
        // Sides are capped at 1024, so a corrupt header cannot ask for more than about a million
        // pixels.
        if (s.image.width <= 0 || s.image.height <= 0 || s.image.width > 1024 ||
            s.image.height > 1024) {
            return false;
        }
        const size_t n = size_t(s.image.width) * size_t(s.image.height);
        if (in.size() - at < n) {
            return false;
        }
        s.image.pixels.assign(n, 0);
        // Filling from the last row upward undoes the bottom-first file order, so pixels end up
        // top row first in memory.
        for (int y = s.image.height - 1; y >= 0; --y) {
            std::memcpy(&s.image.pixels[size_t(y * s.image.width)], &in[at], size_t(s.image.width));
            at += size_t(s.image.width);
        }
        bank.push_back(std::move(s));
    }
    return true;
}

namespace {

void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // PNG's CRC covers the chunk type and data but not the length, hence the count from start,
    // after the length word.
    const uLong crc = crc32(0L, &out[start], uInt(out.size() - start));
    put32be(out, uint32_t(crc));
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        // Filter type 0 at the start of each row leaves the row's bytes unchanged.
        raw.push_back(0);
        const uint8_t* row = &rgba[size_t(y) * size_t(width) * 4];
        raw.insert(raw.end(), row, row + size_t(width) * 4);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // compress2 produces the zlib stream IDAT requires; level 9 compresses hardest.
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32be(header, uint32_t(width));
    put32be(header, uint32_t(height));
    header.push_back(8); // bits per channel
    header.push_back(6); // RGBA
    // Compression method 0, filter method 0, no interlacing.
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return writeFile(path, out);
}
