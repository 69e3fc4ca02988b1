// The small services the frame pacing, the screens and the game rules share: the millisecond
// clock, the random-number generator, whole-degree sine and cosine tables, rectangle overlap
// and whole-file reading.
#pragma once

#include <cstdint>

// 1 when the millisecond clock reads the performance counter (set by checkOsPlatform).
extern int usePerformanceCounter;

struct TrigTable {
    std::int32_t sinTable[361];
    std::int32_t cosTable[361];
};
extern TrigTable trigTable;

std::uint32_t currentTimeMs();
int intervalElapsed(std::uint32_t start, std::uint32_t duration);

int randomBelow(int n);
void seedRandom();
// The generator's raw step (0..32767) and state, for the tests and the tools.
int randomNext();
void setRandomState(std::uint32_t state);
std::uint32_t randomState();

void buildTrigTables();
int sinLookup(int angle);
int cosLookup(int angle);
double sinReal(int angle);
double cosReal(int angle);
int polarX(int x, int angle, int radius);
int polarY(int y, int angle, int radius);

int rectsOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2);

// The whole file, or null; looked for in the working directory, then in its parent. The
// caller owns the buffer (release with delete[]); `size` receives its length when not null.
std::uint8_t* readWholeFile(const char* name, std::uint32_t* size = nullptr);
