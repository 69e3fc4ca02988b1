// pelloid-headless: runs the real program on the headless backend under a script.
#pragma once

#include <cstdint>
#include <string>

// Writes the program's state as one JSON object (see dump.cpp for the keys).
bool writeDump(const std::string& path);

// JSON building for the dump sections.
inline void field(std::string& out, const char* key, const std::string& value) {
    if (out.size() > 1) {
        out += ",";
    }
    out += "\"";
    out += key;
    out += "\":";
    out += value;
}
inline std::string number(long long v) {
    return std::to_string(v);
}

// The dump's sections, each kept beside the subsystem it shows: the game's fields (score to
// grid), the high-score table, and the song and sound calls.
void dumpGame(std::string& out);
void dumpHighScores(std::string& out);
void dumpAudio(std::string& out);

// The monkey: deterministic random input, one step before each frame (or, with `waiting`,
// when the program waits for messages).
void startMonkey(std::uint32_t seed);
void monkeyStep(bool waiting);
// One line on stderr naming the screens the monkey saw.
void reportMonkey();

// One step of the autopilot, before a frame: moves the mouse under the lowest falling ball and
// clicks to launch held balls.
void autopilotStep();
