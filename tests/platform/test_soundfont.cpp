// The SoundFont the music plays with: the player's choice when it can be read, else the
// system's.
#include "platform/sdl/sdl_soundfont.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The paths the fake reader treats as readable; each test sets it before choosing, so no real file
// is looked at.
std::set<std::string> present;

// Stands in for the readability check handed to chooseSoundFont: a path counts as readable only
// when it is in `present`.
bool fakeReadable(const std::string& path) {
    return present.count(path) != 0;
}

TEST(SoundFontChoice, TheNamedFileWhenItCanBeRead) {
    present = {"/home/me/mine.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
    std::string complaint;
    EXPECT_EQ(chooseSoundFont("/home/me/mine.sf2", "--soundfont", fakeReadable, complaint),
              "/home/me/mine.sf2");
    EXPECT_EQ(complaint, "");
}

TEST(SoundFontChoice, AMissingNamedFileIsSaidWithWhoNamedItAndTheSystemsIsUsed) {
    present = {"/usr/share/sounds/sf2/TimGM6mb.sf2"};
    std::string complaint;
    // The second argument says where the name came from: an option in the first test, a config
    // file line here, an environment variable in the last.
    EXPECT_EQ(chooseSoundFont("/home/me/gone.sf2", "/home/me/.config/pelloid/pelloid.conf:4",
                              fakeReadable, complaint),
              "/usr/share/sounds/sf2/TimGM6mb.sf2")
        << "a chosen SoundFont that cannot be read falls back to the system's";
    EXPECT_EQ(complaint, "pelloid: the SoundFont /home/me/gone.sf2 (from "
                         "/home/me/.config/pelloid/pelloid.conf:4) cannot be read; using the "
                         "system's SoundFont instead")
        << "one line naming the file and where it was chosen";
}

TEST(SoundFontChoice, TheSystemsBestFirstAndNothingWhenThereIsNone) {
    present = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"};
    std::string complaint;
    // Both system files are readable, and FluidR3_GM is chosen over TimGM6mb.
    EXPECT_EQ(chooseSoundFont("", "", fakeReadable, complaint),
              "/usr/share/soundfonts/FluidR3_GM.sf2");
    EXPECT_EQ(complaint, "");
    present.clear();
    // With nothing readable, not even a system SoundFont, the result is empty; `complaint` was
    // empty before, so this call filled it.
    EXPECT_EQ(chooseSoundFont("/nowhere.sf2", "PELLOID_SOUNDFONT", fakeReadable, complaint), "");
    EXPECT_FALSE(complaint.empty());
}

} // namespace
