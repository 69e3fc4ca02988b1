// The runner's script: its commands, each named, parsed, explained and carried out from one
// table (commands.cpp), and the hook that carries them out while the program runs.
#pragma once

#include <cstdio>
#include <istream>
#include <string>

// Reads the whole script; a line the table does not know ends the runner with 2.
void parseScript(std::istream& in);
// Answers and faults at the head of the script take effect before the program starts, so that
// the start-up's own message boxes and failures can be scripted.
void applyStartupCommands();
// The headless backend's event hook: carries out the script's commands as the frames pass.
void onScriptEvents(bool waiting);

// The script commands, the screens and the key and pad names for --help.
void printScriptHelp(std::FILE* out);

// --max-frames: the window is closed after that many frames (negative: never).
void setMaxFrames(long long frames);
// --demo: the demo, not the script, ends the run.
void setReplaying(bool replaying);

// A whole decimal number (an option's or a command's), false when the word is not one.
bool parseNumber(const std::string& word, long long& out);

// Where the runner was started: relative paths of a script are taken from there.
const char* startDirectory();
