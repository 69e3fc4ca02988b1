/*
 * Stands in for the platform backend in runs with no window or sound device. A virtual clock in
 * microseconds moves only when the program sleeps or waits for the vertical blank. Events come
 * from the driver's hook, and message boxes take queued answers. Each present copies the front
 * surface and its palette into a kept picture. The runner sets the clock, refresh rate and display
 * capabilities through the setters, and writeScreenshot turns the kept picture into an RGB PNG
 * built by hand with zlib's compress2 and crc32.
 */
#include "platform/headless/headless.h"

#include "data/data_layout.h"
#include "platform/backend.h"
#include "platform/win/win.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>
#include <zlib.h>

namespace {

// Virtual time in microseconds, starting at one second; it moves only through the setters,
// backendSleepUntil and backendWaitVerticalBlank.
std::uint64_t clockUs = 1000 * 1000ull;
int refreshHz = 60;
bool displayHardware = true;
std::uint32_t displayVideoMemoryFree = 8u << 20;
HeadlessEventHook eventHook = nullptr;
std::deque<int> answers;
std::string boxLog;
std::uint8_t shownPixels[SCREEN_WIDTH * SCREEN_HEIGHT];
PALETTEENTRY shownPalette[256];

// Microseconds per refresh, truncated: 60 Hz gives 16666. refreshHz stays positive because its
// setter replaces zero or negative rates with 60, so this never divides by zero.
std::uint64_t refreshPeriodUs() {
    return 1000000ull / static_cast<std::uint64_t>(refreshHz);
}

// The low four bits of the box type pick the button set. With no queued answer, the box gets the
// choice that lets the program go on.
int defaultAnswer(unsigned int type) {
    switch (type & 0xF) {
    case MB_YESNO:
        return IDYES;
    case MB_ABORTRETRYIGNORE:
        return IDIGNORE;
    default:
        return IDOK;
    }
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// One PNG chunk: the big-endian body length, the four-byte type, the body, then a CRC-32 taken
// over the type and body only, not the length.
void putChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& body) {
    putU32(out, static_cast<std::uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, static_cast<std::uint32_t>(
                    crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

} // namespace

void setHeadlessEventHook(HeadlessEventHook hook) {
    eventHook = hook;
}

void setHeadlessClock(std::uint32_t ms) {
    clockUs = static_cast<std::uint64_t>(ms) * 1000;
}

void setHeadlessRefreshRate(int hz) {
    refreshHz = hz > 0 ? hz : 60;
}

void advanceHeadlessClock(std::uint32_t ms) {
    clockUs += static_cast<std::uint64_t>(ms) * 1000;
}

void queueMessageBoxAnswer(int answer) {
    answers.push_back(answer);
}

const std::string& headlessMessageBoxLog() {
    return boxLog;
}

const std::uint8_t* headlessShownPixels() {
    return shownPixels;
}

const PALETTEENTRY* headlessShownPalette() {
    return shownPalette;
}

// Each row is a filter byte 0 (none) followed by SCREEN_WIDTH RGB triples looked up through the
// shown palette, so the raw image is SCREEN_HEIGHT * (1 + SCREEN_WIDTH * 3) bytes before
// compression at level 6.
bool writeScreenshot(const std::string& path) {
    std::vector<std::uint8_t> raw;
    raw.reserve(SCREEN_HEIGHT * (1 + SCREEN_WIDTH * 3));
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        raw.push_back(0);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const PALETTEENTRY& c = shownPalette[shownPixels[y * SCREEN_WIDTH + x]];
            raw.push_back(c.peRed);
            raw.push_back(c.peGreen);
            raw.push_back(c.peBlue);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        return false;
    }
    packed.resize(packedSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putU32(header, SCREEN_WIDTH);
    putU32(header, SCREEN_HEIGHT);
    // Bit depth 8, colour type 2 (truecolour RGB), compression 0, filter 0, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Both the write and the close must succeed, since a failed close can leave buffered bytes
    // unwritten.
    return std::fclose(f) == 0 && ok;
}

// ---- The backend

std::uint32_t backendTimeMs() {
    return static_cast<std::uint32_t>(clockUs / 1000);
}

void backendSleepUntil(std::uint32_t deadline) {
    // The difference is taken as signed 32-bit, so a deadline already past counts as not ahead and
    // leaves the clock alone, even across the wrap of the millisecond counter. For example,
    // deadline 900 at time 1000 gives -100.
    const std::int32_t ahead = static_cast<std::int32_t>(deadline - backendTimeMs());
    if (ahead > 0) {
        clockUs += static_cast<std::uint64_t>(ahead) * 1000;
    }
}

// The name "game" gives ".game-headless.lock", a hidden file in the working directory.
std::string backendLockPath(const char* name) {
    return std::string(".") + name + "-headless.lock";
}

bool backendCreateWindow(const char*) {
    return true;
}
void backendShowWindow(bool) {}
void backendDestroyWindow() {}

void backendPumpEvents(bool wait) {
    if (eventHook != nullptr) {
        eventHook(wait);
    } else if (wait) {
        // Nobody drives this run: close the window rather than wait forever.
        postPlatformMessage(WM_CLOSE, 0, 0);
    }
}

// Every box is logged and echoed to stderr before it is answered. Queued answers are used first
// in, first out, whatever the box type.
int backendMessageBox(const char* text, const char* caption, unsigned int type) {
    boxLog += std::string(caption) + ": " + text + "\n";
    std::fprintf(stderr, "message box: %s: %s\n", caption, text);
    if (answers.empty()) {
        return defaultAnswer(type);
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void backendCursorMoved(int, int) {}

// Headless runs take their pictures with the script's `screenshot`: nothing to hold.
void backendHoldPicture(std::uint64_t) {}

bool backendOpenDisplay() {
    return true;
}

BackendDisplayInfo backendDisplayInfo() {
    return BackendDisplayInfo{displayHardware, displayVideoMemoryFree, refreshHz};
}

void setHeadlessDisplayCapabilities(bool hardware, std::uint32_t videoMemoryFree) {
    displayHardware = hardware;
    displayVideoMemoryFree = videoMemoryFree;
}

// The palette is copied every time. Pixels are copied as whole rows when everything is set,
// otherwise only within the given rectangles, whose bounds are taken to lie inside the screen.
// Source rows are pitch bytes apart; kept rows are SCREEN_WIDTH apart.
void backendPresent(const std::uint8_t* pixels, int pitch, const PALETTEENTRY* palette,
                    const RECT* rects, int rectCount, bool everything) {
    std::memcpy(shownPalette, palette, sizeof(shownPalette));
    if (everything) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            std::memcpy(&shownPixels[y * SCREEN_WIDTH], &pixels[y * pitch], SCREEN_WIDTH);
        }
        return;
    }
    for (int i = 0; i < rectCount; ++i) {
        const RECT& r = rects[i];
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(&shownPixels[y * SCREEN_WIDTH + r.left], &pixels[y * pitch + r.left],
                        r.right - r.left);
        }
    }
}

// The loop never spins; it waits through backendIdleUntilRefresh, which gives the driver its turn
// without moving the clock.
bool backendLoopSpinning() {
    return false;
}

void backendIdleUntilRefresh() {
    backendPumpEvents(false);
}

// Moves the clock to the next refresh boundary strictly after now. At 60 Hz (period 16666) and
// clock 1000000, 1000000 / 16666 = 60, so the clock becomes 61 * 16666 = 1016626. A clock exactly
// on a boundary still advances a full period.
void backendWaitVerticalBlank() {
    const std::uint64_t period = refreshPeriodUs();
    clockUs = (clockUs / period + 1) * period;
}
