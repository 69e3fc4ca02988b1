// The game's one random-number generator, which every random choice of the rules draws from.
#pragma once

#include <cstdint>

int randomBelow(int n);
void seedRandom();
// The generator's raw step (0..32767) and state, for the tests and the tools.
int randomNext();
void setRandomState(std::uint32_t state);
std::uint32_t randomState();
