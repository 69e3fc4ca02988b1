#include "platform/faults/faults.h"

#include <set>

namespace {
std::set<std::string> activeFaults;
}

const char* const KNOWN_FAULTS[] = {
    "DirectDrawCreate",      // the display object cannot be had
    "SetCooperativeLevel",   // exclusive full-screen access refused
    "SetDisplayMode",        // 640x480 in 256 colours refused
    "CreatePrimarySurface",  // the front surface and its back buffer
    "CreateSurface",         // every other surface
    "CreatePalette",         // the palette object
    "NoHardware",            // the display reports no acceleration
    "LowVideoMemory",        // the display reports too little free video memory
    "DirectSoundCreate",     // the sound device fails for an unknown reason
    "DirectSoundAllocated",  // the sound device is held by another program
    "DirectSoundNoDriver",   // there is no sound device
    "SoundCooperativeLevel", // the sound device refuses cooperation
    "PrimarySoundBuffer",    // the primary sound buffer cannot be made
    "PrimarySoundPlay",      // the primary sound buffer cannot play
    "SoundBufferLost",       // every sound buffer reports itself lost
    "MidiStreamOpen",        // the MIDI stream device cannot be opened
    "WriteFile",             // writing a file stops half-way (the disk is full)
    "SyncFile",              // a written file cannot be flushed to the disk (a failing disk)
    nullptr,
};

bool faultActive(const char* name) {
    return !activeFaults.empty() && activeFaults.count(name) > 0;
}

void injectFault(const std::string& name) {
    activeFaults.insert(name);
}

void clearFaults() {
    activeFaults.clear();
}

bool isKnownFault(const std::string& name) {
    for (const char* const* f = KNOWN_FAULTS; *f != nullptr; ++f) {
        if (name == *f) {
            return true;
        }
    }
    return false;
}
