// Music: the .mds reader's checks and the packed-event expansion, the stream player's states,
// looping through the buffer-done callback with event times kept across the loop point, and
// the current-song layer.
#include "fixture.h"
#include "services/file_reading.h"
#include "shell/screens.h"
#include "shell/winmain.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace audio_test {
namespace {

constexpr std::uint32_t TEMPO_EVENT = static_cast<std::uint32_t>(MEVT_TEMPO) << 24;
constexpr std::uint32_t LONG_EVENT = MEVT_F_LONG | static_cast<std::uint32_t>(MEVT_LONGMSG) << 24;
// At 480 ticks a quarter and the default 500000 us a quarter, 480 ticks are half a second.
constexpr std::uint32_t HALF_SECOND = 480;
constexpr double FRAMES_PER_HALF_SECOND = AUDIO_OUTPUT_RATE / 2.0;

void setWord(Bytes& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Two unpacked records of one 12-byte event each: fmt at 12, data at 32, records from 44.
Bytes twoBufferSong() {
    return mdsImage(480, 48, 0, {{{0, noteOn(60)}}, {{HALF_SECOND, noteOn(62)}}});
}

MdsResult readImage(const Bytes& image, MidiStream** stream) {
    return readMidsImage(image.data(), static_cast<std::uint32_t>(image.size()), stream);
}

// ---- The reader

struct MdsCase {
    const char* what;
    Bytes image;
    MdsResult result;
};

std::vector<MdsCase> rejectionCases() {
    std::vector<MdsCase> cases;
    const Bytes good = twoBufferSong();
    auto changed = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        setWord(b, at, v);
        return b;
    };
    cases.push_back({"shorter than 12", Bytes(good.begin(), good.begin() + 11), MDS_ERR_FORMAT});
    {
        Bytes b = good;
        b[0] = 'X';
        cases.push_back({"not RIFF", b, MDS_ERR_FORMAT});
    }
    {
        Bytes b = good;
        std::memcpy(b.data() + 8, "WAVE", 4);
        cases.push_back({"not MIDS", b, MDS_ERR_FORMAT});
    }
    cases.push_back({"RIFF length past the file",
                     changed(4, static_cast<std::uint32_t>(good.size() - 7)), MDS_ERR_FORMAT});
    {
        // Another chunk between MIDS and fmt.
        Bytes b(good.begin(), good.begin() + 12);
        putChunk(b, "LIST", {1, 2, 3, 4});
        b.insert(b.end(), good.begin() + 12, good.end());
        setWord(b, 4, static_cast<std::uint32_t>(b.size() - 8));
        cases.push_back({"fmt not first", b, MDS_ERR_FORMAT});
    }
    cases.push_back({"fmt shorter than 12", changed(16, 8), MDS_ERR_FORMAT});
    cases.push_back({"fmt longer than the file",
                     changed(16, static_cast<std::uint32_t>(good.size())), MDS_ERR_FORMAT});
    cases.push_back({"data not right after the fmt body", changed(16, 13), MDS_ERR_FORMAT});
    cases.push_back({"data shorter than 4", changed(36, 3), MDS_ERR_FORMAT});
    cases.push_back({"data longer than the file",
                     changed(36, static_cast<std::uint32_t>(good.size())), MDS_ERR_FORMAT});
    cases.push_back({"more records than the file holds", changed(40, 3), MDS_ERR_FORMAT});
    cases.push_back(
        {"record longer than the maximum buffer size", changed(24, 11), MDS_ERR_FORMAT});
    cases.push_back({"record longer than the file", changed(44 + 8 + 12 + 4, 24), MDS_ERR_FORMAT});
    {
        // A record whose length ends inside an event (and the file right after it).
        Bytes b = mdsImage(480, 48, MIDS_PACKED_EVENTS, {{{0, noteOn(60)}}});
        setWord(b, 44 + 4, 6);
        b.resize(44 + 8 + 6);
        setWord(b, 36, static_cast<std::uint32_t>(b.size() - 40));
        setWord(b, 4, static_cast<std::uint32_t>(b.size() - 8));
        cases.push_back({"packed record not a multiple of 4", b, MDS_ERR_FORMAT});
    }
    {
        Bytes b = mdsImage(480, 48, MIDS_PACKED_EVENTS, {{{0, noteOn(60)}}});
        setWord(b, 44 + 4, 12); // delta, event, then a lone delta
        putWord(b, 5);
        setWord(b, 36, static_cast<std::uint32_t>(b.size() - 40));
        setWord(b, 4, static_cast<std::uint32_t>(b.size() - 8));
        cases.push_back({"packed record ending after a delta", b, MDS_ERR_FORMAT});
    }
    cases.push_back({"packed expansion past the maximum buffer size",
                     mdsImage(480, 16, MIDS_PACKED_EVENTS, {{{0, noteOn(60)}, {0, noteOn(61)}}}),
                     MDS_ERR_FORMAT});
    cases.push_back({"packed long event past the record",
                     mdsImage(480, 64, MIDS_PACKED_EVENTS, {{{0, LONG_EVENT | 9, Bytes(8, 0)}}}),
                     MDS_ERR_FORMAT});
    cases.push_back({"packed long event past the maximum buffer size",
                     mdsImage(480, 19, MIDS_PACKED_EVENTS, {{{0, LONG_EVENT | 8, Bytes(8, 0)}}}),
                     MDS_ERR_FORMAT});
    cases.push_back({"a block no song needs", changed(40, 0x10000000), MDS_ERR_MEMORY});
    return cases;
}

TEST(MdsReader, RejectsEveryMalformedFile) {
    for (const MdsCase& k : rejectionCases()) {
        MidiStream* stream = reinterpret_cast<MidiStream*>(1);
        EXPECT_EQ(readImage(k.image, &stream), k.result) << k.what;
        EXPECT_EQ(stream, nullptr) << k.what;
    }
}

TEST(MdsReader, ReadsUnpackedBuffersAsTheyAre) {
    MidiStream* stream = nullptr;
    ASSERT_EQ(readImage(twoBufferSong(), &stream), MDS_OK);
    EXPECT_EQ(stream->timeDivision, 480u);
    EXPECT_EQ(stream->maxBufferSize, 48u);
    ASSERT_EQ(stream->bufferCount, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const MIDIHDR* header = midiStreamHeader(stream, i);
        EXPECT_EQ(header->dwBufferLength, 48u);
        EXPECT_EQ(header->dwBytesRecorded, 12u);
        EXPECT_EQ(header->dwUser, reinterpret_cast<DWORD_PTR>(stream));
        EXPECT_EQ(header->dwFlags, 0u);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(header->lpData),
                  reinterpret_cast<const std::uint8_t*>(header) + sizeof(MIDIHDR));
    }
    // The buffers hold their words little-endian, as the file does, on every machine.
    const auto* second = reinterpret_cast<const std::uint8_t*>(midiStreamHeader(stream, 1)->lpData);
    EXPECT_EQ(readU32(second + 8), noteOn(62));
    EXPECT_EQ(closeMidiStream(stream), MDS_OK);
}

TEST(MdsReader, ExpandsPackedEventsWithStreamIdZero) {
    const Bytes parameters = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0};
    const Bytes image =
        mdsImage(96, 64, MIDS_PACKED_EVENTS | 0x10,
                 {{{5, noteOn(60)}, {6, LONG_EVENT | 6, parameters}, {7, TEMPO_EVENT | 400000}}});
    MidiStream* stream = nullptr;
    ASSERT_EQ(readImage(image, &stream), MDS_OK);
    const MIDIHDR* header = midiStreamHeader(stream, 0);
    ASSERT_EQ(header->dwBytesRecorded, 12u + 20u + 12u);
    const auto* words = reinterpret_cast<const std::uint8_t*>(header->lpData);
    const std::uint32_t expected[11] = {
        5, 0, noteOn(60), 6, 0, LONG_EVENT | 6, 0x097F7EF0, 0x0000F701, 7, 0, TEMPO_EVENT | 400000};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(readU32(words + 4 * i), expected[i]) << i;
    }
    closeMidiStream(stream);
}

TEST(MdsReader, ExpansionEdgeOfTheCapacity) {
    // Exactly 12 bytes per event fit; the record itself is 8 bytes an event.
    MidiStream* stream = nullptr;
    ASSERT_EQ(readImage(mdsImage(96, 24, MIDS_PACKED_EVENTS, {{{0, noteOn(1)}, {0, noteOn(2)}}}),
                        &stream),
              MDS_OK);
    EXPECT_EQ(midiStreamHeader(stream, 0)->dwBytesRecorded, 24u);
    closeMidiStream(stream);
}

using MusicFiles = AudioTest;

TEST_F(MusicFiles, SongsComeFromTheWorkingDirectoryOnly) {
    writeFile("above.mds", twoBufferSong(), true);
    writeFile("here.mds", twoBufferSong());
    writeFile("empty.mds", {});
    MidiStream* stream = nullptr;
    EXPECT_EQ(openMidiStream("above.mds", &stream), MDS_ERR_FILE);
    EXPECT_EQ(openMidiStream("missing.mds", &stream), MDS_ERR_FILE);
    EXPECT_EQ(openMidiStream("empty.mds", &stream), MDS_ERR_FILE);
    ASSERT_EQ(openMidiStream("here.mds", &stream), MDS_OK);
    closeMidiStream(stream);
    playSong("above.mds");
    EXPECT_EQ(currentSong, nullptr);
}

// ---- Playing

class MusicPlayback : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        recordHeadlessSynth(true);
    }
    void TearDown() override {
        recordHeadlessSynth(false);
        AudioTest::TearDown();
    }

    // The notes played since the last look, each with its synthesizer frame.
    std::vector<HeadlessSynthEvent> notes() {
        std::vector<HeadlessSynthEvent> out;
        for (const HeadlessSynthEvent& e : takeHeadlessSynthEvents()) {
            if ((e.message & 0xF0) == 0x90) {
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(MusicPlayback, LoopsInFileOrderKeepingTimeAcrossTheLoopPoint) {
    // Three buffers, the last with two events; the first event of the song comes half a second
    // after the last one, as its delta says.
    writeFile("loop.mds", mdsImage(480, 48, 0,
                                   {{{HALF_SECOND, noteOn(60)}},
                                    {{HALF_SECOND, noteOn(62)}},
                                    {{HALF_SECOND, noteOn(64)}, {HALF_SECOND / 2, noteOn(65)}}}));
    playSong("loop.mds");
    ASSERT_NE(currentSong, nullptr);
    const std::uint64_t start = headlessSynthFrames();
    advance(3 * 1750 + 100); // three loops of 1.75 s
    const std::vector<HeadlessSynthEvent> played = notes();
    const int order[] = {60, 62, 64, 65};
    const double offsets[] = {1.0, 2.0, 3.0, 3.5}; // in half seconds within a loop
    ASSERT_EQ(played.size(), 12u);
    for (std::size_t i = 0; i < played.size(); ++i) {
        const int loop = static_cast<int>(i / 4);
        EXPECT_EQ(static_cast<int>((played[i].message >> 8) & 0x7F), order[i % 4]) << i;
        const double due = (loop * 3.5 + offsets[i % 4]) * FRAMES_PER_HALF_SECOND;
        const double at = static_cast<double>(played[i].frame - start);
        EXPECT_LE(std::abs(at - due), MIDI_BLOCK_FRAMES / 2) << "note " << i << " at " << at;
    }
    // Every buffer went back to the device again: all three are still queued.
    for (std::uint32_t i = 0; i < currentSong->bufferCount; ++i) {
        EXPECT_NE(midiStreamHeader(currentSong, i)->dwFlags & MHDR_INQUEUE, 0u) << i;
    }
}

TEST_F(MusicPlayback, TimeDivisionAndTempoEventsSetTheClock) {
    // 96 ticks a quarter: 96 ticks at 500000 us, then a tempo of 1 s a quarter.
    writeFile(
        "tempo.mds",
        mdsImage(
            96, 64, 0,
            {{{96, noteOn(60)}, {0, TEMPO_EVENT | 1000000}, {96, noteOn(61)}, {48, noteOn(62)}}}));
    playSong("tempo.mds");
    const std::uint64_t start = headlessSynthFrames();
    advance(2100);
    const std::vector<HeadlessSynthEvent> played = notes();
    ASSERT_EQ(played.size(), 3u);
    const double due[] = {0.5, 1.5, 2.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(static_cast<double>(played[i].frame - start), due[i] * AUDIO_OUTPUT_RATE,
                    MIDI_BLOCK_FRAMES / 2)
            << i;
    }
}

TEST_F(MusicPlayback, ASongsInstrumentsAreAskedForBeforeItPlays) {
    // Channel 1: bank 8, program 5, then program 6 by running status, a sysex between them,
    // a note (its program is known). Channel 2: a note before its program change. Channel 3:
    // a note-on of velocity 0 (a note off) before its program. A tempo event and a note in the
    // next buffer on channel 4, which never chooses a program.
    const std::uint32_t bankSelect = 0xB1u | 8u << 16;
    const std::uint32_t program5 = 0xC1u | 5u << 8;
    const std::uint32_t noteOnChannel2 = 0x92u | 60u << 8 | 90u << 16;
    const std::uint32_t noteOnChannel4 = 0x94u | 61u << 8 | 90u << 16;
    const Bytes sysex = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0};
    writeFile("instruments.mds", mdsImage(96, 256, 0,
                                          {{{0, bankSelect},
                                            {0, program5},
                                            {0, LONG_EVENT | 6, sysex},
                                            {0, 0x06},
                                            {0, 0x91u | 62u << 8 | 90u << 16},
                                            {0, noteOnChannel2},
                                            {0, 0xC2u | 3u << 8},
                                            {0, 0x93u | 64u << 8},
                                            {0, 0xC3u | 7u << 8}},
                                           {{0, TEMPO_EVENT | 400000}, {10, noteOnChannel4}}}));
    playSong("instruments.mds");
    ASSERT_NE(currentSong, nullptr);
    const std::vector<std::uint32_t> expected = {bankSelect,     program5,        0xC1u | 6u << 8,
                                                 noteOnChannel2, 0xC2u | 3u << 8, 0xC3u | 7u << 8,
                                                 noteOnChannel4};
    EXPECT_EQ(headlessSynthPrepared(), expected);
}

TEST_F(MusicPlayback, PauseHoldsThePlaceAndSilencesResumeGoesOn) {
    writeFile("s.mds", mdsImage(480, 48, 0, {{{HALF_SECOND, noteOn(60)}}}));
    playSong("s.mds");
    const std::uint64_t start = headlessSynthFrames();
    advance(1250); // notes at 0.5 and 1.0 s
    EXPECT_EQ(notes().size(), 2u);

    pauseSong();
    ASSERT_NE(currentSong, nullptr);
    EXPECT_NE(currentSong->state & STREAM_PAUSED, 0u);
    std::vector<HeadlessSynthEvent> events = takeHeadlessSynthEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().message, HEADLESS_NOTES_OFF);
    EXPECT_FALSE(headlessAudioOpen()); // nothing else holds the output
    advance(5000);
    EXPECT_TRUE(notes().empty());

    // Pausing again does nothing; resuming goes on a quarter second before the next note.
    EXPECT_EQ(pauseMidiStream(currentSong), MDS_OK);
    resumeSong();
    EXPECT_EQ(currentSong->state & STREAM_PAUSED, 0u);
    EXPECT_EQ(playMidiStream(currentSong), MDS_ERR_STATE); // a playing song is left alone
    const std::uint64_t resumed = headlessSynthFrames();
    advance(300);
    events = takeHeadlessSynthEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(static_cast<double>(events[0].frame - resumed), FRAMES_PER_HALF_SECOND / 2,
                MIDI_BLOCK_FRAMES / 2);
    EXPECT_GT(resumed, start);
}

// Losing the focus pauses the song. When the sound effects keep the output through it (a
// suspend was announced first), nothing closes the output: the pause itself silences the notes
// the song holds, or they sound on through the pause and hang when the focus comes back.
TEST_F(MusicPlayback, LosingTheFocusSilencesTheSongsNotesWhileTheSoundsKeepTheOutput) {
    startSound(window());
    writeFile("held.mds", mdsImage(480, 48, 0, {{{HALF_SECOND, noteOn(60)}}}));
    playSong("held.mds");
    advance(600);
    ASSERT_EQ(notes().size(), 1u) << "a note of the song sounds";
    windowProc(nullptr, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    windowProc(nullptr, WM_KILLFOCUS, 0, 0);
    ASSERT_TRUE(headlessAudioOpen()) << "the sounds keep the output through the focus loss";
    const std::vector<HeadlessSynthEvent> events = takeHeadlessSynthEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const HeadlessSynthEvent& e) {
        return e.message == HEADLESS_NOTES_OFF;
    })) << "losing the focus silences the notes of the paused song";
    windowProc(nullptr, WM_SETFOCUS, 0, 0);
    surfacesNeedCheck = 0;
}

TEST_F(MusicPlayback, StopHandsEveryBufferBackAndCloses) {
    writeFile("s.mds", twoBufferSong());
    MidiStream* stream = nullptr;
    ASSERT_EQ(openMidiStream("s.mds", &stream), MDS_OK);
    EXPECT_EQ(pauseMidiStream(stream), MDS_ERR_STATE);
    EXPECT_EQ(stopMidiStream(stream), MDS_ERR_STATE);
    ASSERT_EQ(playMidiStream(stream), MDS_OK);
    EXPECT_EQ(stream->state.load(), static_cast<std::uint32_t>(STREAM_LOOPING));
    advance(200);
    ASSERT_EQ(stopMidiStream(stream), MDS_OK);
    EXPECT_EQ(stream->device, nullptr);
    EXPECT_EQ(stream->state.load(), 0u);
    for (std::uint32_t i = 0; i < stream->bufferCount; ++i) {
        EXPECT_EQ(midiStreamHeader(stream, i)->dwFlags, MHDR_DONE | MHDR_ISSTRM) << i;
    }
    EXPECT_FALSE(headlessAudioOpen());
    // A stopped stream starts again from its first buffer.
    takeHeadlessSynthEvents();
    ASSERT_EQ(playMidiStream(stream), MDS_OK);
    advance(100);
    const std::vector<HeadlessSynthEvent> played = notes();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ((played[0].message >> 8) & 0x7F, 60u);
    EXPECT_EQ(closeMidiStream(stream), MDS_OK);
}

TEST_F(MusicPlayback, AFailedNewSongLeavesSilence) {
    writeFile("good.mds", mdsImage(480, 48, 0, {{{HALF_SECOND, noteOn(60)}}}));
    writeFile("bad.mds", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'M', 'I', 'D', 'S'});
    for (const char* failing : {"missing.mds", "bad.mds", "good.mds"}) {
        playSong("good.mds");
        ASSERT_NE(currentSong, nullptr);
        advance(600);
        ASSERT_EQ(notes().size(), 1u);
        if (std::strcmp(failing, "good.mds") == 0) {
            injectFault("MidiStreamOpen"); // the file is fine, the device is not
        }
        playSong(failing);
        EXPECT_EQ(currentSong, nullptr) << failing;
        EXPECT_TRUE(currentSongFile.empty());
        EXPECT_FALSE(headlessAudioOpen()) << failing;
        advance(2000);
        EXPECT_TRUE(notes().empty()) << failing;
        clearFaults();
    }
}

TEST_F(MusicPlayback, NoSongMeansNothingToDo) {
    pauseSong();
    resumeSong();
    stopSong();
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_EQ(playMidiStream(nullptr), MDS_ERR_HANDLE);
    EXPECT_EQ(closeMidiStream(nullptr), MDS_ERR_HANDLE);
}

TEST_F(MusicPlayback, NoSoundDeviceNoMusic) {
    writeFile("s.mds", twoBufferSong());
    injectFault("DirectSoundNoDriver");
    playSong("s.mds");
    EXPECT_EQ(currentSong, nullptr);
}

TEST_F(MusicPlayback, EventsThatTakeNoTimeDoNotHoldTheOutput) {
    // A song of one empty buffer and one of zero deltas circulates without end; the output's
    // thread still gets through every block.
    writeFile("busy.mds", mdsImage(480, 48, 0, {{}, {{0, noteOn(60)}}}));
    playSong("busy.mds");
    advance(20);
    const std::size_t played = notes().size();
    EXPECT_GT(played, 100u);
    EXPECT_LT(played, 20u * 48 / 64 * 1024 + 1024);
}

// ---- Two threads

using AudioThreads = MusicPlayback;

// The render runs on its own thread while the main thread starts, pauses, resumes and stops
// songs, plays sounds and reopens the output with other volumes: built with the thread
// sanitizer, this shows the sharing is sound.
TEST_F(AudioThreads, MainThreadAndRenderThreadShareSafely) {
    writeFile("fast.mds",
              mdsImage(4800, 48, 0, {{{1, noteOn(60)}, {1, noteOn(61)}}, {{2, noteOn(62)}}}));
    writeFile("s.wav", simpleWave());
    startSound(window());
    startUpDone();
    loadSound(0, "s.wav");
    {
        AudioLock lock;
        soundSlots[0]->buffer->samples.assign(400, 0.1f);
    }
    startHeadlessAudioThread();
    for (int round = 0; round < 40; ++round) {
        playSong("fast.mds");
        playSoundLooped(0, 0, panForX(round * 16), -round * 10);
        ASSERT_TRUE(rendered(2)) << "round " << round;
        pauseSong();
        stopSound(0);
        resumeSong();
        ASSERT_TRUE(rendered(1)) << "round " << round;
        if (round % 10 == 9) {
            suspendSound();
            Settings settings;
            settings.musicVolume = round;
            settings.effectsVolume = 100 - round;
            useSettings(settings);
            initSound(window());
        }
    }
    stopSong();
    stopHeadlessAudioThread();
    EXPECT_FALSE(notes().empty());
}

} // namespace
} // namespace audio_test
