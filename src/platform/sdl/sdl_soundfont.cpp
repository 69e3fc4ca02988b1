/*
 * Picks a SoundFont path: the player's file when readable, else the first readable standard name
 * in the listed system directories.
 */
#include "platform/sdl/sdl_soundfont.h"

namespace {

const char* const SOUNDFONT_DIRECTORIES[] = {
    "/usr/share/sounds/sf2",
    "/usr/share/soundfonts",
    "/usr/local/share/sounds/sf2",
    "/usr/local/share/soundfonts",
};
// Best first: the full General MIDI set, the small one, whatever the system calls its default.
const char* const SOUNDFONT_NAMES[] = {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2",
                                       "default.sf2"};

} // namespace

std::string chooseSoundFont(const std::string& asked, const std::string& askedBy,
                            bool (*readable)(const std::string& path), std::string& complaint) {
    complaint.clear();
    if (!asked.empty()) {
        if (readable(asked)) {
            return asked;
        }
        // The complaint is set only when a non-empty choice cannot be read; the search then goes
        // on to the system's SoundFonts.
        complaint = "pelloid: the SoundFont " + asked + " (from " + askedBy +
                    ") cannot be read; using the system's SoundFont instead";
    }
    // Names form the outer loop, so a better name in any directory wins over a lesser name in an
    // earlier directory.
    for (const char* name : SOUNDFONT_NAMES) {
        for (const char* directory : SOUNDFONT_DIRECTORIES) {
            const std::string path = std::string(directory) + "/" + name;
            if (readable(path)) {
                return path;
            }
        }
    }
    // An empty path means no SoundFont could be read; the complaint is left as it was set above.
    return {};
}
