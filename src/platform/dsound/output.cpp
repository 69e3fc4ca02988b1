#include "platform/dsound/output.h"

#include "platform/controls/settings.h"
#include "platform/demo/demo_hooks.h"
#include "platform/dsound/dsound.h"
#include "platform/faults/faults.h"
#include "platform/midi/midi.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::recursive_mutex renderLock;
int outputUsers = 0;
bool deviceOpen = false;
bool resting = false;                 // main thread only
std::atomic<bool> foundSilent{false}; // written under renderLock
// The player's volumes as gains: set on the main thread when the output opens, read by the
// render on the output's thread.
std::atomic<float> musicGain{1.0f};
std::atomic<float> effectsGain{1.0f};

void takeVolumes() {
    musicGain.store(volumeGain(settingsInForce().musicVolume), std::memory_order_relaxed);
    effectsGain.store(volumeGain(settingsInForce().effectsVolume), std::memory_order_relaxed);
}

// The faults that take the sound device away take the music's output with it, as a missing
// or busy sound card would.
BackendAudioResult injectedFailure() {
    if (faultActive(Fault::DirectSoundAllocated)) {
        return BackendAudioResult::Busy;
    }
    if (faultActive(Fault::DirectSoundNoDriver)) {
        return BackendAudioResult::NoDevice;
    }
    if (faultActive(Fault::DirectSoundCreate)) {
        return BackendAudioResult::Failed;
    }
    return BackendAudioResult::Ok;
}

// Opens the backend's output. In a replay the recording's result counts: an output the
// recording did not have is closed again at once.
bool openBackendOutput(DemoResult kind, BackendAudioResult& result) {
    takeVolumes();
    const BackendAudioResult live = backendOpenAudio(renderAudioOutput);
    result = static_cast<BackendAudioResult>(demoResult(kind, static_cast<int>(live)));
    if (live == BackendAudioResult::Ok && result != BackendAudioResult::Ok) {
        backendCloseAudio();
    }
    return result == BackendAudioResult::Ok;
}

} // namespace

AudioLock::AudioLock() {
    backendAudioCatchUp();
    renderLock.lock();
}

AudioLock::~AudioLock() {
    renderLock.unlock();
}

BackendAudioResult acquireAudioOutput() {
    if (!deviceOpen) {
        BackendAudioResult result = injectedFailure();
        if (result != BackendAudioResult::Ok) {
            result = static_cast<BackendAudioResult>(
                demoResult(DemoResult::AudioOpen, static_cast<int>(result)));
        } else {
            openBackendOutput(DemoResult::AudioOpen, result);
        }
        if (result != BackendAudioResult::Ok) {
            return result;
        }
        deviceOpen = true;
        resting = false;
        foundSilent = false;
    }
    ++outputUsers;
    return BackendAudioResult::Ok;
}

void releaseAudioOutput() {
    if (outputUsers == 0) {
        return;
    }
    --outputUsers;
    if (outputUsers == 0 && deviceOpen) {
        backendCloseAudio();
        deviceOpen = false;
        resting = false;
        std::lock_guard<std::recursive_mutex> lock(renderLock);
        dropMidiTail();
    }
}

bool audioOutputOpen() {
    return deviceOpen;
}

bool reopenAudioOutput() {
    if (outputUsers == 0) {
        return false;
    }
    if (deviceOpen) {
        backendCloseAudio();
    }
    // A failed reopen leaves the users holding a closed output; the next acquire tries again.
    BackendAudioResult result{};
    deviceOpen = openBackendOutput(DemoResult::AudioReopen, result);
    resting = false;
    foundSilent = false;
    return deviceOpen;
}

float volumeGain(int volume) {
    // Loudness grows about as the sound's amplitude to the power 0.6, so an amplitude of
    // (volume / 100) ^ (1 / 0.6) would make every step of the volume an equal step of
    // loudness. A power of 1.5 is near that and keeps the middle of the range a little fuller:
    // 50 is -9 dB (half as loud, near enough), 25 is -18 dB, 10 is -30 dB and 1 is -60 dB, at
    // the edge of hearing. A line in decibels instead (say -40 dB at 1 up to 0 dB at 100) would
    // put 50 at -20 dB and crowd all the audible change into the top of the range.
    if (volume >= 100) {
        return 1.0f; // exactly: the output at 100 is the game's own, sample for sample
    }
    if (volume <= 0) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(volume / 100.0, 1.5));
}

void renderAudioOutput(float* out, int frames) {
    std::lock_guard<std::recursive_mutex> lock(renderLock);
    const float effects = effectsGain.load(std::memory_order_relaxed);
    if (out != nullptr) {
        std::fill(out, out + 2 * static_cast<long>(frames), 0.0f);
        // The sounds play on at any volume: their positions, and what the game reads of them,
        // are the same at 0 as at 100.
        mixSoundBuffers(out, frames);
        if (effects < 1.0f) {
            for (long i = 0; i < 2 * static_cast<long>(frames); ++i) {
                out[i] *= effects;
            }
        }
    }
    renderMidiStreams(out, frames, musicGain.load(std::memory_order_relaxed));
    if (out != nullptr) {
        for (long i = 0; i < 2 * static_cast<long>(frames); ++i) {
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
    }
    foundSilent = soundBuffersSilent() && midiStreamsSilent();
}

void restAudioOutputWhenSilent() {
    if (deviceOpen && !resting && foundSilent) {
        resting = true;
        backendRestAudio(true);
    }
}

void wakeAudioOutput() {
    {
        std::lock_guard<std::recursive_mutex> lock(renderLock);
        foundSilent = false;
    }
    if (resting) {
        resting = false;
        backendRestAudio(false);
    }
}

bool audioOutputResting() {
    return resting;
}
