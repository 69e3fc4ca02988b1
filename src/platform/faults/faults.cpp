#include "platform/faults/faults.h"

#include <array>
#include <cstddef>

namespace {

std::array<bool, static_cast<std::size_t>(Fault::Count)> activeFaults{};
bool anyActive = false;

int faultIndex(const std::string& name) {
    for (int i = 0; KNOWN_FAULTS[i] != nullptr; ++i) {
        if (name == KNOWN_FAULTS[i]) {
            return i;
        }
    }
    return -1;
}

} // namespace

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
static_assert(sizeof(KNOWN_FAULTS) / sizeof(KNOWN_FAULTS[0]) ==
                  static_cast<std::size_t>(Fault::Count) + 1,
              "every fault has its name, in the order of Fault");

bool faultActive(Fault fault) {
    return anyActive && activeFaults[static_cast<std::size_t>(fault)];
}

void injectFault(Fault fault) {
    activeFaults[static_cast<std::size_t>(fault)] = true;
    anyActive = true;
}

bool injectFault(const std::string& name) {
    const int index = faultIndex(name);
    if (index < 0) {
        return false;
    }
    injectFault(static_cast<Fault>(index));
    return true;
}

void clearFaults() {
    activeFaults.fill(false);
    anyActive = false;
}

bool isKnownFault(const std::string& name) {
    return faultIndex(name) >= 0;
}
