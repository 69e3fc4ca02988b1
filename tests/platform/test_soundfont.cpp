// The SoundFont the music plays with: the player's choice when it can be read, else the
// system's.
#include "platform/sdl/sdl_soundfont.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::set<std::string> present;

bool fakeReadable(const std::string& path) {
    return present.count(path) != 0;
}

TEST(SoundFontChoice, TheNamedFileWhenItCanBeRead) {
    present = {"/home/me/mine.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
    std::string complaint;
    EXPECT_EQ(chooseSoundFont("/home/me/mine.sf2", fakeReadable, complaint), "/home/me/mine.sf2");
    EXPECT_EQ(complaint, "");
}

TEST(SoundFontChoice, AMissingNamedFileIsSaidAndTheSystemsIsUsed) {
    present = {"/usr/share/sounds/sf2/TimGM6mb.sf2"};
    std::string complaint;
    EXPECT_EQ(chooseSoundFont("/home/me/gone.sf2", fakeReadable, complaint),
              "/usr/share/sounds/sf2/TimGM6mb.sf2")
        << "a missing PELLOID_SOUNDFONT falls back to the system's SoundFont";
    EXPECT_EQ(complaint.rfind("pelloid: ", 0), 0u) << complaint;
    EXPECT_NE(complaint.find("/home/me/gone.sf2"), std::string::npos) << complaint;
    EXPECT_EQ(complaint.find('\n'), std::string::npos) << "one line";
}

TEST(SoundFontChoice, TheSystemsBestFirstAndNothingWhenThereIsNone) {
    present = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"};
    std::string complaint;
    EXPECT_EQ(chooseSoundFont(nullptr, fakeReadable, complaint),
              "/usr/share/soundfonts/FluidR3_GM.sf2");
    EXPECT_EQ(chooseSoundFont("", fakeReadable, complaint), "/usr/share/soundfonts/FluidR3_GM.sf2");
    EXPECT_EQ(complaint, "");
    present.clear();
    EXPECT_EQ(chooseSoundFont("/nowhere.sf2", fakeReadable, complaint), "");
    EXPECT_FALSE(complaint.empty());
}

} // namespace
