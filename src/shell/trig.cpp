/*
 * Fills 361-entry sine and cosine tables, in 1024ths, and answers whole-degree lookups and polar
 * steps from them. buildTrigTables must run before any lookup, because the global table starts
 * zeroed.
 */
#include "shell/trig.h"

#include <cmath>

TrigTable trigTable;

namespace {
int tableIndex(int angle) {
    if (angle >= 0) {
        return angle % 360;
    }
    // -360 and its multiples land on entry 360, which is why the tables have 361 entries.
    return 360 - ((-angle) % 360);
}
} // namespace

// See NOT-BUGS.md, "Short pi".
void buildTrigTables() {
    for (int i = 0; i <= 360; ++i) {
        const double radians = i * 3.14159 / 180;
        // The cast truncates toward zero; for example, cos 0 gives 1024.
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
    // With x = 100, angle 60 and radius 50, the cosine entry 512 gives 100 + 25600/1024 = 125; the
    // division truncates toward zero.
    return x + (radius * cosLookup(angle)) / 1024;
}

int polarY(int y, int angle, int radius) {
    return y + (radius * sinLookup(angle)) / 1024;
}
