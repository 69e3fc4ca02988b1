// The real program's entry: the player's settings (the file, then the environment, then the
// command line), the data directory as the working directory, a demo to record or play when
// asked, SDL's events, then the game's own entry point.
#include "platform/controls/settings.h"
#include "platform/controls/settings_file.h"
#include "platform/controls/settings_table.h"
#include "platform/demo/demo.h"
#include "platform/files/files.h"
#include "platform/sdl/sdl_backend.h"
#include "services/version.h"
#include "shell/demo_state.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool holdsDataSet(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "mball2.sbk", ec);
}

// Where the shipped data set lies: beside an installed binary, at the configured prefix, or in
// the build tree.
fs::path shippedDataDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::vector<fs::path> candidates;
    if (!ec) {
        candidates.push_back(exe.parent_path().parent_path() / "share" / "pelloid");
    }
    candidates.push_back(PELLOID_INSTALL_DATA_DIR);
    candidates.push_back(PELLOID_DATA_DIR);
    for (const fs::path& dir : candidates) {
        if (holdsDataSet(dir)) {
            return dir;
        }
    }
    return {};
}

fs::path userDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome == '/') {
        return fs::path(dataHome) / "pelloid";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "pelloid";
    }
    return {};
}

// The game reads and writes its files in the working directory. Started from a directory that
// holds the data set, it stays there; otherwise the player's data directory becomes the
// working directory.
void enterDataDirectory() {
    if (holdsDataSet(".")) {
        return;
    }
    const fs::path shipped = shippedDataDirectory();
    const fs::path user = userDataDirectory();
    std::error_code ec;
    if (shipped.empty()) {
        std::fprintf(stderr, "pelloid: the data set was not found; the game looks in %s\n",
                     PELLOID_INSTALL_DATA_DIR);
        return;
    }
    if (user.empty() || (fs::create_directories(user, ec), ec)) {
        // No place of the player's own: play from the shipped data (scores stay in memory).
        fs::current_path(shipped, ec);
        return;
    }
    provideDataSet(shipped.string(), user.string());
    fs::current_path(user, ec);
}

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: pelloid [--record FILE | --play FILE [--hold N[,N...]]] [SETTING...]\n"
                 "       pelloid --settings | --write-settings | --version | --help\n"
                 "  --record FILE  play as always and record the game as a demo in FILE\n"
                 "  --play FILE    show the demo in FILE at its recorded pace (ESC stops);\n"
                 "                 ends with 1 when the replay leaves the recording\n"
                 "  --hold N,...   in the replay, hold the picture shown before frame N\n"
                 "                 until SIGUSR1 lets it go on (prints a line when held)\n"
                 "  --settings     show the settings file's path and every setting in force,\n"
                 "                 with where it came from\n"
                 "  --write-settings\n"
                 "                 write a settings file of the defaults, each with a comment\n"
                 "                 saying what it does (never over a file that exists)\n"
                 "  --version      show the game's version\n"
                 "  --help         show this help\n"
                 "The settings, each also a line of the settings file %s\n"
                 "(an option wins over the file):\n%s",
                 settingsFilePath().empty() ? "($XDG_CONFIG_HOME/pelloid/pelloid.conf)"
                                            : settingsFilePath().c_str(),
                 settingOptionsHelp().c_str());
}

struct Options {
    std::string record;
    std::string play;
    std::vector<std::uint64_t> holds;
    std::vector<SettingOption> settings;
    bool showSettings = false;
    bool writeSettings = false;
};

enum class Parsed { Understood, NotUnderstood, BadValue };

// "N[,N...]", every frame a positive number.
bool parseFrames(const std::string& text, std::vector<std::uint64_t>& frames) {
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string one = text.substr(at, comma - at);
        if (one.empty() || one.size() > 12 ||
            one.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        frames.push_back(std::stoull(one));
        if (frames.back() == 0) {
            return false;
        }
        at = comma + 1;
    }
    return true;
}

// NotUnderstood shows the usage; BadValue has said what is wrong with a setting's value.
Parsed parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        }
        if (arg == "--version") {
            std::printf("Pelloid %s\n", GAME_VERSION);
            std::exit(0);
        }
        if (arg == "--settings" || arg == "--write-settings") {
            (arg == "--settings" ? options.showSettings : options.writeSettings) = true;
            continue;
        }
        std::string error;
        switch (takeSettingOption(argc, argv, i, options.settings, error)) {
        case OptionTaken::Taken:
            continue;
        case OptionTaken::Bad:
            std::fprintf(stderr, "%s\n", error.c_str());
            return Parsed::BadValue;
        case OptionTaken::NotASetting:
            break;
        }
        if ((arg == "--record" || arg == "--play") && i + 1 < argc && options.record.empty() &&
            options.play.empty()) {
            std::error_code ec;
            const std::string path = fs::absolute(argv[++i], ec).string();
            (arg == "--record" ? options.record : options.play) = path;
            continue;
        }
        if (arg == "--hold" && i + 1 < argc && options.holds.empty() &&
            parseFrames(argv[++i], options.holds)) {
            continue;
        }
        return Parsed::NotUnderstood;
    }
    return options.holds.empty() || !options.play.empty() ? Parsed::Understood
                                                          : Parsed::NotUnderstood;
}

const char* environmentValue(const char* name) {
    return std::getenv(name);
}

// The settings in force: the defaults, then the file's, then the environment's, then the
// command line's, each over the one before. The file's faults are said on stderr.
ChosenSettings chooseSettings(const Options& options, SettingsFileState& fileState) {
    ChosenSettings chosen;
    chosen.file = settingsFilePath();
    fileState = SettingsFileState::Missing;
    if (!chosen.file.empty()) {
        std::vector<std::string> complaints;
        fileState = readSettingsFile(chosen, complaints);
        for (const std::string& complaint : complaints) {
            std::fprintf(stderr, "%s\n", complaint.c_str());
        }
    }
    chooseFromEnvironment(chosen, environmentValue);
    chooseFromCommandLine(chosen, options.settings);
    return chosen;
}

void showSettings(const ChosenSettings& chosen, SettingsFileState fileState) {
    if (chosen.file.empty()) {
        std::printf("settings file: none (neither XDG_CONFIG_HOME nor HOME names a folder)\n");
    } else {
        const char* state = fileState == SettingsFileState::Read      ? "read"
                            : fileState == SettingsFileState::Missing ? "not there"
                                                                      : "not usable";
        std::printf("settings file: %s (%s)\n", chosen.file.c_str(), state);
    }
    std::fputs(settingsReport(chosen).c_str(), stdout);
}

// `pelloid --write-settings`: 0 when the file was written, 1 when it was not.
int writeSettings() {
    const std::string path = settingsFilePath();
    if (path.empty()) {
        std::fprintf(stderr, "pelloid: no folder for the settings file (set HOME or "
                             "XDG_CONFIG_HOME)\n");
        return 1;
    }
    std::string message;
    const SettingsWritten written = writeDefaultSettings(path, message);
    std::fprintf(written == SettingsWritten::Written ? stdout : stderr, "%s\n", message.c_str());
    return written == SettingsWritten::Written ? 0 : 1;
}

// The demo asked for, started once the data directory is the working directory.
bool startDemo(const Options& options) {
    std::string error;
    if (!options.play.empty() && !startDemoPlayback(options.play, true, error)) {
        std::fprintf(stderr, "pelloid: cannot play %s: %s\n", options.play.c_str(), error.c_str());
        return false;
    }
    if (!options.record.empty() && !startDemoRecording(options.record, error)) {
        std::fprintf(stderr, "pelloid: cannot record %s: %s\n", options.record.c_str(),
                     error.c_str());
        return false;
    }
    setDemoHolds(options.holds);
    installDemoProbes();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    switch (parseOptions(argc, argv, options)) {
    case Parsed::Understood:
        break;
    case Parsed::NotUnderstood:
        usage(stderr);
        return 2;
    case Parsed::BadValue:
        return 2;
    }
    // Neither of the settings' own commands opens a window or needs a display.
    if (options.writeSettings) {
        const int code = writeSettings();
        if (code != 0 || !options.showSettings) {
            return code;
        }
    }
    SettingsFileState fileState = SettingsFileState::Missing;
    const ChosenSettings chosen = chooseSettings(options, fileState);
    if (options.showSettings) {
        showSettings(chosen, fileState);
        return 0;
    }
    useSettings(chosen.settings);
    enterDataDirectory();
    if (!startDemo(options)) {
        return 2;
    }
    // The video subsystem is started when the window is made (after the single-instance check);
    // events and timers are needed from the start.
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "pelloid: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    const int code = WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
    SDL_Quit();
    return demoExitCode("pelloid", code);
}
