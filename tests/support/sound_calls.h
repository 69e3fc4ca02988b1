// What a player would hear from the game's rules: the headless sound device started, the given
// slots loaded with a sound of the data set, and every play, loop and stop that reached the
// device since the last take, named by its slot.
#pragma once

#include "audio/sound.h"
#include "platform/headless/headless_audio.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

struct SoundCall {
    std::string op; // "play", "loop" or "stop"
    int slot;
    int pan;
    int volume;
};

inline void tagSoundBySlot(const IDirectSoundBuffer* buffer, HeadlessSoundCall& call) {
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        if (soundSlots[slot] != nullptr && soundSlots[slot]->buffer == buffer) {
            call.slot = slot;
            return;
        }
    }
}

// Starts the device and fills each slot; any short sound will do, only the calls are looked at.
inline void startSoundWithSlots(std::initializer_list<int> slots) {
    static int windowStandIn = 0;
    setHeadlessSoundTagger(tagSoundBySlot);
    startSound(reinterpret_cast<HWND>(&windowStandIn));
    for (int slot : slots) {
        loadSound(slot, PELLOID_DATA_DIR "/boing.wav");
    }
    takeHeadlessSoundCalls();
}

inline void stopTestSound() {
    shutdownSound();
    setHeadlessSoundTagger(nullptr);
    takeHeadlessSoundCalls();
}

inline std::vector<SoundCall> takeSoundCalls() {
    std::vector<SoundCall> calls;
    for (const HeadlessSoundCall& call : takeHeadlessSoundCalls()) {
        calls.push_back(SoundCall{call.op, call.slot, call.pan, call.volume});
    }
    return calls;
}

// The calls as text, "play 8 pan -31 vol 0" each, for messages and whole-sequence checks.
inline std::string describe(const std::vector<SoundCall>& calls) {
    std::string out;
    for (const SoundCall& c : calls) {
        out += (out.empty() ? "" : ", ") + c.op + " " + std::to_string(c.slot) + " pan " +
               std::to_string(c.pan) + " vol " + std::to_string(c.volume);
    }
    return out;
}

} // namespace test_support
