/*
 * Provides the millisecond clock, a linear congruential random generator, the whole-degree trig
 * tables, a rectangle overlap test and whole-file reading. The clock reads timeGetTime, or the
 * performance counter when checkOsPlatform has set usePerformanceCounter. The generator's single
 * state word is shared by every caller and can be read and set for demos and tests.
 */
#include "shell/timing.h"

#include "platform/win/win.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

int usePerformanceCounter = 0;
TrigTable trigTable;

namespace {
// Counter ticks per millisecond, worked out on the first counter read and then kept; 0 means not
// yet known.
std::uint32_t ticksPerMs = 0;
std::uint32_t generatorState = 1;

int tableIndex(int angle) {
    if (angle >= 0) {
        // 725 gives 5; negative angles take the branch below, where -1 gives 359.
        return angle % 360;
    }
    // -360 and its multiples land on entry 360, which is why the tables have 361 entries.
    return 360 - ((-angle) % 360);
}
} // namespace

// See NOT-BUGS.md, "The clock may jump back".
std::uint32_t currentTimeMs() {
    if (usePerformanceCounter == 0) {
        return timeGetTime();
    }
    if (ticksPerMs == 0) {
        std::int64_t frequency = 0;
        if (!QueryPerformanceFrequency(&frequency)) {
            return timeGetTime();
        }
        // For example, a 3,579,545 Hz counter gives 3579 ticks per millisecond.
        ticksPerMs = static_cast<std::uint32_t>(frequency) / 1000u;
        // A counter slower than 1000 Hz gives no usable divisor: the plain clock serves.
        if (ticksPerMs == 0) {
            // The flag is cleared, so every later call reads timeGetTime directly.
            usePerformanceCounter = 0;
            return timeGetTime();
        }
    }
    std::int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    return static_cast<std::uint32_t>(counter) / ticksPerMs;
}

// See NOT-BUGS.md, "The clock may jump back".
int intervalElapsed(std::uint32_t start, std::uint32_t duration) {
    const std::uint32_t now = currentTimeMs();
    // A start later than now, as after the clock jumps back, counts as elapsed, so a wait cannot
    // hang.
    if (start > now) {
        return 1;
    }
    // With start 1000 and duration 500, a now of 1499 gives 0 and a now of 1500 gives 1.
    if (start + duration > now) {
        return 0;
    }
    return 1;
}

// See NOT-BUGS.md, "A small random generator".
int randomNext() {
    // Wraps modulo 2^32. The result is bits 16 to 30 of the new state, in the range 0..32767.
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

int randomBelow(int n) {
    // For positive n, results fall in 0..n-1.
    return randomNext() % n;
}

// See NOT-BUGS.md, "300 games".
void seedRandom() {
    // The clock can give only 300 starting states, 0 to 299.
    generatorState = timeGetTime() % 300u;
}

void setRandomState(std::uint32_t state) {
    generatorState = state;
}

std::uint32_t randomState() {
    return generatorState;
}

// See NOT-BUGS.md, "Short pi".
void buildTrigTables() {
    for (int i = 0; i <= 360; ++i) {
        const double radians = i * 3.14159 / 180;
        trigTable.sinTable[i] = static_cast<std::int32_t>(std::sin(radians) * 1024);
        trigTable.cosTable[i] = static_cast<std::int32_t>(std::cos(radians) * 1024);
    }
}

int sinLookup(int angle) {
    return trigTable.sinTable[tableIndex(angle)];
}

int cosLookup(int angle) {
    return trigTable.cosTable[tableIndex(angle)];
}

double sinReal(int angle) {
    return sinLookup(angle) / 1024.0;
}

double cosReal(int angle) {
    return cosLookup(angle) / 1024.0;
}

int polarX(int x, int angle, int radius) {
    return x + (radius * cosLookup(angle)) / 1024;
}

int polarY(int y, int angle, int radius) {
    return y + (radius * sinLookup(angle)) / 1024;
}

int rectsOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
    const int w1 = r1 - l1;
    const int h1 = b1 - t1;
    const int w2 = r2 - l2;
    const int h2 = b2 - t2;
    // Distances between the two rectangles' centres, with half sizes rounded down.
    const int dx = std::abs((l1 + w1 / 2) - (l2 + w2 / 2));
    const int dy = std::abs((t1 + h1 / 2) - (t2 + h2 / 2));
    // Touching edges count as overlap: (0,0,10,10) and (10,0,20,10) have centres 10 apart and half
    // widths that sum to 10.
    if ((w1 + w2) / 2 >= dx && (h1 + h2) / 2 >= dy) {
        return 1;
    }
    if (dx < w1 / 2 && dy < h1 / 2) {
        return 1;
    }
    return 0;
}

std::uint8_t* readWholeFile(const char* name, std::uint32_t* size) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        const std::string parent = std::string("../") + name;
        // A parent path of 260 characters or more is not tried.
        if (parent.size() >= 260) {
            return nullptr;
        }
        file = std::fopen(parent.c_str(), "rb");
        if (file == nullptr) {
            return nullptr;
        }
    }
    std::uint8_t* buffer = nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    if (length >= 0 && length <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
        // An empty file still gets a one-byte buffer, so it comes back non-null with size 0.
        buffer = new (std::nothrow) std::uint8_t[length > 0 ? length : 1];
        // A short read frees the buffer and returns null, so a caller never sees a partly filled
        // file.
        if (buffer != nullptr && std::fread(buffer, 1, static_cast<size_t>(length), file) !=
                                     static_cast<size_t>(length)) {
            delete[] buffer;
            buffer = nullptr;
        }
    }
    std::fclose(file);
    // size is written only when a buffer is returned.
    if (buffer != nullptr && size != nullptr) {
        *size = static_cast<std::uint32_t>(length);
    }
    return buffer;
}
