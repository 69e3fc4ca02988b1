// pelloid-headless: runs the real program on the headless backend under a script.
#pragma once

#include <string>

// Writes the program's state as one JSON object (see dump.cpp for the keys).
bool writeDump(const std::string& path);

// One step of the autopilot, before a frame: moves the mouse under the lowest falling ball and
// clicks to launch held balls.
void autopilotStep();
