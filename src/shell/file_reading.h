// Reading a whole data file into memory.
#pragma once

#include <cstdint>

// The whole file, or null; looked for in the working directory, then in its parent. The
// caller owns the buffer (release with delete[]); `size` receives its length when not null.
std::uint8_t* readWholeFile(const char* name, std::uint32_t* size = nullptr);
