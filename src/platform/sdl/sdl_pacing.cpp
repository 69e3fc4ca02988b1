// The display's pace: the monotonic clock the whole backend reads, the display's refresh rate,
// and the wait for the next vertical blank. After a vsync present the display has just passed
// its blank; where the program presents without vsync, or vsync presents return at once, the
// wait sleeps to the next refresh by the clock.
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_parts.h"

#include <cerrno>
#include <ctime>

namespace sdl_display {

Pacing pacing;

} // namespace sdl_display

using namespace sdl_display;

namespace {

// Whether a vsync present really waits for the display. Some drivers and compositors return at
// once whatever was asked; frames paced by such presents would run flat out.
constexpr int QUICK_PRESENTS_TO_DISTRUST = 8;
bool vsyncHonoured = true;
int quickPresents = 0;
std::uint64_t lastPacedBlankUs = 0;

} // namespace

std::uint64_t sdlMonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// Sleeps until the moment on the monotonic clock; the kernel's timer wakes within a few tens of
// microseconds, so there is nothing to spin for.
void sdlSleepUntilUs(std::uint64_t moment) {
    const timespec until{static_cast<time_t>(moment / 1000000u),
                         static_cast<long>(moment % 1000000u) * 1000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int sdl_display::refreshRate() {
    SDL_DisplayMode mode{};
    if (sdlWindow != nullptr && SDL_GetWindowDisplayMode(sdlWindow, &mode) == 0 &&
        mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

// A vsync present that came back much sooner than a refresh period after the last blank the
// program met did not wait for the display; several in a row and the presents are no longer
// trusted to pace anything.
static void notePacedBlank(std::uint64_t now) {
    if (now - lastPacedBlankUs < sdlRefreshPeriodUs() / 2) {
        if (++quickPresents >= QUICK_PRESENTS_TO_DISTRUST) {
            vsyncHonoured = false;
        }
    } else {
        quickPresents = 0;
    }
    lastPacedBlankUs = now;
}

// After a vsync present the display has just passed its blank; otherwise (or where vsync
// presents turned out not to wait) sleep to the next one by the clock, counted from the last
// vsync present when there was one.
void backendWaitVerticalBlank() {
    sdlNoteWait();
    const std::uint64_t now = sdlMonotonicUs();
    pacing.lastBlankWaitUs = now;
    if (pacing.presentedSinceBlank) {
        pacing.presentedSinceBlank = false;
        notePacedBlank(now);
        if (vsyncHonoured) {
            return;
        }
    }
    const std::uint64_t next = sdlNextRefreshUs();
    sdlSleepUntilUs(next);
    pacing.lastBlankUs = next;
    lastPacedBlankUs = next;
}

std::uint64_t sdlRefreshPeriodUs() {
    return 1000000u / static_cast<std::uint64_t>(refreshRate());
}

// The display's next refresh on the monotonic clock, counted from the last vertical blank the
// program met.
std::uint64_t sdlNextRefreshUs() {
    const std::uint64_t now = sdlMonotonicUs();
    const std::uint64_t period = sdlRefreshPeriodUs();
    const std::uint64_t base = pacing.lastBlankUs <= now ? pacing.lastBlankUs : 0;
    return base + ((now - base) / period + 1) * period;
}
