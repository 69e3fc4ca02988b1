// PCX pictures: the 128-byte header gives the size, the run-length-encoded pixels follow, and
// the last 768 bytes hold the palette. Only the pixel values are interpreted.
// See NOT-BUGS.md, "Pictures are read by their size alone".
#include "video/pcx.h"

#include "services/file_reading.h"
#include "video/palette.h"

#include <cstdio>

namespace {

constexpr std::size_t HEADER_SIZE = 128;
constexpr std::size_t PALETTE_SIZE = 768;
constexpr std::uint8_t RUN_CODE = 0xC0;
constexpr std::uint8_t PALETTE_MARKER = 0x0C;

struct PcxPicture {
    std::int64_t width;
    std::int64_t height;
    const std::uint8_t* pixels; // the encoded pixel data, up to where the palette begins
    std::size_t size;
};

bool readHeader(const std::uint8_t* data, std::size_t size, PcxPicture& picture) {
    if (size < HEADER_SIZE + PALETTE_SIZE) {
        return false;
    }
    picture.width = static_cast<std::int16_t>(readU16(data + 8)) + 1;
    picture.height = static_cast<std::int16_t>(readU16(data + 10)) + 1;
    picture.pixels = data + HEADER_SIZE;
    picture.size = size - HEADER_SIZE - PALETTE_SIZE;
    return true;
}

std::int64_t pixelCount(const PcxPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return 0;
    }
    return picture.width * picture.height;
}

// Walks the runs without writing anything: true when the data holds the whole picture.
bool holdsWholePicture(const PcxPicture& picture) {
    const std::int64_t total = pixelCount(picture);
    std::int64_t produced = 0;
    std::size_t pos = 0;
    while (produced < total) {
        if (pos >= picture.size) {
            return false;
        }
        const std::uint8_t b = picture.pixels[pos++];
        if (b >= RUN_CODE) {
            if (pos >= picture.size) {
                return false;
            }
            ++pos;
            produced += b - RUN_CODE;
        } else {
            ++produced;
        }
    }
    return true;
}

// Where the next decoded pixel goes. Rows are the picture's width long whatever the surface is;
// pixels outside the surface are skipped.
struct PixelWriter {
    std::uint8_t* memory;
    std::int64_t pitch;
    std::int64_t surfaceWidth;
    std::int64_t surfaceHeight;
    std::int64_t pictureWidth;
    std::int64_t startColumn;
    std::int64_t column;
    std::int64_t row;
    std::int64_t inRow;

    void emit(std::uint8_t value) {
        if (inRow == pictureWidth) {
            inRow = 0;
            column = startColumn;
            ++row;
        }
        if (column >= 0 && column < surfaceWidth && row >= 0 && row < surfaceHeight) {
            memory[row * pitch + column] = value;
        }
        ++column;
        ++inRow;
    }
};

void decodeRuns(const PcxPicture& picture, PixelWriter& out) {
    const std::int64_t total = pixelCount(picture);
    std::int64_t produced = 0;
    std::size_t pos = 0;
    while (produced < total) {
        const std::uint8_t b = picture.pixels[pos++];
        if (b < RUN_CODE) {
            ++produced;
            out.emit(b);
            continue;
        }
        const int count = b - RUN_CODE;
        const std::uint8_t value = picture.pixels[pos++];
        produced += count;
        for (int i = 0; i < count; ++i) {
            out.emit(value);
        }
    }
}

} // namespace

// See NOT-BUGS.md, "A picture's colours need their marker".
const std::uint8_t* pcxPalette(const std::uint8_t* data, std::size_t size) {
    PcxPicture picture{};
    if (!readHeader(data, size, picture) || picture.size < 1 ||
        data[size - PALETTE_SIZE - 1] != PALETTE_MARKER) {
        return nullptr;
    }
    // The picture must end before the marker.
    picture.size -= 1;
    return holdsWholePicture(picture) ? data + size - PALETTE_SIZE : nullptr;
}

bool readPcxFile(const char* fileName, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) {
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool decodePcx(IDirectDrawSurface* surface, const std::uint8_t* data, std::size_t size, int x,
               int y) {
    PcxPicture picture{};
    if (surface == nullptr || !readHeader(data, size, picture) || !holdsWholePicture(picture)) {
        return false;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (surface->GetSurfaceDesc(&desc) != DD_OK ||
        surface->Lock(nullptr, &desc, 0, nullptr) != DD_OK) {
        // A lost surface is repainted from its sources once it is restored.
        return false;
    }
    PixelWriter out{static_cast<std::uint8_t*>(desc.lpSurface),
                    desc.lPitch,
                    static_cast<std::int64_t>(desc.dwWidth),
                    static_cast<std::int64_t>(desc.dwHeight),
                    picture.width,
                    x,
                    x,
                    y,
                    0};
    decodeRuns(picture, out);
    surface->Unlock(nullptr);
    return true;
}

void loadPcx(IDirectDrawSurface* surface, const char* fileName, int paletteMode, int x, int y) {
    std::vector<std::uint8_t> bytes;
    if (!readPcxFile(fileName, bytes) || !decodePcx(surface, bytes.data(), bytes.size(), x, y)) {
        return;
    }
    if (paletteMode == PCX_PALETTE_APPLY) {
        loadPcxPalette(fileName);
    } else if (paletteMode == PCX_PALETTE_TARGET) {
        loadPcxTargetPalette(fileName);
    }
}
