#include "platform/controls/settings_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {

// ---- The values. Each takes exactly one spelling: the one `--write-settings` writes and
// `--settings` shows, lower case, so a file reads the same to everyone; anything else is named
// as wrong rather than guessed at.

bool takeYesNo(std::string_view text, bool& value) {
    if (text == "yes" || text == "no") {
        value = text == "yes";
        return true;
    }
    return false;
}

// A whole number from `low` to `high`, digits only (no sign, no spaces inside).
bool takeWhole(std::string_view text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    if (number < low || number > high) {
        return false;
    }
    value = number;
    return true;
}

constexpr int VOLUME_LOW = 0;
constexpr int VOLUME_HIGH = 100;
// The paddle's speed, in percent of the usual. At 25 % the arrows' top speed is 4 pixels a
// frame and a sweep across the 560-pixel field takes over two seconds: slower, a ball sent to
// the far wall could no longer be reached. At 400 % the top speed is 64 pixels a frame (the
// stick's 80): faster, a held key would carry the paddle across the field in a few frames,
// past any point a player could stop it at.
constexpr int SPEED_LOW = 25;
constexpr int SPEED_HIGH = 400;

const char* const SCALING_NAMES[] = {"sharp", "integer", "smooth"};

bool takeFullscreen(std::string_view text, Settings& settings) {
    return takeYesNo(text, settings.fullscreen);
}

bool takeScaling(std::string_view text, Settings& settings) {
    for (int i = 0; i < 3; ++i) {
        if (text == SCALING_NAMES[i]) {
            settings.scaling = static_cast<Scaling>(i);
            return true;
        }
    }
    return false;
}

bool takeMusicVolume(std::string_view text, Settings& settings) {
    return takeWhole(text, VOLUME_LOW, VOLUME_HIGH, settings.musicVolume);
}

bool takeEffectsVolume(std::string_view text, Settings& settings) {
    return takeWhole(text, VOLUME_LOW, VOLUME_HIGH, settings.effectsVolume);
}

// Empty is the default, the system's SoundFont; otherwise a path from the root, so the file
// means the same whatever folder the game starts in (its working directory is the data's).
bool takeSoundfont(std::string_view text, Settings& settings) {
    if (!text.empty() && text[0] != '/') {
        return false;
    }
    settings.soundfont = text;
    return true;
}

bool takeKeysSpeed(std::string_view text, Settings& settings) {
    return takeWhole(text, SPEED_LOW, SPEED_HIGH, settings.paddleKeysSpeed);
}

bool takePadSpeed(std::string_view text, Settings& settings) {
    return takeWhole(text, SPEED_LOW, SPEED_HIGH, settings.paddlePadSpeed);
}

std::string showFullscreen(const Settings& settings) {
    return settings.fullscreen ? "yes" : "no";
}

std::string showScaling(const Settings& settings) {
    return SCALING_NAMES[static_cast<int>(settings.scaling)];
}

std::string showMusicVolume(const Settings& settings) {
    return std::to_string(settings.musicVolume);
}

std::string showEffectsVolume(const Settings& settings) {
    return std::to_string(settings.effectsVolume);
}

std::string showSoundfont(const Settings& settings) {
    return settings.soundfont;
}

std::string showKeysSpeed(const Settings& settings) {
    return std::to_string(settings.paddleKeysSpeed);
}

std::string showPadSpeed(const Settings& settings) {
    return std::to_string(settings.paddlePadSpeed);
}

constexpr std::array<SettingKey, SETTING_COUNT> KEYS = {{
    {"fullscreen", "--fullscreen", "--window", nullptr, "yes|no", "yes or no",
     "start full screen (yes) or in a window (no); Alt+Enter switches while playing",
     takeFullscreen, showFullscreen},
    {"scaling", "--scaling", nullptr, nullptr, "MODE", "sharp, integer or smooth",
     "the picture at 4:3: sharp (crisp pixels), integer (whole multiples, with borders) or "
     "smooth (filtered)",
     takeScaling, showScaling},
    {"music-volume", "--music-volume", nullptr, nullptr, "N", "a whole number from 0 to 100",
     "the music's loudness, 0 (silent) to 100 (the game's own level)", takeMusicVolume,
     showMusicVolume},
    {"effects-volume", "--effects-volume", nullptr, nullptr, "N", "a whole number from 0 to 100",
     "the sound effects' loudness, 0 (silent) to 100 (the game's own level)", takeEffectsVolume,
     showEffectsVolume},
    {"soundfont", "--soundfont", nullptr, "PELLOID_SOUNDFONT", "FILE",
     "empty or a path starting with /",
     "the General MIDI SoundFont (.sf2) the music plays with; empty: the system's own",
     takeSoundfont, showSoundfont},
    {"paddle-keys-speed", "--paddle-keys-speed", nullptr, nullptr, "PERCENT",
     "a whole number from 25 to 400",
     "how fast the arrow keys move the paddle, in percent of the usual speed (25 to 400)",
     takeKeysSpeed, showKeysSpeed},
    {"paddle-pad-speed", "--paddle-pad-speed", nullptr, nullptr, "PERCENT",
     "a whole number from 25 to 400",
     "how fast a gamepad moves the paddle, in percent of the usual speed (25 to 400)", takePadSpeed,
     showPadSpeed},
}};

// The SoundFont's row: its path may be given relative to the folder the game starts in.
constexpr int SOUNDFONT_KEY = 4;
static_assert(std::string_view(KEYS[SOUNDFONT_KEY].name) == "soundfont");

// "--music-volume N", "--fullscreen, --window": how --help names a key's options.
std::string optionForm(const SettingKey& key) {
    std::string form = key.option;
    if (key.offOption != nullptr) {
        form += std::string(", ") + key.offOption;
    } else {
        form += std::string(" ") + key.valueName;
    }
    return form;
}

// The text padded with spaces to `width`, at least one space after it.
std::string padded(std::string text, std::size_t width) {
    text += ' ';
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

// The text in lines of at most WRAP_WIDTH characters, each after `lead` ("      ", "# "),
// broken at spaces.
constexpr std::size_t WRAP_WIDTH = 92;

std::string wrapped(std::string_view text, const std::string& lead) {
    std::string lines;
    while (!text.empty()) {
        std::size_t cut = text.size();
        if (lead.size() + cut > WRAP_WIDTH) {
            cut = text.rfind(' ', WRAP_WIDTH - lead.size());
            cut = cut == text.npos ? text.find(' ') : cut;
            cut = cut == text.npos ? text.size() : cut;
        }
        lines.append(lead).append(text.substr(0, cut)).push_back('\n');
        text.remove_prefix(cut);
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    return lines;
}

} // namespace

const std::array<SettingKey, SETTING_COUNT>& settingKeys() {
    return KEYS;
}

int settingIndex(std::string_view name) {
    for (int i = 0; i < SETTING_COUNT; ++i) {
        if (name == KEYS[i].name) {
            return i;
        }
    }
    return -1;
}

bool chooseSetting(ChosenSettings& chosen, int key, std::string_view text, SettingOrigin origin) {
    std::string value(text);
    if (key == SOUNDFONT_KEY && origin.source != SettingSource::File && !value.empty() &&
        value[0] != '/') {
        std::error_code error;
        value = std::filesystem::absolute(value, error).string();
    }
    if (!KEYS[key].take(value, chosen.settings)) {
        return false;
    }
    chosen.origins[key] = origin;
    if (key == SOUNDFONT_KEY) {
        chosen.settings.soundfontNamedBy = originOf(chosen, key);
    }
    return true;
}

std::string badValue(int key, std::string_view who, std::string_view text) {
    return std::string(who) + " must be " + KEYS[key].expected + ", not '" + std::string(text) +
           "'";
}

std::string originOf(const ChosenSettings& chosen, int key) {
    const SettingOrigin& origin = chosen.origins[key];
    switch (origin.source) {
    case SettingSource::File:
        return chosen.file + ":" + std::to_string(origin.line);
    case SettingSource::Environment:
        return KEYS[key].environment;
    case SettingSource::CommandLine:
        // A yes/no key names the option that gave its value: --fullscreen or --window.
        return KEYS[key].offOption != nullptr && KEYS[key].show(chosen.settings) == "no"
                   ? KEYS[key].offOption
                   : KEYS[key].option;
    case SettingSource::Default:
    default:
        return "default";
    }
}

void chooseFromEnvironment(ChosenSettings& chosen, const char* (*lookUp)(const char* name)) {
    for (int i = 0; i < SETTING_COUNT; ++i) {
        const char* value = KEYS[i].environment ? lookUp(KEYS[i].environment) : nullptr;
        if (value != nullptr && *value != '\0') {
            chooseSetting(chosen, i, value, {SettingSource::Environment, 0});
        }
    }
}

OptionTaken takeSettingOption(int argc, char** argv, int& at, std::vector<SettingOption>& options,
                              std::string& error) {
    const std::string arg = argv[at];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    for (int i = 0; i < SETTING_COUNT; ++i) {
        const SettingKey& key = KEYS[i];
        if (key.offOption != nullptr && (arg == key.option || arg == key.offOption)) {
            options.push_back({i, arg == key.option ? "yes" : "no"});
            return OptionTaken::Taken;
        }
        if (key.offOption != nullptr || name != key.option) {
            continue;
        }
        std::string text;
        if (equals != std::string::npos) {
            text = arg.substr(equals + 1);
        } else if (at + 1 < argc) {
            text = argv[++at];
        } else {
            error = std::string("pelloid: ") + key.option + " needs a " + key.valueName;
            return OptionTaken::Bad;
        }
        // Checked now, so that a mistyped option stops the game before any window opens; kept
        // to be chosen after the file, which it overrides.
        ChosenSettings check;
        if (!chooseSetting(check, i, text, {SettingSource::CommandLine, 0})) {
            error = "pelloid: " + badValue(i, key.option, text);
            return OptionTaken::Bad;
        }
        options.push_back({i, text});
        return OptionTaken::Taken;
    }
    return OptionTaken::NotASetting;
}

void chooseFromCommandLine(ChosenSettings& chosen, const std::vector<SettingOption>& options) {
    for (const SettingOption& option : options) {
        chooseSetting(chosen, option.key, option.text, {SettingSource::CommandLine, 0});
    }
}

std::string settingOptionsHelp() {
    std::string help;
    for (const SettingKey& key : KEYS) {
        help += "  " + padded(optionForm(key), 28) + "(" + key.name + " = " + key.valueName +
                " in the file)\n" + wrapped(key.help, "      ");
    }
    return help;
}

std::string settingsReport(const ChosenSettings& chosen) {
    std::string report;
    for (int i = 0; i < SETTING_COUNT; ++i) {
        const std::string value = KEYS[i].show(chosen.settings);
        std::string line = std::string(KEYS[i].name) + " =";
        if (!value.empty()) {
            line += " " + value;
        }
        std::string origin = originOf(chosen, i);
        if (i == SOUNDFONT_KEY && value.empty()) {
            origin += ": the system's SoundFont is searched for";
        }
        report += padded(line, 26) + "# " + origin + "\n";
    }
    return report;
}

std::string defaultSettingsText() {
    std::string text =
        "# Pelloid's settings, one \"key = value\" a line; a line starting with # is a\n"
        "# comment. An option on the command line wins over this file (pelloid "
        "--help);\n"
        "# pelloid --settings shows the values in force and where each came from.\n";
    const Settings defaults;
    for (const SettingKey& key : KEYS) {
        const std::string value = key.show(defaults);
        text.append("\n").append(wrapped(key.help, "# ")).append(key.name).append(" =");
        if (!value.empty()) {
            text.append(" ").append(value);
        }
        text.append("\n");
    }
    return text;
}
