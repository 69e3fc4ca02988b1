#include "services/clock.h"

#include "platform/win/win.h"

int usePerformanceCounter = 0;

namespace {
std::uint32_t ticksPerMs = 0;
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
        ticksPerMs = static_cast<std::uint32_t>(frequency) / 1000u;
        // A counter slower than 1000 Hz gives no usable divisor: the plain clock serves.
        if (ticksPerMs == 0) {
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
    if (start > now) {
        return 1;
    }
    if (start + duration > now) {
        return 0;
    }
    return 1;
}
