// pelloid-headless [--data DIR] [--script FILE|-] [--clock MS] [--refresh HZ] [--max-frames N]
//                  [--demo FILE | --record FILE]
//
// Runs the real program (entry point, message loop, screens) on the headless backend as fast
// as the CPU allows, driven by a script (commands.cpp), or replays a demo. Exit status: the
// program's own exit code; 2 for a bad script, a failed `until` or a demo refused; with
// --demo, 1 when the replay leaves the recording.
#include "commands.h"

#include "platform/demo/demo.h"
#include "platform/headless/headless.h"
#include "shell/demo_state.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void usage(int code) {
    // `--help` prints to stdout and exits 0; a bad command line prints the same text to stderr and
    // exits 2.
    std::FILE* out = code == 0 ? stdout : stderr;
    std::fprintf(
        out, "usage: pelloid-headless [--data DIR] [--script FILE|-] [--clock MS] "
             "[--refresh HZ] [--max-frames N]\n"
             "                        [--demo FILE | --record FILE]\n"
             "  --data DIR     the data directory the game runs in (default: the build's)\n"
             "  --script FILE  the script to run, - for standard input; a relative path in it\n"
             "                 is taken from the folder the runner was started in\n"
             "  --clock MS     the virtual clock's start (default 1000; seeds the random numbers)\n"
             "  --refresh HZ   the virtual display's refresh rate (default 60; from 80 on the\n"
             "                 game's refresh test chooses compatible mode)\n"
             "  --max-frames N close the window after N frames, wherever the script is\n"
             "  --demo FILE    replay a demo as fast as possible and check its final state\n"
             "                 (exit 0 when equal, 1 naming the frame where it differs); a\n"
             "                 script still runs beside it (dump, screenshot), its input ignored\n"
             "  --record FILE  record the run as a demo\n");
    printScriptHelp(out);
    std::exit(code);
}

std::string fromStartDirectory(const std::string& path) {
    // Needed because demo paths are resolved only after the chdir into the data directory. An
    // empty path stays empty, and an absolute one is kept as it is.
    return path.empty() || path[0] == '/' ? path : std::string(startDirectory()) + "/" + path;
}

// In the data directory: starts the replay or the recording asked for.
bool startDemo(const std::string& demoPath, const std::string& recordPath) {
    std::string error;
    if (!demoPath.empty()) {
        // Set before playback starts, so a script that finishes first leaves the window open until
        // the demo ends.
        setReplaying(true);
        if (!startDemoPlayback(fromStartDirectory(demoPath), false, error)) {
            std::fprintf(stderr, "pelloid-headless: cannot play %s: %s\n", demoPath.c_str(),
                         error.c_str());
            return false;
        }
    } else if (!recordPath.empty() && !startDemoRecording(fromStartDirectory(recordPath), error)) {
        std::fprintf(stderr, "pelloid-headless: cannot record %s: %s\n", recordPath.c_str(),
                     error.c_str());
        return false;
    }
    // The probes are installed on every successful path, including when neither --demo nor
    // --record is given.
    installDemoProbes();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string dataDir = PELLOID_DATA_DIR;
    std::string scriptPath;
    std::string demoPath;
    std::string recordPath;
    long long clock = 1000;
    long long refresh = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given as the last argument lacks its value and falls through to usage(2), as
        // does a value parseNumber refuses.
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        if (arg == "--help" || arg == "-h") {
            usage(0);
        } else if (arg == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--script" && hasValue) {
            scriptPath = argv[++i];
        } else if (arg == "--demo" && hasValue && recordPath.empty()) {
            demoPath = argv[++i];
        } else if (arg == "--record" && hasValue && demoPath.empty()) {
            recordPath = argv[++i];
        } else if (arg == "--clock" && hasValue && parseNumber(argv[i + 1], value)) {
            clock = value;
            ++i;
        } else if (arg == "--refresh" && hasValue && parseNumber(argv[i + 1], value) && value > 0) {
            refresh = value;
            ++i;
        } else if (arg == "--max-frames" && hasValue && parseNumber(argv[i + 1], value)) {
            setMaxFrames(value);
            ++i;
        } else {
            usage(2);
        }
    }
    // The call fixes the start directory before the chdir below; script paths were already
    // resolved against it while parsing.
    startDirectory();
    if (scriptPath == "-") {
        parseScript(std::cin);
    } else if (!scriptPath.empty()) {
        // The script path itself is opened relative to the current directory, because the chdir
        // has not happened yet.
        std::ifstream file(scriptPath);
        if (!file) {
            std::fprintf(stderr, "pelloid-headless: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        parseScript(file);
    }
    // Entered only after the script is parsed, so script errors are reported before the data
    // directory is checked.
    if (chdir(dataDir.c_str()) != 0) {
        std::fprintf(stderr, "pelloid-headless: cannot enter %s\n", dataDir.c_str());
        return 2;
    }
    if (!startDemo(demoPath, recordPath)) {
        return 2;
    }
    // The clock is cut to 32 bits; the usage text says it seeds the random numbers.
    setHeadlessClock(static_cast<std::uint32_t>(clock));
    setHeadlessRefreshRate(static_cast<int>(refresh));
    // The hook is installed and the leading answers and faults applied before WinMain, so the
    // program's start-up already sees them.
    setHeadlessEventHook(onScriptEvents);
    applyStartupCommands();
    const int code = WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
    // demoExitCode receives the program's own exit code; per the usage text, a replay that leaves
    // its recording exits 1.
    return demoExitCode("pelloid-headless", code);
}
