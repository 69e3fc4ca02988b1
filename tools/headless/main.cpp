// pelloid-headless [--data DIR] [--script FILE|-] [--clock MS] [--refresh HZ] [--max-frames N]
//                  [--demo FILE | --record FILE]
//
// Runs the real program (entry point, message loop, screens) on the headless backend as fast
// as the CPU allows, driven by a script, or replays a demo. Exit status: the program's own exit
// code; 2 for a bad script, a failed `until` or a demo refused; with --demo, 1 when the replay
// leaves the recording.
#include "runner.h"

#include "platform/ddraw/ddraw.h"
#include "platform/demo/demo.h"
#include "platform/faults/faults.h"
#include "platform/headless/headless.h"
#include "platform/win/win.h"
#include "shell/demo_state.h"
#include "shell/screens.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Op {
    Run,
    Until,
    Mouse,
    Press,
    Release,
    Key,
    KeyDown,
    KeyUp,
    Focus,
    Activate,
    Suspend,
    Resume,
    LoseSurfaces,
    Answer,
    Fail,
    Autopilot,
    Screenshot,
    Dump,
    Close,
    Monkey,
};

struct Command {
    Op op;
    long long atFrame = -1; // `at N`: held until just before frame N
    long long a = 0;
    long long b = 0;
    std::string text;
    int line = 0;
    long long target = -1; // for Run and Until: set when the command starts
};

std::vector<Command> script;
size_t cursor = 0;
long long maxFrames = -1;
bool autopilot = false;
bool closePosted = false;
long long lastStepFrame = -1;      // the frame before which the monkey last acted
long long lastAutopilotFrame = -1; // the same for the autopilot
bool replaying = false;            // --demo: the demo, not the script, ends the run

std::string startDirectory() {
    static const std::string dir = [] {
        char buffer[4096];
        return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string(".");
    }();
    return dir;
}

[[noreturn]] void scriptFailure(const Command& c, const std::string& why) {
    std::fprintf(stderr, "pelloid-headless: script line %d: %s\n", c.line, why.c_str());
    std::exit(2);
}

[[noreturn]] void usage(int code) {
    std::fprintf(
        code == 0 ? stdout : stderr,
        "usage: pelloid-headless [--data DIR] [--script FILE|-] [--clock MS] "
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
        "  --record FILE  record the run as a demo\n"
        "script commands: run N | until SCREEN [MAX] | mouse X Y | press left|right |\n"
        "  release left|right | click left|right | key NAME | keydown NAME | keyup NAME |\n"
        "  focus lost|gained | activate 0|1 | suspend | resume | lose-surfaces |\n"
        "  answer OK|YES|NO|ABORT|RETRY|IGNORE | fail NAME | autopilot on|off |\n"
        "  screenshot FILE.png | dump FILE.json | close | monkey SEED FRAMES | at N COMMAND\n"
        "SCREEN: intro menu game editor scores\n"
        "NAME: A-Z 0-9 F1-F24 ESCAPE RETURN BACK SPACE CONTROL SHIFT OEM_PLUS OEM_MINUS\n"
        "  TAB PAUSE CAPITAL PRIOR NEXT END HOME LEFT UP RIGHT DOWN SNAPSHOT INSERT DELETE\n"
        "  APPS NUMPAD0-NUMPAD9 MULTIPLY ADD SUBTRACT DECIMAL DIVIDE NUMLOCK SCROLL\n"
        "  OEM_1 OEM_COMMA OEM_PERIOD OEM_2 OEM_3 OEM_4 OEM_5 OEM_6 OEM_7 OEM_102\n"
        "fault names:");
    for (const char* const* f = KNOWN_FAULTS; *f != nullptr; ++f) {
        std::fprintf(code == 0 ? stdout : stderr, " %s", *f);
    }
    std::fprintf(code == 0 ? stdout : stderr, "\n");
    std::exit(code);
}

int keyCode(const std::string& name) {
    static const std::map<std::string, int> named = {
        {"ESCAPE", VK_ESCAPE},
        {"RETURN", VK_RETURN},
        {"BACK", VK_BACK},
        {"SPACE", VK_SPACE},
        {"CONTROL", VK_CONTROL},
        {"SHIFT", VK_SHIFT},
        {"OEM_PLUS", VK_OEM_PLUS},
        {"OEM_MINUS", VK_OEM_MINUS},
        {"TAB", VK_TAB},
        {"PAUSE", VK_PAUSE},
        {"CAPITAL", VK_CAPITAL},
        {"PRIOR", VK_PRIOR},
        {"NEXT", VK_NEXT},
        {"END", VK_END},
        {"HOME", VK_HOME},
        {"LEFT", VK_LEFT},
        {"UP", VK_UP},
        {"RIGHT", VK_RIGHT},
        {"DOWN", VK_DOWN},
        {"SNAPSHOT", VK_SNAPSHOT},
        {"INSERT", VK_INSERT},
        {"DELETE", VK_DELETE},
        {"APPS", VK_APPS},
        {"MULTIPLY", VK_MULTIPLY},
        {"ADD", VK_ADD},
        {"SUBTRACT", VK_SUBTRACT},
        {"DECIMAL", VK_DECIMAL},
        {"DIVIDE", VK_DIVIDE},
        {"NUMLOCK", VK_NUMLOCK},
        {"SCROLL", VK_SCROLL},
        {"OEM_1", VK_OEM_1},
        {"OEM_COMMA", VK_OEM_COMMA},
        {"OEM_PERIOD", VK_OEM_PERIOD},
        {"OEM_2", VK_OEM_2},
        {"OEM_3", VK_OEM_3},
        {"OEM_4", VK_OEM_4},
        {"OEM_5", VK_OEM_5},
        {"OEM_6", VK_OEM_6},
        {"OEM_7", VK_OEM_7},
        {"OEM_102", VK_OEM_102},
    };
    if (auto it = named.find(name); it != named.end()) {
        return it->second;
    }
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        return name[0];
    }
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 24 && name.substr(1) == std::to_string(n)) {
            return VK_F1 + n - 1;
        }
    }
    if (name.size() == 7 && name.compare(0, 6, "NUMPAD") == 0 && name[6] >= '0' && name[6] <= '9') {
        return VK_NUMPAD0 + (name[6] - '0');
    }
    return -1;
}

int screenCode(const std::string& name) {
    static const std::map<std::string, int> screens = {
        {"menu", SCREEN_MAIN_MENU},     {"game", SCREEN_GAME},   {"editor", SCREEN_BOARD_EDITOR},
        {"scores", SCREEN_HIGH_SCORES}, {"intro", SCREEN_INTRO},
    };
    auto it = screens.find(name);
    return it == screens.end() ? -1 : it->second;
}

int answerCode(const std::string& name) {
    static const std::map<std::string, int> answers = {
        {"OK", IDOK},       {"YES", IDYES},     {"NO", IDNO},
        {"ABORT", IDABORT}, {"RETRY", IDRETRY}, {"IGNORE", IDIGNORE},
    };
    auto it = answers.find(name);
    return it == answers.end() ? -1 : it->second;
}

bool parseNumber(const std::string& word, long long& out) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtoll(word.c_str(), &end, 10);
    return *end == '\0';
}

// Parses one command (without `at`); a click becomes press, one frame, release.
void parseCommand(std::istringstream& in, Command c, std::vector<Command>& out) {
    std::string verb, w1, w2;
    in >> verb >> w1 >> w2;
    auto needNumber = [&](const std::string& word, long long& value) {
        if (!parseNumber(word, value)) {
            scriptFailure(c, "'" + verb + "' needs a number, got '" + word + "'");
        }
    };
    auto button = [&](const std::string& word) {
        if (word != "left" && word != "right") {
            scriptFailure(c, "'" + verb + "' needs left or right");
        }
        return word == "left" ? 1LL : 2LL;
    };
    if (verb == "run") {
        c.op = Op::Run;
        needNumber(w1, c.a);
    } else if (verb == "until") {
        // SCREEN may name several screens, as in scores|menu: any of them ends the wait.
        c.op = Op::Until;
        c.a = 0;
        std::istringstream names(w1);
        std::string name;
        while (std::getline(names, name, '|')) {
            const int id = screenCode(name);
            if (id < 0) {
                scriptFailure(c, "unknown screen '" + name + "'");
            }
            c.a |= 1LL << id;
        }
        c.b = 100000;
        if (!w2.empty()) {
            needNumber(w2, c.b);
        }
    } else if (verb == "mouse") {
        c.op = Op::Mouse;
        needNumber(w1, c.a);
        needNumber(w2, c.b);
    } else if (verb == "press" || verb == "release") {
        c.op = verb == "press" ? Op::Press : Op::Release;
        c.a = button(w1);
    } else if (verb == "click") {
        c.a = button(w1);
        c.op = Op::Press;
        out.push_back(c);
        Command wait = c;
        wait.op = Op::Run;
        wait.atFrame = -1;
        wait.a = 1;
        out.push_back(wait);
        c.op = Op::Release;
        c.atFrame = -1;
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
        c.op = verb == "key" ? Op::Key : (verb == "keydown" ? Op::KeyDown : Op::KeyUp);
        c.a = keyCode(w1);
        if (c.a < 0) {
            scriptFailure(c, "unknown key '" + w1 + "'");
        }
    } else if (verb == "focus") {
        c.op = Op::Focus;
        if (w1 != "lost" && w1 != "gained") {
            scriptFailure(c, "'focus' needs lost or gained");
        }
        c.a = w1 == "gained";
    } else if (verb == "activate") {
        c.op = Op::Activate;
        if (w1 != "0" && w1 != "1") {
            scriptFailure(c, "'activate' needs 0 or 1");
        }
        c.a = w1 == "1";
    } else if (verb == "suspend") {
        c.op = Op::Suspend;
    } else if (verb == "resume") {
        c.op = Op::Resume;
    } else if (verb == "lose-surfaces") {
        c.op = Op::LoseSurfaces;
    } else if (verb == "answer") {
        c.op = Op::Answer;
        c.a = answerCode(w1);
        if (c.a < 0) {
            scriptFailure(c, "unknown answer '" + w1 + "'");
        }
    } else if (verb == "fail") {
        c.op = Op::Fail;
        if (!isKnownFault(w1)) {
            scriptFailure(c, "unknown fault '" + w1 + "' (see --help)");
        }
        c.text = w1;
    } else if (verb == "autopilot") {
        c.op = Op::Autopilot;
        if (w1 != "on" && w1 != "off") {
            scriptFailure(c, "'autopilot' needs on or off");
        }
        c.a = w1 == "on";
    } else if (verb == "screenshot" || verb == "dump") {
        c.op = verb == "dump" ? Op::Dump : Op::Screenshot;
        if (w1.empty()) {
            scriptFailure(c, "'" + verb + "' needs a file name");
        }
        // Files are named from where the runner was started, not from the data directory.
        c.text = w1[0] == '/' ? w1 : startDirectory() + "/" + w1;
    } else if (verb == "close") {
        c.op = Op::Close;
    } else if (verb == "monkey") {
        c.op = Op::Monkey;
        needNumber(w1, c.a);
        needNumber(w2, c.b);
    } else {
        scriptFailure(c, "unknown command '" + verb + "'");
    }
    out.push_back(c);
}

void parseScript(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) {
            continue;
        }
        Command c{};
        c.line = number;
        if (first == "at") {
            std::string n;
            words >> n;
            if (!parseNumber(n, c.atFrame) || c.atFrame < 1) {
                scriptFailure(c, "'at' needs a frame number");
            }
        } else {
            words.seekg(0);
        }
        parseCommand(words, c, script);
    }
}

void postKey(UINT message, long long key) {
    postPlatformMessage(message, static_cast<WPARAM>(key), 0);
}

void postClose() {
    if (!closePosted) {
        closePosted = true;
        postPlatformMessage(WM_CLOSE, 0, 0);
    }
}

// Carries out one command; false when it must wait for frames to pass.
bool execute(Command& c, bool waiting) {
    const long long frames = static_cast<long long>(framesRun);
    if (c.atFrame >= 0 && frames < c.atFrame - 1 && !waiting) {
        return false;
    }
    switch (c.op) {
    case Op::Run:
        if (c.target < 0) {
            c.target = frames + c.a;
        }
        // An inactive program runs no frames: the time simply passes.
        return waiting || frames >= c.target;
    case Op::Until:
        if (c.target < 0) {
            c.target = frames + c.b;
        }
        if (firstFramePending == 0 && currentScreen >= 0 && currentScreen < SCREEN_COUNT &&
            (c.a & (1LL << currentScreen)) != 0) {
            return true;
        }
        if (frames >= c.target || waiting) {
            scriptFailure(c, "screen not reached in time");
        }
        return false;
    case Op::Mouse:
        movePlatformCursor(static_cast<int>(c.a), static_cast<int>(c.b));
        postPlatformMessage(WM_MOUSEMOVE, 0, 0);
        return true;
    case Op::Press:
        postPlatformMessage(c.a == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, 0, 0);
        return true;
    case Op::Release:
        postPlatformMessage(c.a == 1 ? WM_LBUTTONUP : WM_RBUTTONUP, 0, 0);
        return true;
    case Op::Key:
        postKey(WM_KEYDOWN, c.a);
        postKey(WM_KEYUP, c.a);
        return true;
    case Op::KeyDown:
        postKey(WM_KEYDOWN, c.a);
        return true;
    case Op::KeyUp:
        postKey(WM_KEYUP, c.a);
        return true;
    case Op::Focus:
        postPlatformMessage(c.a ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        return true;
    case Op::Activate:
        postPlatformMessage(WM_ACTIVATEAPP, static_cast<WPARAM>(c.a), 0);
        return true;
    case Op::Suspend:
        postPlatformMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        return true;
    case Op::Resume:
        postPlatformMessage(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
        return true;
    case Op::LoseSurfaces:
        loseAllSurfaces();
        return true;
    case Op::Answer:
        queueMessageBoxAnswer(static_cast<int>(c.a));
        return true;
    case Op::Fail:
        injectFault(c.text);
        return true;
    case Op::Autopilot:
        autopilot = c.a != 0;
        return true;
    case Op::Screenshot:
        presentFrontSurface();
        if (!writeScreenshot(c.text)) {
            scriptFailure(c, "cannot write " + c.text);
        }
        return true;
    case Op::Dump:
        if (!writeDump(c.text)) {
            scriptFailure(c, "cannot write " + c.text);
        }
        return true;
    case Op::Close:
        postClose();
        return true;
    case Op::Monkey:
        if (c.target < 0) {
            c.target = frames + c.b;
            startMonkey(static_cast<std::uint32_t>(c.a));
        }
        if (frames >= c.target) {
            reportMonkey();
            return true;
        }
        // One step per frame: the messages it posts are handled before the next frame runs.
        if (waiting || frames != lastStepFrame) {
            lastStepFrame = frames;
            monkeyStep(waiting);
        }
        return false;
    }
    return true;
}

void onEvents(bool waiting) {
    if (maxFrames >= 0 && static_cast<long long>(framesRun) >= maxFrames) {
        postClose();
        return;
    }
    while (cursor < script.size()) {
        if (!execute(script[cursor], waiting)) {
            break;
        }
        ++cursor;
    }
    if (cursor == script.size()) {
        // The script is done: the window is closed from outside, as a player would. A replay
        // runs on to the demo's end.
        if (!replaying) {
            postClose();
        }
        return;
    }
    const long long frames = static_cast<long long>(framesRun);
    if (autopilot && !waiting && frames != lastAutopilotFrame) {
        lastAutopilotFrame = frames;
        autopilotStep();
    }
}

// Answers and faults at the head of the script take effect before the program starts, so that
// the start-up's own message boxes and failures can be scripted.
void applyStartupCommands() {
    while (cursor < script.size() && script[cursor].atFrame < 0 &&
           (script[cursor].op == Op::Answer || script[cursor].op == Op::Fail)) {
        execute(script[cursor], false);
        ++cursor;
    }
}

std::string fromStartDirectory(const std::string& path) {
    return path.empty() || path[0] == '/' ? path : startDirectory() + "/" + path;
}

// In the data directory: starts the replay or the recording asked for.
bool startDemo(const std::string& demoPath, const std::string& recordPath) {
    std::string error;
    if (!demoPath.empty()) {
        replaying = true;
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
    installDemoProbes();
    return true;
}

int demoExitCode(int code) {
    switch (demoOutcome()) {
    case DemoOutcome::Matched:
    case DemoOutcome::Recorded:
        std::printf("pelloid-headless: %s\n", demoReport().c_str());
        return code;
    case DemoOutcome::Stopped:
        std::printf("pelloid-headless: %s; the final state was not checked\n",
                    demoReport().c_str());
        return code;
    case DemoOutcome::Differs:
    case DemoOutcome::Unfinished:
        std::fprintf(stderr, "pelloid-headless: %s\n", demoReport().c_str());
        return 1;
    case DemoOutcome::Playing:
        std::fprintf(stderr, "pelloid-headless: the game ended before the demo did\n");
        return 1;
    case DemoOutcome::WriteFailed:
        return 1;
    case DemoOutcome::Recording:
        std::fprintf(stderr, "pelloid-headless: the game ended without closing its window; "
                             "the demo stays unfinished\n");
        return code;
    default:
        return code;
    }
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
            maxFrames = value;
            ++i;
        } else {
            usage(2);
        }
    }
    startDirectory();
    if (scriptPath == "-") {
        parseScript(std::cin);
    } else if (!scriptPath.empty()) {
        std::ifstream file(scriptPath);
        if (!file) {
            std::fprintf(stderr, "pelloid-headless: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        parseScript(file);
    }
    if (chdir(dataDir.c_str()) != 0) {
        std::fprintf(stderr, "pelloid-headless: cannot enter %s\n", dataDir.c_str());
        return 2;
    }
    if (!startDemo(demoPath, recordPath)) {
        return 2;
    }
    setHeadlessClock(static_cast<std::uint32_t>(clock));
    setHeadlessRefreshRate(static_cast<int>(refresh));
    setHeadlessEventHook(onEvents);
    applyStartupCommands();
    const int code = WinMain(nullptr, nullptr, "", SW_SHOWNORMAL);
    return demoExitCode(code);
}
