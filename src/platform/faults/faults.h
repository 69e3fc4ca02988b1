// Fault injection: the headless runner can make named platform operations fail, so that the
// game's failure paths (message boxes, exit codes, silent fallbacks) can be exercised.
#pragma once

#include <string>

// True when the named fault has been injected. Platform operations ask before they act.
bool faultActive(const char* name);
void injectFault(const std::string& name);
void clearFaults();
// Every fault name the platform knows, for the runner's --help, null-terminated.
extern const char* const KNOWN_FAULTS[];
bool isKnownFault(const std::string& name);
