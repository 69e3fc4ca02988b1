// Palettes and fades: the copy of the colours last given to the palette object, the target a
// fade-in moves toward, the fades themselves and the colour cycling of the screens.
#include "video/palette.h"

#include "video/display.h"
#include "video/pcx.h"
#include "video/present.h"

#include <cstring>
#include <vector>

PALETTEENTRY currentPalette[256];
PALETTEENTRY targetPalette[256];

namespace {

constexpr PALETTEENTRY BLACK{0, 0, 0, 0};

bool validRange(int first, int last) {
    return first >= 0 && last <= 255 && first <= last;
}

// Hands entries first..last of the current palette to the palette object.
void applyRange(int first, int last) {
    if (display.palette == nullptr) {
        return;
    }
    display.palette->SetEntries(0, static_cast<DWORD>(first), static_cast<DWORD>(last - first + 1),
                                &currentPalette[first]);
}

// The 256 colours stored in the last 768 bytes of a PCX file. A file that cannot be read, or
// that the picture reader would refuse or whose palette lacks its marker, gives nothing, and the
// caller keeps its colours.
bool readPcxColours(const char* fileName, PALETTEENTRY* colours) {
    std::vector<std::uint8_t> bytes;
    if (!readPcxFile(fileName, bytes)) {
        return false;
    }
    const std::uint8_t* p = pcxPalette(bytes.data(), bytes.size());
    if (p == nullptr) {
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        colours[i] = PALETTEENTRY{p[0], p[1], p[2], 0};
        p += 3;
    }
    return true;
}

// One channel one step closer to black; true when it changed.
bool stepDown(std::uint8_t& c, int step) {
    if (c == 0) {
        return false;
    }
    c = c < step ? 0 : static_cast<std::uint8_t>(c - step);
    return true;
}

// One channel one step closer to its target; true when it changed.
bool stepToward(std::uint8_t& c, std::uint8_t t, int step) {
    if (c < t) {
        c = t - c < step ? t : static_cast<std::uint8_t>(c + step);
        return true;
    }
    if (c > t) {
        c = c - t < step ? t : static_cast<std::uint8_t>(c - step);
        return true;
    }
    return false;
}

bool fadeOutPass(int step, int first, int last) {
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        PALETTEENTRY& e = currentPalette[i];
        changed |= stepDown(e.peRed, step);
        changed |= stepDown(e.peGreen, step);
        changed |= stepDown(e.peBlue, step);
    }
    return changed;
}

bool fadeInPass(int step, int first, int last) {
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        PALETTEENTRY& e = currentPalette[i];
        const PALETTEENTRY& t = targetPalette[i];
        changed |= stepToward(e.peRed, t.peRed, step);
        changed |= stepToward(e.peGreen, t.peGreen, step);
        changed |= stepToward(e.peBlue, t.peBlue, step);
    }
    return changed;
}

} // namespace

void createPalette() {
    std::memset(currentPalette, 0, sizeof(currentPalette));
    std::memset(targetPalette, 0, sizeof(targetPalette));
    if (display.directDraw == nullptr) {
        return;
    }
    if (display.directDraw->CreatePalette(DDPCAPS_8BIT, currentPalette, &display.palette,
                                          nullptr) != DD_OK) {
        return;
    }
    display.frontSurface->SetPalette(display.palette);
}

void loadPcxPalette(const char* fileName) {
    if (readPcxColours(fileName, currentPalette)) {
        applyRange(0, 255);
    }
}

void loadPcxTargetPalette(const char* fileName) {
    readPcxColours(fileName, targetPalette);
}

// Every pass is shown and waited for, the last one (which changes nothing) included.
void fadePalette(int delayFrames, int step, int first, int last, int direction) {
    if (windowedBuild == 1) {
        return;
    }
    if ((direction != FADE_OUT && direction != FADE_IN) || step < 1 || !validRange(first, last)) {
        return;
    }
    bool changed = true;
    while (changed) {
        changed =
            direction == FADE_OUT ? fadeOutPass(step, first, last) : fadeInPass(step, first, last);
        applyRange(first, last);
        waitFrames(delayFrames);
    }
}

void fadeWholePalette(int direction) {
    fadePalette(1, 6, 0, 255, direction);
}

void cyclePaletteUp(int first, int last, int wrap) {
    if (windowedBuild == 1 || !validRange(first, last)) {
        return;
    }
    const PALETTEENTRY saved = wrap == 1 ? currentPalette[last] : BLACK;
    for (int i = last; i > first; --i) {
        currentPalette[i] = currentPalette[i - 1];
    }
    currentPalette[first] = saved;
    applyRange(first, last);
}

void cyclePaletteDown(int first, int last, int wrap) {
    if (windowedBuild == 1 || !validRange(first, last)) {
        return;
    }
    const PALETTEENTRY saved = wrap == 1 ? currentPalette[first] : BLACK;
    for (int i = first; i < last; ++i) {
        currentPalette[i] = currentPalette[i + 1];
    }
    currentPalette[last] = saved;
    applyRange(first, last);
}

void cycleColourList(int index, int count, int* values) {
    if (windowedBuild == 1 || values == nullptr || count < 3) {
        return;
    }
    const int r = values[0];
    const int g = values[1];
    const int b = values[2];
    for (int i = 0; i + 3 < count; ++i) {
        values[i] = values[i + 3];
    }
    values[count - 3] = r;
    values[count - 2] = g;
    values[count - 1] = b;
    setPaletteEntry(index, values[0], values[1], values[2]);
}

void setPaletteEntry(int index, int red, int green, int blue) {
    if (windowedBuild == 1 || index < 0 || index > 255) {
        return;
    }
    currentPalette[index] =
        PALETTEENTRY{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(blue), 0};
    applyRange(index, index);
}
