// The millisecond clock the frame pacing, the screens and the rules read.
#pragma once

#include <cstdint>

// 1 when the millisecond clock reads the performance counter (set by checkOsPlatform).
extern int usePerformanceCounter;

std::uint32_t currentTimeMs();
int intervalElapsed(std::uint32_t start, std::uint32_t duration);
