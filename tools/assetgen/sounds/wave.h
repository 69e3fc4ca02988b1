// Writes 16-bit PCM WAV files as the game's sound loader reads them: a RIFF "WAVE" file with a
// "fmt " chunk, a "LIST" chunk naming the sound, and the "data" chunk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Converts samples in -1..1 to 16-bit values, rounding to the nearest step.
std::vector<int16_t> quantiseSamples(const std::vector<double>& samples);

std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int rate,
                                const std::string& title, const std::string& comment);
