// Shared by the audio tests: small WAV and .mds images built in the test, a scratch working
// directory to load them from, and a fixture that leaves sound, music, faults and the
// virtual clock as it found them.
#pragma once

#include "audio/music.h"
#include "audio/sound.h"
#include "platform/backend_audio.h"
#include "platform/controls/settings.h"
#include "platform/ddraw/ddraw.h"
#include "platform/dsound/output.h"
#include "platform/faults/faults.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "video/display.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;

inline void putWord(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

inline void putHalf(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// A chunk: identifier, length, body, and the pad byte an odd body carries.
inline void putChunk(Bytes& out, const char* tag, const Bytes& body, bool pad = true) {
    putTag(out, tag);
    putWord(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1) {
        out.push_back(0);
    }
}

// A PCM "fmt " body: 16 bytes, or fewer when cut short.
inline Bytes pcmFormat(int channels, int rate, int bits, std::size_t length = 16) {
    Bytes body;
    putHalf(body, 1);
    putHalf(body, static_cast<std::uint16_t>(channels));
    putWord(body, static_cast<std::uint32_t>(rate));
    putWord(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    putHalf(body, static_cast<std::uint16_t>(channels * bits / 8));
    putHalf(body, static_cast<std::uint16_t>(bits));
    body.resize(length);
    return body;
}

// "RIFF" <length> "WAVE" followed by the given chunks.
inline Bytes riffWave(const Bytes& chunks) {
    Bytes out;
    putTag(out, "RIFF");
    putWord(out, static_cast<std::uint32_t>(4 + chunks.size()));
    putTag(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// A playable WAV: 16-bit mono at 22050 Hz with `frames` frames of a ramp.
inline Bytes simpleWave(int frames = 100) {
    Bytes data;
    for (int i = 0; i < frames; ++i) {
        putHalf(data, static_cast<std::uint16_t>(i * 300));
    }
    Bytes chunks;
    putChunk(chunks, "fmt ", pcmFormat(1, 22050, 16));
    putChunk(chunks, "data", data);
    return riffWave(chunks);
}

// One stream event as a file stores it: delta, (stream id,) event word, parameters.
struct Event {
    std::uint32_t delta;
    std::uint32_t word;
    Bytes parameters = {};
};

// An .mds image: RIFF "MIDS", fmt (time division, maximum buffer size, flags), data with the
// buffer records.
inline Bytes mdsImage(std::uint32_t timeDivision, std::uint32_t maxBufferSize, std::uint32_t flags,
                      const std::vector<std::vector<Event>>& buffers) {
    Bytes data;
    putWord(data, static_cast<std::uint32_t>(buffers.size()));
    for (const std::vector<Event>& events : buffers) {
        Bytes record;
        for (const Event& e : events) {
            putWord(record, e.delta);
            if ((flags & MIDS_PACKED_EVENTS) == 0) {
                putWord(record, 0);
            }
            putWord(record, e.word);
            record.insert(record.end(), e.parameters.begin(), e.parameters.end());
        }
        putWord(data, 0); // tick start, unused
        putWord(data, static_cast<std::uint32_t>(record.size()));
        data.insert(data.end(), record.begin(), record.end());
    }
    Bytes format;
    putWord(format, timeDivision);
    putWord(format, maxBufferSize);
    putWord(format, flags);
    Bytes out;
    putTag(out, "RIFF");
    putWord(out, 0);
    putTag(out, "MIDS");
    putChunk(out, "fmt ", format, false);
    putChunk(out, "data", data, false);
    const std::uint32_t riffLength = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<std::uint8_t>(riffLength >> (8 * i));
    }
    return out;
}

// A note-on short message: status 0x90 on channel 0, the note, velocity 100.
inline std::uint32_t noteOn(int note) {
    return 0x90u | static_cast<std::uint32_t>(note) << 8 | 100u << 16;
}

// Runs in a scratch directory of its own; resets sound, music, faults, message boxes and the
// virtual clock around each test.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        // Under the process's own temporary folder (tests/test_main.cpp): a second run of the
        // tests beside this one, from another clone, has folders of its own.
        scratch = std::filesystem::path(::testing::TempDir()) /
                  (std::string("audio-") +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch / "inner");
        std::filesystem::current_path(scratch / "inner");
        setHeadlessClock(1000);
        clearFaults();
        takeHeadlessSoundCalls();
        recordHeadlessSynth(false);
    }

    void TearDown() override {
        shutdownSound();
        stopSong();
        useSettings(Settings{});
        setHeadlessSynthLevel(0.0f);
        panScale = 1.0;
        clearFaults();
        if (display.directDraw != nullptr) {
            display.directDraw->Release();
            display.directDraw = nullptr;
        }
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(scratch);
    }

    // A file in the working directory (or, with `parent`, in the directory above it).
    void writeFile(const std::string& name, const Bytes& bytes, bool parent = false) {
        const std::filesystem::path dir = parent ? scratch : scratch / "inner";
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // After start-up the display exists, which makes every device acquisition quiet.
    void startUpDone() {
        ASSERT_EQ(DirectDrawCreate(nullptr, &display.directDraw, nullptr), DD_OK);
    }

    // Lets the virtual clock run, and the virtual output with it.
    void advance(std::uint32_t ms) {
        advanceHeadlessClock(ms);
        backendAudioCatchUp();
    }

    // With the render on its own thread: waits until it has rendered `blocks` more blocks, as
    // long as that takes. The outer limit, far beyond any machine's pace, only keeps a render
    // that stopped from holding the run.
    static ::testing::AssertionResult rendered(std::uint64_t blocks) {
        const std::uint64_t until = headlessAudioRenderCalls() + blocks + 1; // the last one whole
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (headlessAudioRenderCalls() < until) {
            if (std::chrono::steady_clock::now() > limit) {
                return ::testing::AssertionFailure()
                       << "the render thread rendered nothing for two minutes";
            }
            std::this_thread::yield();
        }
        return ::testing::AssertionSuccess();
    }

    // Any window will do for the sound device; the message boxes ignore their owner.
    HWND window() { return reinterpret_cast<HWND>(&windowStandIn); }

    std::filesystem::path previous;
    std::filesystem::path scratch;
    int windowStandIn = 0;
};

} // namespace audio_test
