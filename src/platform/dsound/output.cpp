#include "platform/dsound/output.h"

#include "platform/demo/demo_hooks.h"
#include "platform/dsound/dsound.h"
#include "platform/faults/faults.h"
#include "platform/midi/midi.h"

#include <algorithm>
#include <atomic>

namespace {

std::recursive_mutex renderLock;
int outputUsers = 0;
bool deviceOpen = false;
bool resting = false;                 // main thread only
std::atomic<bool> foundSilent{false}; // written under renderLock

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

void renderAudioOutput(float* out, int frames) {
    std::lock_guard<std::recursive_mutex> lock(renderLock);
    if (out != nullptr) {
        std::fill(out, out + 2 * static_cast<long>(frames), 0.0f);
        mixSoundBuffers(out, frames);
    }
    renderMidiStreams(out, frames);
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
