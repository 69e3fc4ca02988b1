// The player's settings file and the settings' options: every line or file that cannot be used
// is named in exactly one line and the rest still applies; the command line wins over the
// environment, which wins over the file; the file of defaults is written only where none is.
#include "platform/controls/settings.h"
#include "platform/controls/settings_file.h"
#include "platform/controls/settings_table.h"
#include "support/as_player.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace settings_test {
namespace {

namespace fs = std::filesystem;

// Every unknown-key complaint ends with this list of the seven accepted keys.
const char* const KNOWN =
    "(the settings are fullscreen, scaling, music-volume, effects-volume, soundfont, "
    "paddle-keys-speed, paddle-pad-speed)";

// A folder of its own for each test, gone after it.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelloid_settings_XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so pattern then names the folder it created. A
        // failed ASSERT here stops the test before it runs.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The file is not created; each test decides whether it exists and what it holds.
        chosen.file = folder + "/pelloid.conf";
    }
    void TearDown() override {
        std::error_code ignored;
        // One test chmods the file to 0, so full owner permissions are restored before removing
        // it. The error_code overload keeps a missing file or folder from throwing.
        fs::permissions(chosen.file, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    void writeFile(const std::string& bytes) {
        // The temporary stream is closed at the end of the statement. Binary mode keeps \r\n and a
        // byte order mark exactly as given.
        std::ofstream(chosen.file, std::ios::binary) << bytes;
    }

    std::vector<std::string> readText(const std::string& text) {
        std::vector<std::string> complaints;
        // Parses text straight from memory. chosen.file is used only to name the source in
        // complaints.
        readSettingsText(text, chosen, complaints);
        return complaints;
    }

    std::vector<std::string> readFile(SettingsFileState expected) {
        std::vector<std::string> complaints;
        // EXPECT rather than ASSERT, so a wrong state is reported and the complaints are still
        // returned for checking.
        EXPECT_EQ(readSettingsFile(chosen, complaints), expected);
        return complaints;
    }

    std::string folder;
    ChosenSettings chosen;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- Lines that cannot be used: one line each naming the file, the line and what is wrong;
// the lines around it still apply.

struct BadLine {
    const char* what;
    std::string line;
    std::string complaint;
};

TEST_F(SettingsTest, EachBadLineIsNamedOnceAndTheOthersStillApply) {
    // Every case ends with a single complaint, so none may also trip a second rule.
    const BadLine cases[] = {
        {"an unknown key", "volume = 5", std::string("unknown setting 'volume' ") + KNOWN},
        {"a key in another case", "Music-Volume = 5",
         std::string("unknown setting 'Music-Volume' ") + KNOWN},
        {"a value that is not one of the key's", "fullscreen = maybe",
         "fullscreen must be yes or no, not 'maybe'"},
        {"yes and no only, no synonyms", "fullscreen = true",
         "fullscreen must be yes or no, not 'true'"},
        {"values in lower case only", "scaling = Smooth",
         "scaling must be sharp, integer or smooth, not 'Smooth'"},
        {"a volume out of range", "effects-volume = 101",
         "effects-volume must be a whole number from 0 to 100, not '101'"},
        {"a volume with a sign", "effects-volume = -0",
         "effects-volume must be a whole number from 0 to 100, not '-0'"},
        {"a volume that is not a whole number", "effects-volume = 50%",
         "effects-volume must be a whole number from 0 to 100, not '50%'"},
        {"a speed under the slowest", "paddle-keys-speed = 24",
         "paddle-keys-speed must be a whole number from 25 to 400, not '24'"},
        {"a speed over the fastest", "paddle-pad-speed = 401",
         "paddle-pad-speed must be a whole number from 25 to 400, not '401'"},
        {"an empty number",
         "effects-volume =", "effects-volume must be a whole number from 0 to 100, not ''"},
        {"a SoundFont not from the root", "soundfont = fonts/my.sf2",
         "soundfont must be empty or a path starting with /, not 'fonts/my.sf2'"},
        {"# after a value is part of it", "fullscreen = no # a window",
         "fullscreen must be yes or no, not 'no # a window'"},
        {"no =", "fullscreen no", "not a 'key = value' line"},
        {"no key", "= 5", "not a 'key = value' line"},
        {"a section", "[pelloid]", "sections ('[...]') are not used in this file"},
        {"a section that is not closed", "  [pelloid",
         "sections ('[...]') are not used in this file"},
        {"a line longer than the reader holds", "soundfont = /" + std::string(185, 'a'),
         "longer than 197 bytes"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh ChosenSettings per case keeps one case's values and origins from leaking into
        // the next.
        chosen = ChosenSettings{};
        chosen.file = "/home/me/.config/pelloid/pelloid.conf";
        const std::vector<std::string> complaints =
            readText("music-volume = 30\n" + c.line + "\neffects-volume = 40\n");
        EXPECT_EQ(complaints, std::vector<std::string>{"/home/me/.config/pelloid/pelloid.conf:2: " +
                                                       c.complaint})
            << "a bad line is named once, FILE:LINE: what is wrong";
        EXPECT_EQ(chosen.settings.musicVolume, 30) << "the line before a bad one still applies";
        EXPECT_EQ(chosen.settings.effectsVolume, 40) << "the line after a bad one still applies";
        // A default-constructed Settings supplies the values that a rejected line must leave
        // alone.
        const Settings defaults;
        EXPECT_EQ(chosen.settings.fullscreen, defaults.fullscreen) << "a bad value changes nothing";
        EXPECT_EQ(chosen.settings.scaling, defaults.scaling) << "a bad value changes nothing";
        EXPECT_EQ(chosen.settings.soundfont, defaults.soundfont) << "a bad line changes nothing";
        EXPECT_EQ(chosen.settings.paddleKeysSpeed, defaults.paddleKeysSpeed);
        EXPECT_EQ(chosen.settings.paddlePadSpeed, defaults.paddlePadSpeed);
    }
}

TEST_F(SettingsTest, AKeyGivenTwiceTakesItsLastValueAndTheLaterLineSaysSo) {
    const std::vector<std::string> complaints =
        readText("scaling = smooth\n\nscaling = integer\nscaling = big\n");
    EXPECT_EQ(chosen.settings.scaling, Scaling::Integer) << "the last good value wins";
    EXPECT_EQ(chosen.origins[1].line, 3);
    EXPECT_EQ(complaints, (std::vector<std::string>{
                              chosen.file + ":3: scaling is set again (first on line 1); this "
                                            "line wins",
                              chosen.file + ":4: scaling must be sharp, integer or smooth, not "
                                            "'big'"}));
}

// ---- A good file in every form a player may write it: comments, blank and indented lines,
// Windows line ends, a byte order mark, spaces around =, an INI file's ; comment after a value.

TEST_F(SettingsTest, AGoodFileSetsEveryKeyAndSaysNothing) {
    // Line numbers count the BOM line as 1 and the blank line as 3. The last line has no line end.
    writeFile("\xEF\xBB\xBF# my settings\r\n"
              "fullscreen = no\r\n"
              "\r\n"
              "  scaling=integer\r\n"
              "; music a little softer\r\n"
              "music-volume = 50 ; half\r\n"
              "\teffects-volume\t=\t0\t\r\n"
              "soundfont = /home/me/sf2/My Font #2.sf2\r\n"
              "paddle-keys-speed = 25\r\n"
              "paddle-pad-speed = 400");
    EXPECT_EQ(readFile(SettingsFileState::Read), std::vector<std::string>{});
    const Settings& s = chosen.settings;
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.scaling, Scaling::Integer) << "an indented line is a line of its own";
    EXPECT_EQ(s.musicVolume, 50) << "a ; after a space begins a comment";
    EXPECT_EQ(s.effectsVolume, 0);
    // A # inside a value is kept, whereas " ;" in the music line starts a comment.
    EXPECT_EQ(s.soundfont, "/home/me/sf2/My Font #2.sf2") << "spaces and # inside a value stay";
    EXPECT_EQ(s.soundfontNamedBy, chosen.file + ":8") << "the SoundFont's line, for its complaint";
    EXPECT_EQ(s.paddleKeysSpeed, 25) << "the slowest speed is 25 %";
    EXPECT_EQ(s.paddlePadSpeed, 400) << "the fastest speed is 400 %";
    // Key order matches KNOWN: fullscreen, scaling, music-volume, effects-volume, soundfont,
    // paddle-keys-speed, paddle-pad-speed.
    const int lines[SETTING_COUNT] = {2, 4, 6, 7, 8, 9, 10};
    for (int key = 0; key < SETTING_COUNT; ++key) {
        EXPECT_EQ(chosen.origins[key].source, SettingSource::File) << settingKeys()[key].name;
        EXPECT_EQ(chosen.origins[key].line, lines[key]) << settingKeys()[key].name;
    }
}

TEST_F(SettingsTest, ALineOfTheLongestLengthIsTakenWhole) {
    // 197 bytes: inih's own buffer must hold it all, or the path would come back cut.
    const std::string path = "/" + std::string(180, 'f') + ".sf2";
    const std::string line = "soundfont = " + path;
    // ASSERT, so a change to the limit fails here rather than testing a line of some other length.
    ASSERT_EQ(line.size(), SETTINGS_LINE_LONGEST);
    EXPECT_EQ(readText(line + "\n"), std::vector<std::string>{});
    EXPECT_EQ(chosen.settings.soundfont, path);
}

// ---- Files that cannot be used at all: one line naming the file; nothing of it applies.

struct BadFile {
    const char* what;
    void (*make)(const std::string& path);
    std::string complaint;
};

// A free function, because the capture-less lambdas below must convert to plain function pointers
// and cannot reach the fixture.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SettingsTest, EachUnusableFileIsNamedOnceAndTheDefaultsStand) {
    const BadFile cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         "a folder, not a settings file"},
        {"a link to itself", [](const std::string& path) { fs::create_symlink(path, path); },
         "cannot be read (Too many levels of symbolic links)"},
        {"a link to nothing",
         [](const std::string& path) { fs::create_symlink(path + ".gone", path); },
         "a link that leads nowhere"},
        {"a pipe, which must not hold the start",
         [](const std::string& path) { mkfifo(path.c_str(), 0600); }, "not a plain file"},
        {"one byte over the largest",
         [](const std::string& path) {
             // 18 bytes of "music-volume = 10\n" plus SETTINGS_FILE_LARGEST - 17 give one byte
             // more than the limit.
             writeBytes(path, "music-volume = 10\n" + std::string(SETTINGS_FILE_LARGEST - 17, '#'));
         },
         "larger than 65536 bytes, too large for a settings file"},
        {"a NUL byte",
         [](const std::string& path) {
             // The explicit length 36 (18 + 16 + NUL + newline) keeps the embedded NUL, which the
             // char* constructor would stop at.
             writeBytes(path, std::string("music-volume = 10\nscaling = smooth\0\n", 36));
         },
         "not text (a NUL byte on line 2)"},
        {"a control character",
         [](const std::string& path) { writeBytes(path, "music-volume = 10\n\x1B[2J\n"); },
         "not text (a control character on line 2)"},
        {"Latin-1, not UTF-8",
         [](const std::string& path) {
             writeBytes(path, "music-volume = 10\n\nsoundfont = /caf\xE9.sf2\n");
         },
         "not UTF-8 text (line 3)"},
        {"UTF-8 cut short at the end",
         [](const std::string& path) { writeBytes(path, "music-volume = 10\n# \xE2\x82"); },
         "not UTF-8 text (line 2)"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // A case may leave behind a folder, a link or a pipe, which writing a new file over it
        // would not replace.
        fs::remove_all(chosen.file, ignored);
        chosen = ChosenSettings{};
        chosen.file = folder + "/pelloid.conf";
        c.make(chosen.file);
        EXPECT_EQ(readFile(SettingsFileState::Unusable),
                  std::vector<std::string>{chosen.file + ": " + c.complaint})
            << "a file that cannot be used is named once, FILE: what is wrong";
        // 100 is the default music volume: the file's music-volume = 10 must not take effect.
        EXPECT_EQ(chosen.settings.musicVolume, 100) << "nothing of an unusable file applies";
        // origins[2] is music-volume; it stays Default when the file is rejected as a whole.
        EXPECT_EQ(chosen.origins[2].source, SettingSource::Default);
    }
}

TEST_F(SettingsTest, AFileOfTheLargestSizeIsReadAndAMissingOneIsNoFault) {
    // Reading happens before anything is written, so the file is absent.
    EXPECT_EQ(readFile(SettingsFileState::Missing), std::vector<std::string>{})
        << "no settings file is the usual case: nothing to say";
    // 18 + (SETTINGS_FILE_LARGEST - 18) bytes land exactly on the limit, one byte under the
    // rejected case.
    writeFile("music-volume = 10\n" + std::string(SETTINGS_FILE_LARGEST - 18, '#'));
    EXPECT_EQ(readFile(SettingsFileState::Read), std::vector<std::string>{});
    EXPECT_EQ(chosen.settings.musicVolume, 10) << "64 KiB is still a settings file";
}

TEST_F(SettingsTest, AFileThePlayerMayNotReadIsNamed) {
    writeFile("music-volume = 10\n");
    chmod(chosen.file.c_str(), 0);
    chmod(folder.c_str(), 0755); // root may read anything: the player ("nobody") reads it
    const std::string expected = chosen.file + ": cannot be read (Permission denied)";
    // The three checks fold into one bool, so the result is True only if the state, the single
    // complaint and the untouched default all hold.
    const test_support::PlayerResult result = test_support::asPlayer(folder, [&] {
        std::vector<std::string> complaints;
        return readSettingsFile(chosen, complaints) == SettingsFileState::Unusable &&
               complaints == std::vector<std::string>{expected} &&
               chosen.settings.musicVolume == 100;
    });
    // Unavailable means there was no unprivileged user to run as, which is not a failure of the
    // reader.
    if (result == test_support::PlayerResult::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to read the file as";
    }
    EXPECT_EQ(result, test_support::PlayerResult::True)
        << "an unreadable file is named once: " << expected;
}

// ---- Where each value comes from: the command line over the environment over the file.

TEST_F(SettingsTest, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
    writeFile("music-volume = 30\nscaling = smooth\nsoundfont = /file.sf2\nfullscreen = yes\n");
    readFile(SettingsFileState::Read);
    // A lookup function stands in for the environment, so the real environment is never read or
    // changed.
    chooseFromEnvironment(chosen, [](const char* name) -> const char* {
        return std::string(name) == "PELLOID_SOUNDFONT" ? "/env.sf2" : nullptr;
    });
    EXPECT_EQ(chosen.settings.soundfont, "/env.sf2") << "PELLOID_SOUNDFONT wins over the file";
    EXPECT_EQ(chosen.settings.soundfontNamedBy, "PELLOID_SOUNDFONT");

    const char* argv[] = {"pelloid", "--music-volume", "70", "--window", "--soundfont=/cli.sf2"};
    std::vector<SettingOption> options;
    std::string error;
    // i is passed by reference and moved onto a consumed value. After "--music-volume" takes "70",
    // i is 2 and the loop goes to 3, so only three calls are made.
    for (int i = 1; i < 5; ++i) {
        ASSERT_EQ(takeSettingOption(5, const_cast<char**>(argv), i, options, error),
                  OptionTaken::Taken)
            << argv[i];
    }
    chooseFromCommandLine(chosen, options);
    EXPECT_EQ(chosen.settings.musicVolume, 70) << "an option wins over the file";
    EXPECT_FALSE(chosen.settings.fullscreen) << "--window wins over the file's yes";
    EXPECT_EQ(chosen.settings.scaling, Scaling::Smooth) << "what no option gives stays the file's";
    EXPECT_EQ(chosen.settings.soundfont, "/cli.sf2") << "--soundfont wins over PELLOID_SOUNDFONT";
    EXPECT_EQ(chosen.settings.soundfontNamedBy, "--soundfont");
    // Each value is padded to a column and followed by its source: an option name, FILE:LINE for
    // the file, or "default".
    EXPECT_EQ(settingsReport(chosen), "fullscreen = no           # --window\n"
                                      "scaling = smooth          # " +
                                          chosen.file +
                                          ":2\n"
                                          "music-volume = 70         # --music-volume\n"
                                          "effects-volume = 100      # default\n"
                                          "soundfont = /cli.sf2      # --soundfont\n"
                                          "paddle-keys-speed = 100   # default\n"
                                          "paddle-pad-speed = 100    # default\n")
        << "pelloid --settings shows every value in force and where it came from";
}

struct OptionCase {
    std::vector<const char*> args;
    OptionTaken taken;
    std::string error;
};

TEST(SettingOptions, AnOptionsValueIsCheckedAsTheFilesIs) {
    const OptionCase cases[] = {
        {{"--scaling", "integer"}, OptionTaken::Taken, ""},
        {{"--scaling=integer"}, OptionTaken::Taken, ""},
        {{"--fullscreen"}, OptionTaken::Taken, ""},
        {{"--scaling", "big"},
         OptionTaken::Bad,
         "pelloid: --scaling must be sharp, integer or smooth, not 'big'"},
        {{"--music-volume=101"},
         OptionTaken::Bad,
         "pelloid: --music-volume must be a whole number from 0 to 100, not '101'"},
        {{"--paddle-keys-speed"}, OptionTaken::Bad, "pelloid: --paddle-keys-speed needs a PERCENT"},
        {{"--record", "x.demo"}, OptionTaken::NotASetting, ""},
        {{"--scalingx"}, OptionTaken::NotASetting, ""},
    };
    for (const OptionCase& c : cases) {
        // argv[0] is the program name, as in a real argv, so options start at index 1.
        std::vector<char*> argv{const_cast<char*>("pelloid")};
        for (const char* arg : c.args) {
            argv.push_back(const_cast<char*>(arg));
        }
        int at = 1;
        std::vector<SettingOption> options;
        std::string error;
        EXPECT_EQ(takeSettingOption(static_cast<int>(argv.size()), argv.data(), at, options, error),
                  c.taken)
            << c.args[0];
        EXPECT_EQ(error, c.error) << "a bad value stops the game with one line";
        if (c.taken == OptionTaken::Taken) {
            // at ends on the last argument used: index 2 for a separate value, index 1 for "--x=v"
            // or a flag.
            EXPECT_EQ(at, static_cast<int>(argv.size()) - 1) << "the value is passed over";
        }
    }
}

TEST(SettingOptions, ASoundFontNamedOnTheCommandLineIsTakenFromTheStartingFolder) {
    ChosenSettings chosen;
    // A command-line origin has no line, hence 0. Unlike in the file, a relative path is accepted
    // here and joined to the current directory.
    ASSERT_TRUE(chooseSetting(chosen, settingIndex("soundfont"), "my.sf2",
                              {SettingSource::CommandLine, 0}));
    EXPECT_EQ(chosen.settings.soundfont, (fs::current_path() / "my.sf2").string())
        << "the game changes to its data folder after reading the options";
}

// ---- The settings folder: XDG_CONFIG_HOME when it is a path from the root, else ~/.config.

struct FolderCase {
    // The other fields are also null for unset. folder is the expected result, empty when none can
    // be found.
    const char* configHome; // null: unset
    const char* home;
    const char* folder;
};

TEST(SettingsFolder, FollowsTheBaseDirectoryRules) {
    const FolderCase cases[] = {
        {"/cfg", "/home/me", "/cfg/pelloid"},
        {nullptr, "/home/me", "/home/me/.config/pelloid"},
        {"", "/home/me", "/home/me/.config/pelloid"},
        {"cfg", "/home/me", "/home/me/.config/pelloid"}, // relative: ignored
        {nullptr, nullptr, ""},
        {nullptr, "home/me", ""},
    };
    // Both the value and whether the variable existed are saved, because unset and empty are
    // different cases to restore.
    const std::string savedConfig =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const bool hadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const bool hadHome = std::getenv("HOME") != nullptr;
    const auto set = [](const char* name, const char* value) {
        // Null means unset, matching the null fields of FolderCase.
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    for (const FolderCase& c : cases) {
        set("XDG_CONFIG_HOME", c.configHome);
        set("HOME", c.home);
        EXPECT_EQ(settingsFolder(), c.folder)
            << "XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
        // With no folder there is no file path either; otherwise the file is pelloid.conf inside
        // the folder.
        EXPECT_EQ(settingsFilePath(), *c.folder ? std::string(c.folder) + "/pelloid.conf" : "");
    }
    set("XDG_CONFIG_HOME", hadConfig ? savedConfig.c_str() : nullptr);
    set("HOME", hadHome ? savedHome.c_str() : nullptr);
}

// ---- pelloid --write-settings.

TEST_F(SettingsTest, TheWrittenDefaultsReadBackAsEveryKeyAtItsDefault) {
    // Neither config nor config/pelloid exists yet, so writing must create both.
    const std::string nested = folder + "/config/pelloid/pelloid.conf";
    std::string message;
    ASSERT_EQ(writeDefaultSettings(nested, message), SettingsWritten::Written) << message;
    EXPECT_EQ(message, "pelloid: wrote the default settings to " + nested);
    // Masking with perms::all keeps only the permission bits, so this compares against mode 0700.
    EXPECT_EQ(fs::status(folder + "/config/pelloid").permissions() & fs::perms::all,
              fs::perms::owner_all)
        << "a folder the game makes for the player is the player's alone";
    chosen.file = nested;
    EXPECT_EQ(readFile(SettingsFileState::Read), std::vector<std::string>{})
        << "the written file is a good settings file";
    const Settings defaults;
    EXPECT_EQ(chosen.settings.fullscreen, defaults.fullscreen);
    EXPECT_EQ(chosen.settings.musicVolume, defaults.musicVolume);
    EXPECT_EQ(chosen.settings.soundfont, "");
    EXPECT_EQ(chosen.settings.paddlePadSpeed, defaults.paddlePadSpeed);
    const std::string text = fileText(nested);
    for (int key = 0; key < SETTING_COUNT; ++key) {
        EXPECT_EQ(chosen.origins[key].source, SettingSource::File)
            << settingKeys()[key].name << " is in the written file";
        // The leading newline matches the key only at the start of a line, so a key on the file's
        // first line would not be found.
        const std::size_t at = text.find(std::string("\n") + settingKeys()[key].name + " =");
        ASSERT_NE(at, std::string::npos) << settingKeys()[key].name;
        // A "# " line must come before the key with no blank line between them, so the comment
        // block sits right above its key.
        const std::size_t comment = text.rfind("\n# ", at - 1);
        EXPECT_TRUE(comment != std::string::npos && text.find("\n\n", comment) > at)
            << settingKeys()[key].name << " follows a comment saying what it does";
    }
}

TEST_F(SettingsTest, TheDefaultsAreNeverWrittenOverAnythingThere) {
    writeFile("music-volume = 10\n");
    std::string message;
    EXPECT_EQ(writeDefaultSettings(chosen.file, message), SettingsWritten::Exists);
    EXPECT_EQ(message, "pelloid: " + chosen.file + " already exists; it is left as it is");
    EXPECT_EQ(fileText(chosen.file), "music-volume = 10\n") << "the player's file is untouched";

    fs::remove(chosen.file);
    // The link points at a file that does not exist, and it must still count as existing.
    fs::create_symlink(folder + "/elsewhere.conf", chosen.file);
    EXPECT_EQ(writeDefaultSettings(chosen.file, message), SettingsWritten::Exists)
        << "a link to nowhere is the player's too";
    EXPECT_FALSE(fs::exists(folder + "/elsewhere.conf")) << "nothing is written through a link";
}

} // namespace
} // namespace settings_test
