/*
 * Linear congruential generator: the 32-bit state wraps, and randomNext returns bits 16..30,
 * 0..32767.
 */
#include "services/random.h"

#include "platform/win/win.h"

namespace {
std::uint32_t generatorState = 1;
} // namespace

// See NOT-BUGS.md, "A small random generator".
int randomNext() {
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

int randomBelow(int n) {
    return randomNext() % n;
}

// See NOT-BUGS.md, "300 games".
void seedRandom() {
    // Seeding leaves only 300 possible starting states.
    generatorState = timeGetTime() % 300u;
}

void setRandomState(std::uint32_t state) {
    generatorState = state;
}

std::uint32_t randomState() {
    return generatorState;
}
