// The runner's `dump`: the program's state as one JSON object. Each subsystem's fields are
// written by its own small function, in the order of the keys.
#include "runner.h"

#include "platform/demo/demo.h"
#include "shell/screens.h"
#include "video/display.h"

#include <cstdio>
#include <string>

namespace {

// The same names screenCode reads, so a `dump` shows what an `until` line would name; any other id
// gives "none".
const char* screenName(int id) {
    switch (id) {
    case SCREEN_MAIN_MENU:
        return "menu";
    case SCREEN_GAME:
        return "game";
    case SCREEN_BOARD_EDITOR:
        return "editor";
    case SCREEN_HIGH_SCORES:
        return "scores";
    case SCREEN_INTRO:
        return "intro";
    default:
        return "none";
    }
}

void dumpShell(std::string& out) {
    field(out, "frame", number(static_cast<long long>(framesRun)));
    field(out, "clock", number(demoClockNow()));
    field(out, "screen", std::string("\"") + screenName(currentScreen) + "\"");
    // The four display settings are nested in one object and each is written as a number.
    field(out, "display",
          "{\"compatibleMode\":" + number(display.compatibleMode) + ",\"vblankPacing\":" +
              number(display.vblankPacing) + ",\"noHardware\":" + number(display.noHardware) +
              ",\"lowVideoMemory\":" + number(display.lowVideoMemory) + "}");
}

} // namespace

bool writeDump(const std::string& path) {
    // The whole object is built in memory before the file is opened, and the key order is the
    // order of these calls.
    std::string out = "{";
    dumpShell(out);
    dumpGame(out);
    dumpHighScores(out);
    dumpAudio(out);
    out += "}\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closed even after a short write; false when the open, the write or the close fails, which
    // ends the runner through actDump.
    return std::fclose(f) == 0 && ok;
}
