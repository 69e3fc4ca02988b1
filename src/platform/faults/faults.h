// Fault injection: the headless runner can make named platform operations fail, so that the
// game's failure paths (message boxes, exit codes, silent fallbacks) can be exercised.
#pragma once

#include <string>

// The platform operations that can be made to fail. The operations ask by this name, so a
// misspelt fault fails the build instead of never firing.
enum class Fault : int {
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreatePrimarySurface,
    CreateSurface,
    CreatePalette,
    NoHardware,
    LowVideoMemory,
    DirectSoundCreate,
    DirectSoundAllocated,
    DirectSoundNoDriver,
    SoundCooperativeLevel,
    PrimarySoundBuffer,
    PrimarySoundPlay,
    SoundBufferLost,
    MidiStreamOpen,
    WriteFile,
    SyncFile,
    Count,
};

// True when the fault has been injected. Platform operations ask before they act.
bool faultActive(Fault fault);
void injectFault(Fault fault);
// A fault by its name (a script's `fail NAME`, a test): false, and nothing injected, when no
// fault has that name.
bool injectFault(const std::string& name);
void clearFaults();
// Every fault's name in the order of Fault, null-terminated, for the runner's --help.
extern const char* const KNOWN_FAULTS[];
bool isKnownFault(const std::string& name);
