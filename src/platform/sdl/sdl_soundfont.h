// Which SoundFont the synthesizer loads.
#pragma once

#include <string>

// The file PELLOID_SOUNDFONT names (`asked`, null or empty when unset) when it can be read;
// otherwise the best of the system's standard SoundFonts that can be read, or "" when there is
// none. A named file that cannot be read is said in `complaint` (one line for stderr, empty
// when there is nothing to say): the player asked for it and should learn why it is not heard.
std::string chooseSoundFont(const char* asked, bool (*readable)(const std::string& path),
                            std::string& complaint);
