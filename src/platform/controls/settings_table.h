// The one table of the player's settings: each key of the settings file with its command-line
// option, what its value may be and one line of help. The file reader, the options, `--help`,
// `--settings` and `--write-settings` all come from it, so a new setting is one row.
#pragma once

#include "platform/controls/settings.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct SettingKey {
    const char* name;        // the key in the file: "music-volume"
    const char* option;      // its command-line option: "--music-volume"
    const char* offOption;   // a yes/no key's option for no ("--window"; `option` says yes);
                             // null for a key whose option takes a value
    const char* environment; // the variable that also sets it, or null
    const char* valueName;   // what the option takes, for --help: "N", "MODE", "FILE", "yes|no"
    const char* expected;    // what a value must be: "a whole number from 0 to 100"
    const char* help;        // what it does, one line for --help and the written file
    // Takes a value's text (spaces trimmed) into `settings`; false, and nothing changed, when
    // the text is not one of the key's values.
    bool (*take)(std::string_view text, Settings& settings);
    std::string (*show)(const Settings& settings);
};

constexpr int SETTING_COUNT = 7;
const std::array<SettingKey, SETTING_COUNT>& settingKeys();
// The key's row, or -1 when no key has that name.
int settingIndex(std::string_view name);

// Where one value in force came from; the file's line for SettingSource::File.
struct SettingOrigin {
    SettingSource source = SettingSource::Default;
    int line = 0;
};

// The settings being chosen at the start, and where each value came from.
struct ChosenSettings {
    Settings settings;
    std::array<SettingOrigin, SETTING_COUNT> origins{};
    std::string file; // the settings file's path, to name its lines
};

// Takes the text as the key's value from `origin`; false, with the value left as it was,
// when it is not one of the key's values. A SoundFont named on the command line or in the
// environment may be relative to the folder the game starts in; the file's must be absolute.
bool chooseSetting(ChosenSettings& chosen, int key, std::string_view text, SettingOrigin origin);

// "music-volume must be a whole number from 0 to 100, not '150'": what is wrong with a value,
// `who` naming the key as the player wrote it (the key, or its option).
std::string badValue(int key, std::string_view who, std::string_view text);

// Where the key's value came from, as a player would look for it: "default",
// "/home/me/.config/pelloid/pelloid.conf:4", "PELLOID_SOUNDFONT", "--soundfont".
std::string originOf(const ChosenSettings& chosen, int key);

// The variables that set a key (PELLOID_SOUNDFONT), read through `lookUp` (getenv); an empty
// variable counts as unset.
void chooseFromEnvironment(ChosenSettings& chosen, const char* (*lookUp)(const char* name));

// A setting given on the command line, kept until the file and the environment are read,
// since the command line wins over both.
struct SettingOption {
    int key;
    std::string text;
};

enum class OptionTaken { NotASetting, Taken, Bad };

// Looks at argv[at]: a setting's option ("--scaling smooth", "--scaling=smooth", "--window")
// is checked and kept in `options`, `at` moved past its value; Bad with one line in `error`
// ("pelloid: --scaling must be sharp, integer or smooth, not 'big'").
OptionTaken takeSettingOption(int argc, char** argv, int& at, std::vector<SettingOption>& options,
                              std::string& error);
void chooseFromCommandLine(ChosenSettings& chosen, const std::vector<SettingOption>& options);

// The options' lines for `pelloid --help`.
std::string settingOptionsHelp();
// What `pelloid --settings` prints after the file's path: every key in the file's own form
// with its origin in a comment.
std::string settingsReport(const ChosenSettings& chosen);
// The file `pelloid --write-settings` writes: every key at its default, each after a comment
// saying what it does and what it takes.
std::string defaultSettingsText();
