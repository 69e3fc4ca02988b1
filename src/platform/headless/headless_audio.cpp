/*
 * Stands in for the audio device. The output renders the frames that the virtual clock says have
 * passed whenever the program catches up, or on a thread of its own once the tests start one. The
 * render function given at open is the one path into the mixer. Catch-up counts frames from the
 * open time at AUDIO_OUTPUT_RATE, and ending a rest marks the time the rest covered as done. Sound
 * calls and synthesizer messages are logged for the runner, each message stamped with the
 * synthesizer frames rendered before it.
 */
#include "platform/headless/headless_audio.h"

#include "platform/backend.h"
#include "platform/backend_audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The output.
std::atomic<BackendAudioRender> openRender{nullptr};
// The virtual time at open and the output frames rendered since; together they tell how far a
// catch-up must go.
std::uint32_t openedAtMs = 0;
std::uint64_t framesRendered = 0;
// Set during a catch-up so that a re-entrant call from inside the render returns at once.
bool catchingUp = false;
std::atomic<bool> resting{false};
std::atomic<std::uint64_t> renderCalls{0};

// The render thread, when one runs.
std::thread renderThread;
std::atomic<bool> threadRunning{false};
std::mutex threadRenderLock; // held by the thread while it renders

// The logs.
constexpr std::size_t MAX_LOGGED = 1 << 16;
HeadlessSoundTagger soundTagger = nullptr;
std::vector<HeadlessSoundCall> soundCalls;
// Guards the synthesizer log and frame count, which a render thread touches through
// backendSynthRender while the runner reads them.
std::mutex synthLogLock;
bool synthRecording = false;
std::vector<HeadlessSynthEvent> synthEvents;
std::vector<std::uint32_t> prepared; // the last request to ready instruments
std::uint64_t synthFrames = 0;
std::atomic<float> synthLevel{0.0f};

// Nothing is noted unless recording is on, and past MAX_LOGGED events further ones are dropped.
void noteSynth(std::uint32_t message) {
    std::lock_guard<std::mutex> lock(synthLogLock);
    if (synthRecording && synthEvents.size() < MAX_LOGGED) {
        synthEvents.push_back(HeadlessSynthEvent{synthFrames, message});
    }
}

// Renders 512 frames into scratch, then sleeps 200 microseconds, so the pace follows wall time,
// not the virtual clock. The lock is released for the sleep so that closing can take it.
void renderLoop() {
    float scratch[2 * 512];
    while (threadRunning.load()) {
        {
            std::lock_guard<std::mutex> lock(threadRenderLock);
            const BackendAudioRender render = openRender.load();
            if (render != nullptr && !resting.load()) {
                ++renderCalls;
                render(scratch, 512);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

void setHeadlessSoundTagger(HeadlessSoundTagger tagger) {
    soundTagger = tagger;
}

std::vector<HeadlessSoundCall> takeHeadlessSoundCalls() {
    std::vector<HeadlessSoundCall> taken;
    taken.swap(soundCalls);
    return taken;
}

// Turning recording on or off also clears what was logged.
void recordHeadlessSynth(bool on) {
    std::lock_guard<std::mutex> lock(synthLogLock);
    synthRecording = on;
    synthEvents.clear();
}

std::vector<HeadlessSynthEvent> takeHeadlessSynthEvents() {
    std::lock_guard<std::mutex> lock(synthLogLock);
    std::vector<HeadlessSynthEvent> taken;
    taken.swap(synthEvents);
    return taken;
}

std::uint64_t headlessSynthFrames() {
    std::lock_guard<std::mutex> lock(synthLogLock);
    return synthFrames;
}

bool headlessAudioResting() {
    return resting.load();
}

std::uint64_t headlessAudioRenderCalls() {
    return renderCalls.load();
}

bool headlessAudioOpen() {
    return openRender.load() != nullptr;
}

// The exchange makes a second start do nothing while the thread runs; a stop likewise joins only
// once.
void startHeadlessAudioThread() {
    if (!threadRunning.exchange(true)) {
        renderThread = std::thread(renderLoop);
    }
}

void stopHeadlessAudioThread() {
    if (threadRunning.exchange(false)) {
        renderThread.join();
    }
}

// ---- The backend

BackendAudioResult backendOpenAudio(BackendAudioRender render) {
    // Catch-up counts from this moment, so time that passed before the open is never rendered.
    openedAtMs = backendTimeMs();
    framesRendered = 0;
    resting = false;
    openRender.store(render);
    return BackendAudioResult::Ok;
}

// A resting output lets the virtual time pass unrendered: it would render nothing.
void backendRestAudio(bool rest) {
    if (!rest && resting.load()) {
        // When a rest ends, the frames the clock passed during it count as rendered, so the next
        // catch-up starts from now. For example, after an open at 1000 ms, ending a rest at 3000
        // ms marks 2000 * AUDIO_OUTPUT_RATE / 1000 frames as done. The max keeps the count from
        // going back, and the 32-bit difference survives the clock's wrap.
        const std::uint64_t elapsedMs = static_cast<std::uint32_t>(backendTimeMs() - openedAtMs);
        framesRendered = std::max(framesRendered, elapsedMs * AUDIO_OUTPUT_RATE / 1000);
    }
    resting = rest;
}

void backendCloseAudio() {
    // Renders what is still owed first; the lock then waits for any render on the thread to finish
    // before the render function is cleared.
    backendAudioCatchUp();
    std::lock_guard<std::mutex> lock(threadRenderLock);
    openRender.store(nullptr);
}

bool backendAudioLost() {
    return false;
}

void backendAudioCatchUp() {
    const BackendAudioRender render = openRender.load();
    // There is nothing to do while a thread renders on its own, while a catch-up is already under
    // way, or while resting.
    if (render == nullptr || threadRunning.load() || catchingUp || resting.load()) {
        return;
    }
    const std::uint64_t elapsedMs = static_cast<std::uint32_t>(backendTimeMs() - openedAtMs);
    const std::uint64_t target = elapsedMs * AUDIO_OUTPUT_RATE / 1000;
    if (target <= framesRendered) {
        return;
    }
    // The render may call back into the sound and music code, which catches up again: the
    // frames are counted as done before they are rendered.
    catchingUp = true;
    std::uint64_t frames = target - framesRendered;
    framesRendered = target;
    while (frames > 0) {
        // Pieces of at most 1 << 20 frames keep the count within an int, and no buffer is passed
        // since nothing is heard.
        const int n = static_cast<int>(std::min<std::uint64_t>(frames, 1 << 20));
        ++renderCalls;
        render(nullptr, n);
        frames -= static_cast<std::uint64_t>(n);
    }
    catchingUp = false;
}

std::vector<float> backendConvertSamples(const WAVEFORMATEX&, std::uint32_t, const std::uint8_t*,
                                         std::uint32_t) {
    return {}; // nothing is heard here
}

// Once MAX_LOGGED calls are logged, further calls are dropped. Each call starts with slot -1 and
// frame 0, which the tagger, when set, fills in from the buffer.
void backendSoundCall(const IDirectSoundBuffer* buffer, BackendSoundOp op, int pan, int volume) {
    if (soundCalls.size() >= MAX_LOGGED) {
        return;
    }
    HeadlessSoundCall call{op == BackendSoundOp::Play   ? "play"
                           : op == BackendSoundOp::Loop ? "loop"
                                                        : "stop",
                           -1, 0, pan, volume};
    if (soundTagger != nullptr) {
        soundTagger(buffer, call);
    }
    soundCalls.push_back(call);
}

bool backendSynthReady() {
    return true;
}

void backendSynthShortMessage(std::uint32_t message) {
    noteSynth(message);
}

// Only the fact of a system-exclusive message is noted, as 0xF0; its bytes are not kept.
void backendSynthSysex(const std::uint8_t*, int) {
    noteSynth(0xF0);
}

// Replaces the previous request rather than adding to it.
void backendSynthPrepare(const std::uint32_t* messages, int count) {
    prepared.assign(messages, messages + count);
}

std::vector<std::uint32_t> headlessSynthPrepared() {
    return prepared;
}

void backendSynthNotesOff() {
    noteSynth(HEADLESS_NOTES_OFF);
}

void setHeadlessSynthLevel(float level) {
    synthLevel.store(level);
}

// Both channels get the set level (0 unless a test sets one), and the frame count moves on, so
// events noted afterwards carry the frames rendered before them.
void backendSynthRender(float* left, float* right, int frames) {
    std::fill(left, left + frames, synthLevel.load());
    std::fill(right, right + frames, synthLevel.load());
    std::lock_guard<std::mutex> lock(synthLogLock);
    synthFrames += static_cast<std::uint64_t>(frames);
}
