// Which SoundFont the synthesizer loads.
#pragma once

#include <string>

// The player's SoundFont (`asked`, empty when none was chosen) when it can be read; otherwise
// the best of the system's standard SoundFonts that can be read, or "" when there is none. A
// chosen file that cannot be read is said in `complaint` (one line for stderr, empty when
// there is nothing to say), naming who chose it (`askedBy`: "--soundfont",
// "PELLOID_SOUNDFONT", the settings file's line): the player asked for it and should learn
// why it is not heard, and where to mend it.
std::string chooseSoundFont(const std::string& asked, const std::string& askedBy,
                            bool (*readable)(const std::string& path), std::string& complaint);
