// The runner's script commands in one table: each command's name, its arguments, its help
// line, how its words are read and what it does. The parser, the executor and --help all come
// from the table.
#include "commands.h"

#include "runner.h"

#include "platform/controls/controls.h"
#include "platform/ddraw/ddraw.h"
#include "platform/faults/faults.h"
#include "platform/headless/headless.h"
#include "platform/win/win.h"
#include "shell/screens.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Declared ahead because a Command points back at the table entry that parsed it, while the
// table's parse and act functions take a Command.
struct CommandSpec;

// One script line after parsing. What `a`, `b` and `text` mean depends on the command: for
// `until`, `a` is a bit mask of screen ids and `b` the frame limit; for `pad`, `a` is a PadOp; for
// file commands, `text` is the resolved path.
struct Command {
    const CommandSpec* spec = nullptr;
    long long atFrame = -1; // `at N`: held until just before frame N
    long long a = 0;
    long long b = 0;
    std::string text;
    // The script's line number, set before the line's words are read so that every scriptFailure
    // can name it.
    int line = 0;
    // Stays -1 until the first act call, so a command that is re-entered on later events keeps the
    // target it chose at its start.
    long long target = -1; // for commands that wait for frames: set when the command starts
};

// The words after a command's name.
struct Words {
    // A reference to the command name read in parseScript, so a Words must not outlive that call.
    // Missing words stay empty, and a fourth word or any later one is never read.
    const std::string& name;
    std::string w1, w2, w3;
};

struct CommandSpec {
    const char* name;
    const char* usage; // the command with its arguments, for --help
    const char* help;  // what it does, for --help
    // Fills `a`, `b` or `text`, or ends the runner through scriptFailure; it has no way to report
    // failure back.
    void (*parse)(const Words& words, Command& c);
    // Carries the command out; false while it waits for frames to pass.
    bool (*act)(Command& c, bool waiting);
    // Carried out before the program starts when it heads the script.
    bool beforeStart = false;
};

// Holds the commands in file order. `cursor` is the first one not yet finished; it advances only
// when an act call returns true.
std::vector<Command> script;
size_t cursor = 0;
// A negative value means no limit; otherwise onScriptEvents posts a close once this many frames
// have run.
long long maxFrames = -1;
// Switched by the `autopilot` command and stepped at most once per frame in onScriptEvents.
bool autopilot = false;
// Keeps WM_CLOSE to a single post, because onScriptEvents calls postClose on every call once the
// script ends or the frame limit is reached.
bool closePosted = false;
long long lastStepFrame = -1;      // the frame before which the monkey last acted
long long lastAutopilotFrame = -1; // the same for the autopilot
// Set by --demo: a finished script then leaves the window open.
bool replaying = false;

// Status 2 is the runner's status for a bad script or a failed `until`.
[[noreturn]] void scriptFailure(const Command& c, const std::string& why) {
    std::fprintf(stderr, "pelloid-headless: script line %d: %s\n", c.line, why.c_str());
    std::exit(2);
}

// Widened to signed so it compares directly with the -1 "not set" values of atFrame, target and
// the last-step frames.
long long framesNow() {
    return static_cast<long long>(framesRun);
}

// ---- Names

int keyCode(const std::string& name) {
    // Names are matched case-sensitively. The table is tried first, then single characters, then
    // F1–F24, then NUMPAD0–9, and -1 is returned when none of them matches.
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
    // An uppercase letter or a digit is its own virtual-key code: "Q" gives 81 and "7" gives 55.
    // Lowercase letters are not accepted.
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        return name[0];
    }
    // atoi on "F01" also yields 1, but comparing the string back against "1" rejects it, as it
    // rejects "F1x" and "F+3".
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 24 && name.substr(1) == std::to_string(n)) {
            // F1 to F24 are consecutive codes, so "F12" gives VK_F1 + 11.
            return VK_F1 + n - 1;
        }
    }
    // Exactly "NUMPAD" followed by one digit: "NUMPAD7" gives VK_NUMPAD0 + 7.
    if (name.size() == 7 && name.compare(0, 6, "NUMPAD") == 0 && name[6] >= '0' && name[6] <= '9') {
        return VK_NUMPAD0 + (name[6] - '0');
    }
    return -1;
}

// A separate table from keyCode's, so BACK in a `pad` line names the pad button, not the key.
int padButtonCode(const std::string& name) {
    static const std::map<std::string, PadButton> buttons = {
        {"A", PadButton::A},
        {"B", PadButton::B},
        {"X", PadButton::X},
        {"Y", PadButton::Y},
        {"BACK", PadButton::Back},
        {"START", PadButton::Start},
        {"DPAD_UP", PadButton::DpadUp},
        {"DPAD_DOWN", PadButton::DpadDown},
        {"DPAD_LEFT", PadButton::DpadLeft},
        {"DPAD_RIGHT", PadButton::DpadRight},
        {"LEFTSHOULDER", PadButton::LeftShoulder},
        {"RIGHTSHOULDER", PadButton::RightShoulder},
    };
    auto it = buttons.find(name);
    return it == buttons.end() ? -1 : static_cast<int>(it->second);
}

int padAxisCode(const std::string& name) {
    static const std::map<std::string, PadAxis> axes = {
        {"LEFTX", PadAxis::LeftX},
        {"LEFTY", PadAxis::LeftY},
        {"RIGHTX", PadAxis::RightX},
        {"RIGHTY", PadAxis::RightY},
    };
    auto it = axes.find(name);
    return it == axes.end() ? -1 : static_cast<int>(it->second);
}

// parseUntil shifts 1LL by the id returned here, so each id serves as a bit position in the
// `until` mask.
int screenCode(const std::string& name) {
    static const std::map<std::string, int> screens = {
        {"menu", SCREEN_MAIN_MENU},     {"game", SCREEN_GAME},   {"editor", SCREEN_BOARD_EDITOR},
        {"scores", SCREEN_HIGH_SCORES}, {"intro", SCREEN_INTRO},
    };
    auto it = screens.find(name);
    return it == screens.end() ? -1 : it->second;
}

// Maps each answer name to its message-box result code for queueMessageBoxAnswer.
int answerCode(const std::string& name) {
    static const std::map<std::string, int> answers = {
        {"OK", IDOK},       {"YES", IDYES},     {"NO", IDNO},
        {"ABORT", IDABORT}, {"RETRY", IDRETRY}, {"IGNORE", IDIGNORE},
    };
    auto it = answers.find(name);
    return it == answers.end() ? -1 : it->second;
}

// ---- Reading the words

// Reads a number or ends the script with the command's name.
long long needNumber(const Command& c, const Words& words, const std::string& word) {
    long long value = 0;
    // An absent argument arrives as an empty word, which parseNumber rejects, so the message shows
    // "got ''".
    if (!parseNumber(word, value)) {
        scriptFailure(c, "'" + words.name + "' needs a number, got '" + word + "'");
    }
    return value;
}

long long needButton(const Command& c, const Words& words) {
    // "left" gives 1 and "right" gives 2; postButton treats 1 as the left button and any other
    // value as the right.
    if (words.w1 != "left" && words.w1 != "right") {
        scriptFailure(c, "'" + words.name + "' needs left or right");
    }
    return words.w1 == "left" ? 1LL : 2LL;
}

// The `yes` word gives 1 and the `no` word gives 0; the match is exact, so "On" or "1 " is
// refused.
long long needChoice(const Command& c, const Words& words, const char* no, const char* yes) {
    if (words.w1 != no && words.w1 != yes) {
        scriptFailure(c, "'" + words.name + "' needs " + no + " or " + yes);
    }
    return words.w1 == yes ? 1 : 0;
}

// Any words given to these commands are read but ignored.
void noArguments(const Words&, Command&) {}

void parseNumberArgument(const Words& words, Command& c) {
    c.a = needNumber(c, words, words.w1);
}

void parseTwoNumbers(const Words& words, Command& c) {
    c.a = needNumber(c, words, words.w1);
    c.b = needNumber(c, words, words.w2);
}

void parseUntil(const Words& words, Command& c) {
    // SCREEN may name several screens, as in scores|menu: any of them ends the wait.
    std::istringstream names(words.w1);
    std::string name;
    while (std::getline(names, name, '|')) {
        const int id = screenCode(name);
        if (id < 0) {
            scriptFailure(c, "unknown screen '" + name + "'");
        }
        // `c.a` starts at 0 from `Command{}`. "scores|menu" sets the bits of both ids, and naming
        // a screen twice sets the same bit again.
        c.a |= 1LL << id;
    }
    // Without MAX the wait allows 100000 frames before `until` fails.
    c.b = words.w2.empty() ? 100000 : needNumber(c, words, words.w2);
}

void parseButton(const Words& words, Command& c) {
    c.a = needButton(c, words);
}

void parseKey(const Words& words, Command& c) {
    c.a = keyCode(words.w1);
    if (c.a < 0) {
        scriptFailure(c, "unknown key '" + words.w1 + "'");
    }
}

void parseFocus(const Words& words, Command& c) {
    c.a = needChoice(c, words, "lost", "gained");
}

void parseActivate(const Words& words, Command& c) {
    c.a = needChoice(c, words, "0", "1");
}

void parseAutopilot(const Words& words, Command& c) {
    c.a = needChoice(c, words, "off", "on");
}

void parseAnswer(const Words& words, Command& c) {
    c.a = answerCode(words.w1);
    if (c.a < 0) {
        scriptFailure(c, "unknown answer '" + words.w1 + "'");
    }
}

// Fault names are checked at parse time, so a misspelt fault stops the runner before the program
// starts.
void parseFault(const Words& words, Command& c) {
    if (!isKnownFault(words.w1)) {
        scriptFailure(c, "unknown fault '" + words.w1 + "' (see --help)");
    }
    c.text = words.w1;
}

void parseFile(const Words& words, Command& c) {
    if (words.w1.empty()) {
        scriptFailure(c, "'" + words.name + "' needs a file name");
    }
    // Files are named from where the runner was started, not from the data directory.
    c.text = words.w1[0] == '/' ? words.w1 : std::string(startDirectory()) + "/" + words.w1;
}

// What a `pad` command does (Command::a); the button or stick is Command::b, a stick's
// position the text.
enum PadOp : long long { PAD_CONNECT, PAD_DISCONNECT, PAD_PRESS, PAD_RELEASE, PAD_AXIS };

// The pad's sub-command goes in `a`; press, release and axis also need the button or stick name in
// the second word.
void parsePad(const Words& words, Command& c) {
    if (words.w1 == "connect" || words.w1 == "disconnect") {
        c.a = words.w1 == "connect" ? PAD_CONNECT : PAD_DISCONNECT;
    } else if (words.w1 == "press" || words.w1 == "release") {
        c.a = words.w1 == "press" ? PAD_PRESS : PAD_RELEASE;
        c.b = padButtonCode(words.w2);
        if (c.b < 0) {
            scriptFailure(c, "unknown pad button '" + words.w2 + "'");
        }
    } else if (words.w1 == "axis") {
        c.a = PAD_AXIS;
        c.b = padAxisCode(words.w2);
        if (c.b < 0) {
            scriptFailure(c, "unknown pad stick '" + words.w2 + "'");
        }
        const long long position = needNumber(c, words, words.w3);
        // The range is checked here, but the original word is what gets kept in `text`, because
        // `a` and `b` already hold the operation and the stick; actPad converts it back with atoi.
        if (position < -32768 || position > 32767) {
            scriptFailure(c, "a pad stick's value is -32768..32767");
        }
        c.text = words.w3;
    } else {
        scriptFailure(c, "'pad' needs connect, disconnect, press, release or axis");
    }
}

// ---- Carrying them out

void postClose() {
    // Later calls do nothing, so a close posted by the frame limit and again at the script's end
    // reaches the program once.
    if (!closePosted) {
        closePosted = true;
        postPlatformMessage(WM_CLOSE, 0, 0);
    }
}

// A scripted key is the keyboard's: it reaches the game, and the arrows and SPACE do what they
// do for a player.
void postKey(bool down, long long key) {
    controlsKey(static_cast<int>(key), down, false);
}

// 1 is the left button; any other value sends the right button's messages.
void postButton(long long button, bool down) {
    if (button == 1) {
        postPlatformMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, 0);
    } else {
        postPlatformMessage(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, 0);
    }
}

// Waits until `frames` more frames have run since the command started. An inactive program
// runs no frames: the time simply passes.
bool waitFrames(Command& c, long long frames, bool waiting) {
    // The target is fixed on the first call: `run 5` started when 10 frames have run finishes once
    // framesNow reaches 15.
    if (c.target < 0) {
        c.target = framesNow() + frames;
    }
    // While waiting the call returns true at once.
    return waiting || framesNow() >= c.target;
}

bool actRun(Command& c, bool waiting) {
    return waitFrames(c, c.a, waiting);
}

bool actUntil(Command& c, bool waiting) {
    // The limit is counted from the frame at which the command started, not from the start of the
    // script.
    if (c.target < 0) {
        c.target = framesNow() + c.b;
    }
    // The current screen counts only once firstFramePending is 0 and its id is in the range whose
    // bits the mask can hold.
    if (firstFramePending == 0 && currentScreen >= 0 && currentScreen < SCREEN_COUNT &&
        (c.a & (1LL << currentScreen)) != 0) {
        return true;
    }
    // A `waiting` call fails at once, just as reaching the frame limit does.
    if (framesNow() >= c.target || waiting) {
        scriptFailure(c, "screen not reached in time");
    }
    return false;
}

bool actMouse(Command& c, bool) {
    // The cursor is moved first, then the move message is posted with zero parameters.
    movePlatformCursor(static_cast<int>(c.a), static_cast<int>(c.b));
    postPlatformMessage(WM_MOUSEMOVE, 0, 0);
    return true;
}

bool actPress(Command& c, bool) {
    postButton(c.a, true);
    return true;
}

bool actRelease(Command& c, bool) {
    postButton(c.a, false);
    return true;
}

// Press, one frame, release.
bool actClick(Command& c, bool waiting) {
    // Only the first call presses, when target is still -1, so the re-entered command never
    // presses twice. Started when 20 frames have run, it releases once framesNow reaches 21.
    if (c.target < 0) {
        postButton(c.a, true);
    }
    if (!waitFrames(c, 1, waiting)) {
        return false;
    }
    postButton(c.a, false);
    return true;
}

bool actKey(Command& c, bool) {
    // Down and up go out in the same call with no frame between them, unlike `click`.
    postKey(true, c.a);
    postKey(false, c.a);
    return true;
}

bool actKeyDown(Command& c, bool) {
    postKey(true, c.a);
    return true;
}

bool actKeyUp(Command& c, bool) {
    postKey(false, c.a);
    return true;
}

bool actFocus(Command& c, bool) {
    postPlatformMessage(c.a ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    return true;
}

bool actActivate(Command& c, bool) {
    // `c.a` is 0 or 1 from parseActivate and is passed as wParam: 0 deactivates and 1 activates.
    postPlatformMessage(WM_ACTIVATEAPP, static_cast<WPARAM>(c.a), 0);
    return true;
}

bool actSuspend(Command&, bool) {
    postPlatformMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    return true;
}

bool actResume(Command&, bool) {
    postPlatformMessage(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    return true;
}

bool actLoseSurfaces(Command&, bool) {
    loseAllSurfaces();
    return true;
}

bool actAnswer(Command& c, bool) {
    queueMessageBoxAnswer(static_cast<int>(c.a));
    return true;
}

bool actFail(Command& c, bool) {
    injectFault(c.text);
    return true;
}

bool actAutopilot(Command& c, bool) {
    // Only sets the flag; onScriptEvents does the stepping.
    autopilot = c.a != 0;
    return true;
}

bool actScreenshot(Command& c, bool) {
    // The front surface is presented before the file is written. A write failure ends the runner
    // with 2, as `dump` does.
    presentFrontSurface();
    if (!writeScreenshot(c.text)) {
        scriptFailure(c, "cannot write " + c.text);
    }
    return true;
}

bool actDump(Command& c, bool) {
    if (!writeDump(c.text)) {
        scriptFailure(c, "cannot write " + c.text);
    }
    return true;
}

bool actClose(Command&, bool) {
    postClose();
    return true;
}

bool actMonkey(Command& c, bool waiting) {
    const long long frames = framesNow();
    // The first call fixes the end frame and seeds the monkey with the seed cut to 32 bits:
    // `monkey 7 300` started when 50 frames have run reports once framesNow reaches 350.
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

bool actPad(Command& c, bool) {
    // Every PadOp other than the four named ones takes the default branch, so PAD_AXIS lands
    // there. Its value was range-checked when the line was parsed.
    switch (c.a) {
    case PAD_CONNECT:
        controlsPadConnected();
        break;
    case PAD_DISCONNECT:
        controlsPadDisconnected();
        break;
    case PAD_PRESS:
    case PAD_RELEASE:
        controlsPadButton(static_cast<PadButton>(c.b), c.a == PAD_PRESS);
        break;
    default:
        controlsPadAxis(static_cast<PadAxis>(c.b), std::atoi(c.text.c_str()));
        break;
    }
    return true;
}

// ---- The table

const CommandSpec COMMANDS[] = {
    {"run", "run N", "run N frames", parseNumberArgument, actRun},
    {"until", "until SCREEN[|SCREEN...] [MAX]",
     "run until a SCREEN is current; fail after MAX frames", parseUntil, actUntil},
    {"mouse", "mouse X Y", "move the pointer to (X, Y) of the 640x480 screen", parseTwoNumbers,
     actMouse},
    {"press", "press left|right", "press a mouse button", parseButton, actPress},
    {"release", "release left|right", "release a mouse button", parseButton, actRelease},
    {"click", "click left|right", "press, one frame, release", parseButton, actClick},
    {"key", "key NAME", "press and release a key", parseKey, actKey},
    {"keydown", "keydown NAME", "press a key (held until keyup)", parseKey, actKeyDown},
    {"keyup", "keyup NAME", "release a key", parseKey, actKeyUp},
    {"focus", "focus lost|gained", "the window loses or gains the focus", parseFocus, actFocus},
    {"activate", "activate 0|1", "the program is deactivated or activated", parseActivate,
     actActivate},
    {"suspend", "suspend", "the system announces a suspend", noArguments, actSuspend},
    {"resume", "resume", "the system resumes", noArguments, actResume},
    {"lose-surfaces", "lose-surfaces", "the display loses every surface", noArguments,
     actLoseSurfaces},
    {"answer", "answer OK|YES|NO|ABORT|RETRY|IGNORE", "the answer to the next message box",
     parseAnswer, actAnswer, true},
    {"fail", "fail NAME", "inject the fault NAME (below)", parseFault, actFail, true},
    {"autopilot", "autopilot on|off", "follow the lowest falling ball and launch held balls",
     parseAutopilot, actAutopilot},
    {"pad", "pad connect|disconnect | pad press|release BUTTON | pad axis STICK VALUE",
     "a gamepad: plug in, pull out, a button, a stick", parsePad, actPad},
    {"screenshot", "screenshot FILE.png", "what a player sees now", parseFile, actScreenshot},
    {"dump", "dump FILE.json", "the program's state now", parseFile, actDump},
    {"close", "close", "the window is closed from outside", noArguments, actClose},
    {"monkey", "monkey SEED FRAMES", "random input for FRAMES frames", parseTwoNumbers, actMonkey},
};

// A linear search for an exact, case-sensitive name; nullptr makes parseScript report an unknown
// command.
const CommandSpec* findCommand(const std::string& name) {
    for (const CommandSpec& spec : COMMANDS) {
        if (name == spec.name) {
            return &spec;
        }
    }
    return nullptr;
}

// Carries out one command; false when it must wait for frames to pass.
bool execute(Command& c, bool waiting) {
    // `at N` waits until N − 1 frames have run: `at 100 key SPACE` acts once framesNow reaches 99,
    // that is, just before frame 100. A `waiting` call does not wait for the frame.
    if (c.atFrame >= 0 && framesNow() < c.atFrame - 1 && !waiting) {
        return false;
    }
    return c.spec->act(c, waiting);
}

} // namespace

// Accepts a whole base-10 word, with an optional sign: "12x" and "" are refused, "-3" is accepted.
bool parseNumber(const std::string& word, long long& out) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtoll(word.c_str(), &end, 10);
    return *end == '\0';
}

const char* startDirectory() {
    // Computed on the first call and kept for the rest of the run, so the first call must come
    // before main's chdir; "." is the fallback when getcwd fails.
    static const std::string dir = [] {
        char buffer[4096];
        return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string(".");
    }();
    return dir.c_str();
}

void setMaxFrames(long long frames) {
    maxFrames = frames;
}

void setReplaying(bool replayingDemo) {
    replaying = replayingDemo;
}

void printScriptHelp(std::FILE* out) {
    std::fprintf(out, "script commands (one a line, # starts a comment; at N COMMAND holds it "
                      "until just before frame N):\n");
    for (const CommandSpec& spec : COMMANDS) {
        // A usage longer than the 36-column field gets its own line, with the help text on the
        // next line aligned under the others.
        if (std::string(spec.usage).size() > 36) {
            std::fprintf(out, "  %s\n  %-36s %s\n", spec.usage, "", spec.help);
        } else {
            std::fprintf(out, "  %-36s %s\n", spec.usage, spec.help);
        }
    }
    std::fprintf(
        out, "SCREEN: intro menu game editor scores\n"
             "NAME: A-Z 0-9 F1-F24 ESCAPE RETURN BACK SPACE CONTROL SHIFT OEM_PLUS OEM_MINUS\n"
             "  TAB PAUSE CAPITAL PRIOR NEXT END HOME LEFT UP RIGHT DOWN SNAPSHOT INSERT DELETE\n"
             "  APPS NUMPAD0-NUMPAD9 MULTIPLY ADD SUBTRACT DECIMAL DIVIDE NUMLOCK SCROLL\n"
             "  OEM_1 OEM_COMMA OEM_PERIOD OEM_2 OEM_3 OEM_4 OEM_5 OEM_6 OEM_7 OEM_102\n"
             "BUTTON: A B X Y BACK START DPAD_UP DPAD_DOWN DPAD_LEFT DPAD_RIGHT LEFTSHOULDER\n"
             "  RIGHTSHOULDER\n"
             "STICK: LEFTX LEFTY RIGHTX RIGHTY, VALUE -32768..32767\n"
             "fault names:");
    // KNOWN_FAULTS ends with a null entry.
    for (const char* const* f = KNOWN_FAULTS; *f != nullptr; ++f) {
        std::fprintf(out, " %s", *f);
    }
    std::fprintf(out, "\n");
}

void parseScript(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A '#' anywhere cuts the rest of the line, so a file name in a script cannot contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string first;
        // Blank and comment-only lines are skipped, but `number` has already counted them, so
        // error messages give the real line number.
        if (!(words >> first)) {
            continue;
        }
        // Value-initialised: a = b = 0, and atFrame and target are -1.
        Command c{};
        c.line = number;
        if (first == "at") {
            std::string n;
            words >> n;
            // Frames are counted from 1; `at 0` or a missing number is refused.
            if (!parseNumber(n, c.atFrame) || c.atFrame < 1) {
                scriptFailure(c, "'at' needs a frame number");
            }
            words >> first;
        }
        c.spec = findCommand(first);
        if (c.spec == nullptr) {
            scriptFailure(c, "unknown command '" + first + "'");
        }
        Words w{first, {}, {}, {}};
        // Words past the third are ignored.
        words >> w.w1 >> w.w2 >> w.w3;
        c.spec->parse(w, c);
        script.push_back(c);
    }
}

void applyStartupCommands() {
    // Only the unbroken run of leading beforeStart commands that have no `at` is applied; the
    // first other command stops it. Advancing `cursor` keeps onScriptEvents from applying them
    // again.
    while (cursor < script.size() && script[cursor].atFrame < 0 &&
           script[cursor].spec->beforeStart) {
        // The result is not checked, because `answer` and `fail` always return true.
        execute(script[cursor], false);
        ++cursor;
    }
}

void onScriptEvents(bool waiting) {
    // The frame limit is checked before any command, so once it is reached no further script line
    // runs.
    if (maxFrames >= 0 && framesNow() >= maxFrames) {
        postClose();
        return;
    }
    while (cursor < script.size()) {
        // As many commands run in one call as finish; the first one still waiting stays at
        // `cursor` for the next call.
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
    const long long frames = framesNow();
    // Steps at most once per frame and not while waiting. It sits after the script's commands, and
    // the early return above means it never steps once the script has finished.
    if (autopilot && !waiting && frames != lastAutopilotFrame) {
        lastAutopilotFrame = frames;
        autopilotStep();
    }
}
