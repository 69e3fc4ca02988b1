// Reading a whole data file into memory, and the numbers in it.
#pragma once

#include <cstdint>

// The whole file, or null; looked for in the working directory, then in its parent. The
// caller owns the buffer (release with delete[]); `size` receives its length when not null.
std::uint8_t* readWholeFile(const char* name, std::uint32_t* size = nullptr);

// Every number in every file the game reads or writes is little-endian, whatever the machine's
// own order: these read one from its bytes.
inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
