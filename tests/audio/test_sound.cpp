// Sound effects: the WAV chunk walk, the start-up's questions and exit codes, slots and their
// settings, re-acquisition after a focus change, lost buffers, pan by position, and the mixer.
#include "fixture.h"
#include "services/file_reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

namespace audio_test {
namespace {

// ---- findWaveChunks

struct WaveCase {
    // Printed with each failure so the failing case is named.
    const char* what;
    Bytes image;
    bool accepted;
    // Checked only for accepted cases; rejected cases leave it at 0.
    std::uint32_t dataLength = 0;
};

// Builds every WAVE image the walk must accept or reject from putChunk pieces wrapped by riffWave.
// Each accepted case carries the data bytes 1 2 3 4, so the walk test can check that the data
// pointer lands on the first of them.
std::vector<WaveCase> waveCases() {
    // fmt16 is the full 16-byte PCM body. The 13- and 14-byte cases below pass an explicit length
    // to cut it short.
    const Bytes fmt16 = pcmFormat(1, 22050, 16);
    const Bytes data4 = {1, 2, 3, 4};
    std::vector<WaveCase> cases;
    {
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        cases.push_back({"plain fmt then data", riffWave(c), true, 4});
    }
    {
        // An odd chunk before fmt carries one pad byte; the walk steps over it.
        Bytes c;
        putChunk(c, "LIST", {'a', 'b', 'c'});
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        cases.push_back({"odd chunk padded", riffWave(c), true, 4});
    }
    {
        // Without the pad byte the walk lands in the middle of the next chunk.
        Bytes c;
        // The final false drops the pad byte that the odd length needs, so the walk reads the next
        // header one byte off.
        putChunk(c, "LIST", {'a', 'b', 'c'}, false);
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        cases.push_back({"odd chunk unpadded", riffWave(c), false});
    }
    {
        Bytes c;
        // 13 bytes is one short of the 14 that the walk test requires of every accepted format.
        // The next case, at exactly 14, is accepted.
        putChunk(c, "fmt ", pcmFormat(1, 22050, 16, 13));
        putChunk(c, "data", data4);
        cases.push_back({"fmt of 13 bytes", riffWave(c), false});
    }
    {
        Bytes c;
        putChunk(c, "fmt ", pcmFormat(1, 22050, 16, 14));
        putChunk(c, "data", data4);
        cases.push_back({"fmt of 14 bytes", riffWave(c), true, 4});
    }
    {
        // The walk needs the format before the data, so this order is refused even though both
        // chunks are present.
        Bytes c;
        putChunk(c, "data", data4);
        putChunk(c, "fmt ", fmt16);
        cases.push_back({"data before fmt", riffWave(c), false});
    }
    {
        // Whatever follows the first data chunk is never looked at, even a broken fmt.
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        putChunk(c, "fmt ", {1, 2});
        putChunk(c, "data", {9, 9});
        cases.push_back({"chunks after data", riffWave(c), true, 4});
    }
    {
        // A format with no data chunk is refused, even though the chunk itself is well formed.
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        cases.push_back({"no data", riffWave(c), false});
    }
    {
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        Bytes image = riffWave(c);
        // The data chunk is the image's last eight bytes: its little-endian length, then the four
        // data bytes. So size − 8 is the length's low byte, and the chunk now claims 200 bytes
        // where only 4 remain.
        image[image.size() - 8] = 200; // data length 200, file ends after 4
        cases.push_back({"data past the end", image, false});
    }
    {
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        // Two bytes of a chunk id with no length after them. The walk must stop rather than read a
        // header past the end.
        c.push_back('d');
        c.push_back('a');
        cases.push_back({"cut chunk header", riffWave(c), false});
    }
    {
        // A RIFF length that ends the walk before the data chunk.
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        Bytes image = riffWave(c);
        // Length 28 counts the form id (4), the fmt header (8) and its 16-byte body. The walk
        // therefore stops exactly where the data chunk begins.
        image[4] = 4 + 8 + 16;
        image[5] = image[6] = image[7] = 0;
        cases.push_back({"RIFF length short of data", image, false});
    }
    {
        Bytes c;
        putChunk(c, "fmt ", fmt16);
        putChunk(c, "data", data4);
        Bytes image = riffWave(c);
        // Offset 8 holds the form type after "RIFF" and its length. Replacing it leaves a
        // well-formed RIFF that is not a WAVE.
        std::memcpy(image.data() + 8, "AVI ", 4);
        cases.push_back({"not WAVE", image, false});
    }
    // Four bytes: not even a RIFF length, let alone a form type.
    cases.push_back({"too short", Bytes{'R', 'I', 'F', 'F'}, false});
    return cases;
}

TEST(WaveChunks, WalkAcceptsAndRejects) {
    // Each image is walked alone into a fresh WaveChunks, so nothing can carry over from the
    // previous case.
    for (const WaveCase& k : waveCases()) {
        WaveChunks chunks{};
        const bool found =
            findWaveChunks(k.image.data(), static_cast<std::uint32_t>(k.image.size()), &chunks);
        EXPECT_EQ(found, k.accepted) << k.what;
        // Fields are checked only when the walk accepted as expected. A wrong verdict is already
        // reported on the line above.
        if (found && k.accepted) {
            EXPECT_EQ(chunks.dataLength, k.dataLength) << k.what;
            EXPECT_EQ(chunks.data[0], 1) << k.what;
            EXPECT_GE(chunks.formatLength, 14u) << k.what;
        }
    }
}

// Two fmt chunks come before the data, and the second must win. The body starts with the 2-byte
// format tag, so format[2] is the channel count's low byte: 2 from the later chunk, not 1 from the
// earlier.
TEST(WaveChunks, LaterFmtReplacesEarlier) {
    Bytes c;
    putChunk(c, "fmt ", pcmFormat(1, 11025, 8));
    putChunk(c, "fmt ", pcmFormat(2, 44100, 16));
    putChunk(c, "data", {0, 0, 0, 0});
    const Bytes image = riffWave(c);
    WaveChunks chunks{};
    ASSERT_TRUE(findWaveChunks(image.data(), static_cast<std::uint32_t>(image.size()), &chunks));
    EXPECT_EQ(chunks.format[2], 2); // two channels
}

// The fmt body's fields are little-endian in the file on every machine: a fixed byte fixture
// (2 channels, 22050 Hz, 88200 bytes a second, 4-byte frames of 16 bits) decodes to the same
// format whatever the machine's own order, and a body cut after 14 bytes leaves the rest 0.
TEST(WaveFormat, FieldsAreLittleEndianWhateverTheMachine) {
    const std::uint8_t body[18] = {0x01, 0x00, 0x02, 0x00, 0x22, 0x56, 0x00, 0x00, 0x88,
                                   0x58, 0x01, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
    const std::uint8_t data[4] = {};
    struct Case {
        std::uint32_t length;
        WORD bits;
    } const cases[] = {{18, 16}, {16, 16}, {14, 0}};
    for (const Case& k : cases) {
        // The chunks are built by hand, so waveFormat is tested on the body alone, apart from the
        // walk.
        const WAVEFORMATEX f = waveFormat(WaveChunks{body, k.length, data, 4});
        EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM) << k.length;
        EXPECT_EQ(f.nChannels, 2) << k.length;
        EXPECT_EQ(f.nSamplesPerSec, 22050u) << k.length;
        EXPECT_EQ(f.nAvgBytesPerSec, 88200u) << k.length;
        EXPECT_EQ(f.nBlockAlign, 4) << k.length;
        EXPECT_EQ(f.wBitsPerSample, k.bits) << k.length;
        EXPECT_EQ(f.cbSize, 0) << k.length;
    }
}

// ---- panForX

TEST(PanForX, PositionsAndTheF12Swap) {
    struct Case {
        double scale;
        int x;
        int pan;
    };
    // The cases fit pan = (x − 320) × 500 / 320, times panScale. For example, x 0 gives −500, x
    // 640 gives 500, and x 639 gives 498.4, expected as 498. A scale of −1 mirrors every value.
    const Case cases[] = {{1.0, 0, -500}, {1.0, 320, 0},  {1.0, 639, 498},   {1.0, 640, 500},
                          {1.0, 1, -498}, {-1.0, 0, 500}, {-1.0, 639, -498}, {-1.0, 320, 0}};
    for (const Case& k : cases) {
        // panScale is a global read by panForX. It is set per case and put back to 1.0 below, so
        // later tests see the normal direction.
        panScale = k.scale;
        EXPECT_EQ(panForX(k.x), k.pan) << "x " << k.x << " scale " << k.scale;
    }
    panScale = 1.0;
}

// ---- The start-up

using SoundStartup = AudioTest;

// With no fault injected, the start-up shows no box, holds the device and primary buffer, and
// opens the output. shutdownSound undoes both.
TEST_F(SoundStartup, DeviceHadPlaysThePrimaryBuffer) {
    const std::size_t logged = headlessMessageBoxLog().size();
    startSound(window());
    ASSERT_NE(soundDevice, nullptr);
    ASSERT_NE(primarySoundBuffer, nullptr);
    EXPECT_EQ(headlessMessageBoxLog().size(), logged);
    EXPECT_TRUE(audioOutputOpen());
    shutdownSound();
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_FALSE(audioOutputOpen());
}

// fault names what to inject. quitAnswer is the box answer that ends the program, and exitCode is
// the status it must end with.
struct StartupCase {
    const char* fault;
    const char* text; // the start of the box's text
    int quitAnswer;
    int exitCode;
};

// The first box offers abort, retry and ignore, so IDABORT quits it. The rest ask yes or no, and
// IDNO quits. The last three faults share exit code 13.
const StartupCase STARTUP_CASES[] = {
    {"DirectSoundAllocated", "Another Windows application has control of the sound system. \n",
     IDABORT, 10},
    {"DirectSoundNoDriver", "Direct X can not find your sound card.  \n", IDNO, 11},
    {"DirectSoundCreate", "Direct X failed to start the sound system.  \n", IDNO, 12},
    {"SoundCooperativeLevel", "Direct X sound system failed to get the proper cooperation", IDNO,
     13},
    {"PrimarySoundBuffer",
     "Direct X sound system failed to initialize. \n (lpPrimaryBuffer create)", IDNO, 13},
    {"PrimarySoundPlay",
     "Direct X sound system failed to initialize. \n (lpPrimaryBuffer playLooping)", IDNO, 13},
};

TEST_F(SoundStartup, EachFailureAsksAndGoesOnWithoutSound) {
    for (const StartupCase& k : STARTUP_CASES) {
        // Faults are cleared per case so only this case's failure is active.
        clearFaults();
        injectFault(k.fault);
        const std::size_t logged = headlessMessageBoxLog().size();
        // Exit code 10 marks the abort/retry/ignore box, whose go-on answer is IDIGNORE. Every
        // other box goes on with IDYES.
        queueMessageBoxAnswer(k.exitCode == 10 ? IDIGNORE : IDYES);
        startSound(window());
        // Only boxes logged since this case began are examined, so an earlier case's text cannot
        // match.
        const std::string box = headlessMessageBoxLog().substr(logged);
        // rfind from position 0 returns 0 only when the logged text begins with the caption prefix
        // followed by the case's text.
        EXPECT_EQ(box.rfind(std::string("Pelloid: ") + k.text, 0), 0u) << k.fault << ": " << box;
        // Going on past the box leaves no device, no primary buffer and a closed output.
        EXPECT_EQ(soundDevice, nullptr) << k.fault;
        EXPECT_EQ(primarySoundBuffer, nullptr) << k.fault;
        EXPECT_FALSE(audioOutputOpen()) << k.fault;
    }
}

TEST_F(SoundStartup, QuittingEndsWithTheBoxsExitCode) {
    // The threadsafe style runs each death block in a freshly started copy of the test program
    // rather than a fork of this one. This matters where other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const StartupCase& k : STARTUP_CASES) {
        // Each case quits in its own child process, so its injected fault and queued answer never
        // reach the parent's later cases.
        EXPECT_EXIT(
            {
                injectFault(k.fault);
                queueMessageBoxAnswer(k.quitAnswer);
                startSound(window());
            },
            ::testing::ExitedWithCode(k.exitCode), "")
            << k.fault;
    }
}

TEST_F(SoundStartup, RetryAsksAgainAsOftenAsAnswered) {
    injectFault("DirectSoundAllocated");
    const std::size_t logged = headlessMessageBoxLog().size();
    // Each IDRETRY tries again, meets the same fault and shows the box again. IDIGNORE ends the
    // loop, so three retries make four boxes.
    queueMessageBoxAnswer(IDRETRY);
    queueMessageBoxAnswer(IDRETRY);
    queueMessageBoxAnswer(IDRETRY);
    queueMessageBoxAnswer(IDIGNORE);
    startSound(window());
    const std::string boxes = headlessMessageBoxLog().substr(logged);
    std::size_t count = 0;
    for (std::size_t at = boxes.find("Another Windows"); at != std::string::npos;
         at = boxes.find("Another Windows", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(soundDevice, nullptr);
}

TEST_F(SoundStartup, AfterStartUpFailuresAreQuiet) {
    // After startUpDone, a failing initSound shows no box and just leaves the device null.
    startUpDone();
    for (const StartupCase& k : STARTUP_CASES) {
        clearFaults();
        injectFault(k.fault);
        const std::size_t logged = headlessMessageBoxLog().size();
        initSound(window());
        EXPECT_EQ(headlessMessageBoxLog().size(), logged) << k.fault;
        EXPECT_EQ(soundDevice, nullptr) << k.fault;
    }
    clearFaults();
    // With the faults cleared, the same call now gets the device.
    initSound(window());
    EXPECT_NE(soundDevice, nullptr);
    // A second call while the device is held does nothing.
    IDirectSound* held = soundDevice;
    initSound(window());
    EXPECT_EQ(soundDevice, held);
}

// ---- Slots

using SoundSlots = AudioTest;

TEST_F(SoundSlots, LoadingKeepsTheFileInTheBuffer) {
    const Bytes wave = simpleWave(50);
    writeFile("ramp.wav", wave);
    startSound(window());
    loadSound(SOUND_GLASS, "ramp.wav");
    ASSERT_NE(soundSlots[SOUND_GLASS], nullptr);
    IDirectSoundBuffer* buffer = soundSlots[SOUND_GLASS]->buffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(soundSlots[SOUND_GLASS]->fileName, "ramp.wav");
    // simpleWave(50) gives 100 data bytes, two per frame. They must equal the file's last 100
    // bytes, where its data chunk sits.
    ASSERT_EQ(buffer->bytes.size(), 100u);
    EXPECT_TRUE(std::equal(buffer->bytes.begin(), buffer->bytes.end(), wave.end() - 100));
    EXPECT_EQ(buffer->format.nSamplesPerSec, 22050u);
    EXPECT_EQ(buffer->caps, 0xE2u);
}

// Every sound of the data set gets its buffer, in the format its file gives (the device refuses
// any other): what a machine that misreads the fmt chunk's byte order would lose is every sound.
TEST_F(SoundSlots, EveryDataSetSoundGetsItsBuffer) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOID_DATA_DIR)) {
        if (entry.path().extension() == ".wav") {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is not fixed, so sorting gives each file the same slot on every run.
    std::sort(names.begin(), names.end());
    // At least 20 files shows the data directory was found. At most MAX_SOUND_SLOTS lets every
    // file have a slot of its own.
    ASSERT_GE(names.size(), 20u) << "the data set's sounds";
    ASSERT_LE(names.size(), static_cast<std::size_t>(MAX_SOUND_SLOTS));
    startSound(window());
    for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
        const std::string& name = names[static_cast<std::size_t>(slot)];
        // Each file is copied to where writeFile puts test files, so loadSound finds it by name.
        std::ifstream in(std::filesystem::path(PELLOID_DATA_DIR) / name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeFile(name, bytes);
        WaveChunks chunks{};
        // The walk's own result is the reference. The buffer's rate must match the fmt body's
        // field at offset 4, and its size must match the data chunk's length.
        ASSERT_TRUE(findWaveChunks(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &chunks))
            << name;
        loadSound(slot, name.c_str());
        ASSERT_NE(soundSlots[slot], nullptr) << name;
        ASSERT_NE(soundSlots[slot]->buffer, nullptr) << name << " has no buffer";
        const WAVEFORMATEX& f = soundSlots[slot]->buffer->format;
        EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM) << name;
        EXPECT_EQ(f.nSamplesPerSec, readU32(chunks.format + 4)) << name;
        EXPECT_EQ(f.wBitsPerSample, 16) << name;
        EXPECT_EQ(soundSlots[slot]->buffer->bytes.size(), chunks.dataLength) << name;
    }
}

TEST_F(SoundSlots, MissingOrBadFilesLeaveTheSlotEmpty) {
    writeFile("short.wav", {'R', 'I', 'F', 'F', 0, 0});
    Bytes c;
    putChunk(c, "fmt ", pcmFormat(1, 22050, 24)); // 24-bit: no device takes it
    putChunk(c, "data", {0, 0, 0, 0, 0, 0});
    writeFile("deep.wav", riffWave(c));
    Bytes c14;
    putChunk(c14, "fmt ", pcmFormat(1, 22050, 16, 14)); // no bits per sample
    putChunk(c14, "data", {0, 0, 0, 0});
    writeFile("fmt14.wav", riffWave(c14));
    startSound(window());
    // nothing.wav is never written. The four names thus cover a missing file, a cut header, an
    // unplayable depth and a format without bits.
    for (const char* name : {"nothing.wav", "short.wav", "deep.wav", "fmt14.wav"}) {
        loadSound(3, name);
        EXPECT_EQ(soundSlots[3], nullptr) << name;
        playSound(3, 0, 100, 0); // nothing to play, nothing happens
        stopSound(3);
    }
    // No play or stop on an empty slot reached the output at all.
    EXPECT_TRUE(takeHeadlessSoundCalls().empty());
}

TEST_F(SoundSlots, FilesAreAlsoLookedForInTheParentDirectory) {
    // The final true writes the file in the parent directory, so only the second place searched
    // finds it.
    writeFile("above.wav", simpleWave(), true);
    startSound(window());
    loadSound(1, "above.wav");
    ASSERT_NE(soundSlots[1], nullptr);
    EXPECT_NE(soundSlots[1]->buffer, nullptr);
}

TEST_F(SoundSlots, LoadingIntoAFullSlotReplacesIt) {
    writeFile("whine.wav", simpleWave(30));
    writeFile("boing.wav", simpleWave(40));
    startSound(window());
    // SOUND_WHINE and SOUND_BOING are both slot 0, so the second load replaces the first. Its 40
    // frames give 80 bytes.
    loadSound(SOUND_WHINE, "whine.wav");
    loadSound(SOUND_BOING, "boing.wav");
    ASSERT_NE(soundSlots[0], nullptr);
    EXPECT_EQ(soundSlots[0]->fileName, "boing.wav");
    EXPECT_EQ(soundSlots[0]->buffer->bytes.size(), 80u);
}

TEST_F(SoundSlots, ZeroLeavesFrequencyPanAndVolumeUnchanged) {
    writeFile("s.wav", simpleWave());
    startSound(window());
    loadSound(5, "s.wav");
    IDirectSoundBuffer* buffer = soundSlots[5]->buffer;
    ASSERT_NE(buffer, nullptr);
    // A fresh buffer starts at its file's rate.
    EXPECT_EQ(buffer->frequency, 22050u);

    // Trace: the first play sets 11025, −300 and −200. The second changes nothing. The loop sets
    // only volume −50, and the last play sets only pan 420.
    playSound(5, 11025, -300, -200);
    playSound(5, 0, 0, 0);
    playSoundLooped(5, 0, 0, -50);
    playSound(5, 0, 420, 0);
    EXPECT_EQ(buffer->frequency, 11025u);
    EXPECT_EQ(buffer->pan, 420);
    EXPECT_EQ(buffer->volume, -50);

    // The logged calls show the settings each play used. A 0 keeps the old value for that very
    // call, not only on the buffer afterwards.
    const std::vector<HeadlessSoundCall> calls = takeHeadlessSoundCalls();
    struct Expected {
        const char* op;
        int pan;
        int volume;
    };
    const Expected expected[] = {
        {"play", -300, -200}, {"play", -300, -200}, {"loop", -300, -50}, {"play", 420, -50}};
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_STREQ(calls[i].op, expected[i].op) << i;
        EXPECT_EQ(calls[i].pan, expected[i].pan) << i;
        EXPECT_EQ(calls[i].volume, expected[i].volume) << i;
    }
}

TEST_F(SoundSlots, StopRewindsAndPlayingAgainContinues) {
    writeFile("s.wav", simpleWave());
    startSound(window());
    loadSound(2, "s.wav");
    IDirectSoundBuffer* buffer = soundSlots[2]->buffer;
    playSoundLooped(2, 0, 0, 0);
    {
        // The position is set under the audio lock, which guards buffer state that the render also
        // touches.
        AudioLock lock;
        buffer->position = 7;
    }
    playSound(2, 0, 0, 0); // still sounding: it goes on from where it is
    EXPECT_EQ(buffer->position, 7u);
    // Playing once over a loop clears the loop flag, so the sound ends at its end instead of
    // wrapping.
    EXPECT_FALSE(buffer->looping);
    stopSound(2);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(buffer->position, 0u);
}

TEST_F(SoundSlots, DisabledSoundStillChecksFilesAndKeepsNames) {
    writeFile("good.wav", simpleWave());
    // A RIFF length of 4 holds only the form id and no chunks, so this file fails the walk.
    writeFile("bad.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    injectFault("DirectSoundNoDriver");
    queueMessageBoxAnswer(IDYES);
    startSound(window());
    ASSERT_EQ(soundDevice, nullptr);
    loadSound(3, "good.wav");
    loadSound(4, "bad.wav");
    loadSound(5, "missing.wav");
    // With no device, a good file still takes its slot and keeps its name, but gets no buffer. A
    // bad or missing file leaves the slot empty, so the file check runs either way.
    ASSERT_NE(soundSlots[3], nullptr);
    EXPECT_EQ(soundSlots[3]->buffer, nullptr);
    EXPECT_EQ(soundSlots[4], nullptr);
    EXPECT_EQ(soundSlots[5], nullptr);
    playSound(3, 0, 0, 0);
    EXPECT_TRUE(takeHeadlessSoundCalls().empty());

    // The focus comes back and the device with it: exactly the named slot gets a buffer.
    clearFaults();
    startUpDone();
    initSound(window());
    ASSERT_NE(soundDevice, nullptr);
    // Only slot 3 kept a name, so only it gets a buffer when the device returns. Slots 4 and 5
    // stay empty.
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        if (slot == 3) {
            ASSERT_NE(soundSlots[slot], nullptr);
            EXPECT_NE(soundSlots[slot]->buffer, nullptr);
        } else {
            EXPECT_EQ(soundSlots[slot], nullptr) << slot;
        }
    }
}

TEST_F(SoundSlots, FocusLostAndRegainedReloadsEverySlot) {
    writeFile("a.wav", simpleWave(20));
    writeFile("b.wav", simpleWave(30));
    startSound(window());
    startUpDone();
    loadSound(0, "a.wav");
    loadSound(32, "b.wav");
    // Slot 32 loops with pan −100, so the checks after reloading can show that a fresh buffer
    // drops both.
    playSoundLooped(32, 0, -100, 0);
    // Clears the log so only suspendSound's calls are counted below.
    takeHeadlessSoundCalls();

    // suspendSound releases the device and every slot's buffer. It keeps the slots and their file
    // names for initSound to reload.
    suspendSound();
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_FALSE(audioOutputOpen());
    ASSERT_NE(soundSlots[0], nullptr);
    ASSERT_NE(soundSlots[32], nullptr);
    EXPECT_EQ(soundSlots[0]->buffer, nullptr);
    EXPECT_EQ(soundSlots[32]->buffer, nullptr);
    // The sounds were stopped before their buffers went.
    const std::vector<HeadlessSoundCall> stops = takeHeadlessSoundCalls();
    // Two stops for the two loaded slots, slot 0 included, although it never played.
    EXPECT_EQ(stops.size(), 2u);

    initSound(window());
    ASSERT_NE(soundDevice, nullptr);
    ASSERT_NE(soundSlots[0]->buffer, nullptr);
    ASSERT_NE(soundSlots[32]->buffer, nullptr);
    // Reloaded sizes follow the files: 20 and 30 frames give 40 and 60 bytes.
    EXPECT_EQ(soundSlots[0]->buffer->bytes.size(), 40u);
    EXPECT_EQ(soundSlots[32]->buffer->bytes.size(), 60u);
    // Fresh buffers: nothing resumes, the pan is the file's default again.
    EXPECT_FALSE(soundSlots[32]->buffer->playing);
    EXPECT_EQ(soundSlots[32]->buffer->pan, 0);
    EXPECT_EQ(soundSlots[1], nullptr);
}

TEST_F(SoundSlots, LostBuffersAreRestoredAndReloadedWhereNoticed) {
    writeFile("a.wav", simpleWave(20));
    writeFile("b.wav", simpleWave(30));
    startSound(window());
    loadSound(1, "a.wav");
    loadSound(2, "b.wav");
    playSound(1, 0, 250, -100);
    // Clears the log so each part below sees only its own calls.
    takeHeadlessSoundCalls();

    // Play notices the loss: every lost slot is reloaded and the sound plays from the fresh
    // buffer with the file's default settings.
    loseAllSoundBuffers();
    // This play on slot 1 notices the loss and reloads slot 2 as well.
    playSound(1, 0, 0, 0);
    ASSERT_NE(soundSlots[1]->buffer, nullptr);
    EXPECT_FALSE(soundSlots[1]->buffer->lost);
    EXPECT_FALSE(soundSlots[2]->buffer->lost);
    EXPECT_EQ(soundSlots[2]->buffer->bytes.size(), 60u);
    std::vector<HeadlessSoundCall> calls = takeHeadlessSoundCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].op, "play");
    // Pan is 0, not the 250 given before the loss. The reloaded buffer starts from the file's
    // defaults, and this play's 0 changes nothing.
    EXPECT_EQ(calls[0].pan, 0);

    // Stop notices it through the status.
    loseAllSoundBuffers();
    stopSound(2);
    EXPECT_FALSE(soundSlots[1]->buffer->lost);
    EXPECT_FALSE(soundSlots[2]->buffer->lost);
    calls = takeHeadlessSoundCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].op, "stop");

    // The injected fault loses the buffers once, when it is first noticed.
    injectFault("SoundBufferLost");
    // The fault marks the buffers lost only once. After the reload, the same play succeeds and the
    // buffer sounds.
    playSound(2, 0, 0, 0);
    EXPECT_FALSE(soundSlots[2]->buffer->lost);
    EXPECT_TRUE(soundSlots[2]->buffer->playing);
}

TEST_F(SoundSlots, FreeingEmptiesSlotsAndShutdownReleasesTheDevice) {
    writeFile("a.wav", simpleWave());
    startSound(window());
    loadSound(7, "a.wav");
    loadSound(8, "a.wav");
    // freeSound empties one slot and freeAllSounds the rest. shutdownSound also empties slots
    // loaded since then, besides releasing the device.
    freeSound(7);
    EXPECT_EQ(soundSlots[7], nullptr);
    freeAllSounds();
    EXPECT_EQ(soundSlots[8], nullptr);
    loadSound(9, "a.wav");
    shutdownSound();
    EXPECT_EQ(soundSlots[9], nullptr);
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_FALSE(audioOutputOpen());
}

// Two sounds of one screen in one slot would let the later load replace the earlier: every
// sound has a slot of its own (the intro's whine shares slot 0 with the game's boing, since the
// two screens never load together), and an explosion picks one of the three slots from the
// tank's.
TEST(SoundSlotTable, EachSoundHasASlotOfItsOwn) {
    // SOUND_WHINE is absent because it shares slot 0 with SOUND_BOING, as the comment above
    // allows.
    const int slots[] = {
        SOUND_BOING,    SOUND_EFFECT,   SOUND_BANG,    SOUND_AO_LASER, SOUND_BASSDRUM,
        SOUND_BYEBALL,  SOUND_WOWPULSE, SOUND_SAUCER,  SOUND_ORCHESTR, SOUND_EFFECT2,
        SOUND_SWEEPDOW, SOUND_PEOW,     SOUND_FANFARE, SOUND_PADEXPLO, SOUND_RICOCHET,
        SOUND_SWORDSWI, SOUND_GUNFIRE,  SOUND_HUMM,    SOUND_GLASS,    SOUND_ORCHBLAS,
        SOUND_VOLTAGE,  SOUND_THUDCLAP, SOUND_TANK,    SOUND_XPLOSHT1, SOUND_XPLOSHOR};
    std::set<int> seen;
    for (int slot : slots) {
        EXPECT_TRUE(seen.insert(slot).second) << "two sounds share slot " << slot;
        // 50 is the size of the slot table, slots 0 to 49.
        EXPECT_TRUE(slot >= 0 && slot < 50) << "slot " << slot << " is none of the 50";
    }
    EXPECT_EQ(SOUND_XPLOSHT1, SOUND_TANK + 1)
        << "an explosion plays the tank's slot or the next two";
    EXPECT_EQ(SOUND_XPLOSHOR, SOUND_TANK + 2)
        << "an explosion plays the tank's slot or the next two";
}

// The table has slots 0 to 49: a number outside them loads, plays, stops and frees nothing and
// leaves every slot as it was, while the first and last slots work.
TEST_F(SoundSlots, OnlySlots0To49Exist) {
    writeFile("a.wav", simpleWave());
    writeFile("b.wav", simpleWave(30));
    startSound(window());
    // The two ends of the table are filled so the loop can check that no out-of-range call changed
    // them or filled another slot.
    loadSound(0, "a.wav");
    loadSound(49, "a.wav");
    takeHeadlessSoundCalls();
    // −1 and 50 lie just outside each end; −50 and 51 lie further out.
    for (int slot : {-1, 50, 51, -50}) {
        loadSound(slot, "b.wav");
        playSound(slot, 0, 100, -100);
        playSoundLooped(slot, 0, 100, -100);
        stopSound(slot);
        freeSound(slot);
        EXPECT_TRUE(takeHeadlessSoundCalls().empty()) << "slot " << slot << " does not exist";
        for (int s = 0; s < 50; ++s) {
            if (s == 0 || s == 49) {
                ASSERT_NE(soundSlots[s], nullptr) << "slot " << s << " was changed by " << slot;
                EXPECT_EQ(soundSlots[s]->fileName, "a.wav") << "slot " << s;
            } else {
                EXPECT_EQ(soundSlots[s], nullptr) << "slot " << s << " was loaded by " << slot;
            }
        }
    }
    // The last slot still plays after all the out-of-range calls.
    playSound(49, 0, 0, 0);
    const std::vector<HeadlessSoundCall> calls = takeHeadlessSoundCalls();
    ASSERT_EQ(calls.size(), 1u) << "slot 49 is the last slot and plays";
    EXPECT_STREQ(calls[0].op, "play");
}

// ---- The mixer

TEST(SoundGains, PanAndVolumeInHundredthsOfADecibel) {
    struct Case {
        LONG pan;
        LONG volume;
        double left;
        double right;
    };
    // Pan cuts only the side away from it, in hundredths of a decibel. Pan 500 keeps the right at
    // 1 and the left at 10^(−500/2000) = 10^−0.25, a 5 dB cut. Pan 2000 with volume −2000 puts
    // both sides at 0.1, and the left 20 dB lower at 0.01.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {500, 0, std::pow(10.0, -0.25), 1.0},
        {-500, 0, 1.0, std::pow(10.0, -0.25)},
        {0, -600, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {2000, -2000, 0.01, 0.1},
        {DSBPAN_RIGHT, 0, 0.0, 1.0},
        {DSBPAN_LEFT, 0, 1.0, 0.0},
        {0, DSBVOLUME_MIN, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        // Outputs start at −1 so an unwritten gain fails the check.
        float left = -1;
        float right = -1;
        gainsForPanVolume(k.pan, k.volume, &left, &right);
        EXPECT_NEAR(left, k.left, 1e-6) << k.pan << " " << k.volume;
        EXPECT_NEAR(right, k.right, 1e-6) << k.pan << " " << k.volume;
    }
}

using SoundMixer = AudioTest;

TEST_F(SoundMixer, OnceStopsAndRewindsLoopingWraps) {
    startSound(window());
    writeFile("s.wav", simpleWave());
    loadSound(0, "s.wav");
    loadSound(1, "s.wav");
    IDirectSoundBuffer* once = soundSlots[0]->buffer;
    IDirectSoundBuffer* looped = soundSlots[1]->buffer;
    {
        // The virtual output converts nothing; the test gives the buffers their samples.
        AudioLock lock;
        once->samples.assign(100, 0.5f);
        looped->samples.assign(100, 0.25f);
    }
    // The once sound, 0.5 at pan 500, gives 0.5 on the right and 0.5 × 10^−0.25 on the left. The
    // loop at pan −10000 sounds only on the left, at 0.25.
    playSound(0, 0, 500, 0);
    playSoundLooped(1, 0, -10000, 0);
    // Interleaved stereo: frame i's left is at 2i and its right at 2i + 1. The 150 frames run past
    // the 100-sample buffers.
    std::vector<float> out(2 * 150);
    {
        AudioLock lock;
        // Zeroed first so the checked values are the two sounds alone.
        std::fill(out.begin(), out.end(), 0.0f);
        mixSoundBuffers(out.data(), 150);
    }
    const float far = 0.5f * static_cast<float>(std::pow(10.0, -0.25));
    EXPECT_NEAR(out[0], far + 0.25f, 1e-6);
    EXPECT_NEAR(out[1], 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 120], 0.25f, 1e-6); // the once sound ended at frame 100
    EXPECT_NEAR(out[2 * 120 + 1], 0.0f, 1e-6);
    EXPECT_FALSE(once->playing);
    // The once sound ended and was rewound to 0.
    EXPECT_EQ(once->position, 0u);
    EXPECT_TRUE(looped->playing);
    // 150 frames through a 100-sample loop wrap once and leave it 50 in.
    EXPECT_EQ(looped->position, 50u);
}

// ---- The player's volumes

// The volume curve: 100 is the game's own level exactly, 0 is silence, and between them the
// gain is (volume / 100) ^ 1.5, a step in decibels even to the ear with the middle at -9 dB.
TEST(VolumeCurve, DecibelsAlongTheRange) {
    // Exact equality, not near: volume 100 must leave samples unchanged.
    EXPECT_EQ(volumeGain(100), 1.0f) << "100 plays at the game's own level, sample for sample";
    EXPECT_EQ(volumeGain(0), 0.0f) << "0 is silence";
    EXPECT_EQ(volumeGain(250), 1.0f) << "past 100 is 100";
    EXPECT_EQ(volumeGain(-5), 0.0f) << "below 0 is 0";
    const struct {
        int volume;
        double decibels;
    } points[] = {{90, -1.37}, {75, -3.75}, {50, -9.03}, {25, -18.06}, {10, -30.0}, {1, -60.0}};
    for (const auto& p : points) {
        EXPECT_NEAR(20 * std::log10(volumeGain(p.volume)), p.decibels, 0.01)
            << "volume " << p.volume << ": the gain is (volume / 100) ^ 1.5";
    }
}

// The output mixes a sound of level 0.5 (pan and volume 0) and a song the virtual synthesizer
// renders at 0.25, each at the volume the settings give it; the game's own sound call is the
// same whatever the volume, and a silent song still runs its synthesizer.
TEST_F(SoundMixer, VolumesScaleTheEffectsAndTheMusicApart) {
    // 0.5^1.5 is the gain for volume 50, about −9 dB.
    const double minus9dB = 0.353553; // (50 / 100) ^ 1.5
    const struct {
        int effects;
        int music;
        double level;
        const char* rule;
    } cases[] = {
        {100, 100, 0.75, "both at 100: the game's own mix"},
        {0, 100, 0.25, "effects at 0: silent, the song plays on"},
        {100, 0, 0.5, "music at 0: silent, the effects play on"},
        {50, 100, 0.5 * minus9dB + 0.25, "effects at 50: 9 dB down, the song as it was"},
        {100, 50, 0.5 + 0.25 * minus9dB, "music at 50: 9 dB down, the effects as they were"},
        {0, 0, 0.0, "both at 0: silence"},
    };
    writeFile("s.wav", simpleWave());
    writeFile("held.mds", mdsImage(480, 48, 0, {{{0, noteOn(60)}, {48000, noteOn(62)}}}));
    // Every synthesizer sample is 0.25, so the song's share of each expected level is 0.25 times
    // the music gain.
    setHeadlessSynthLevel(0.25f);
    for (const auto& c : cases) {
        Settings settings;
        settings.effectsVolume = c.effects;
        settings.musicVolume = c.music;
        // Each case starts a sound system under its own settings and shuts it down at the end, so
        // no buffer or song carries into the next case.
        useSettings(settings);
        startSound(window());
        loadSound(0, "s.wav");
        {
            AudioLock lock;
            // 1000 samples at 0.5 outlast the 128 rendered frames, so the sound holds its level
            // throughout.
            soundSlots[0]->buffer->samples.assign(1000, 0.5f);
        }
        takeHeadlessSoundCalls();
        playSound(0, 0, 0, 0);
        playSong("held.mds");
        const std::uint64_t synthBefore = headlessSynthFrames();
        // Filled with −1 so any sample the render leaves unset fails. The output is written over,
        // not added to.
        std::vector<float> out(2 * 128, -1.0f);
        renderAudioOutput(out.data(), 128);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_NEAR(out[i], c.level, 1e-6) << c.rule << ", sample " << i;
        }
        // At 100 and 100 the mix must be exactly 0.5 + 0.25, with no gain applied at all.
        if (c.effects == 100 && c.music == 100) {
            EXPECT_EQ(out[0], 0.75f) << c.rule << ": untouched, not merely close";
        }
        // The synthesizer renders all 128 frames even at music 0, so muting keeps the song's place
        // in time.
        EXPECT_EQ(headlessSynthFrames() - synthBefore, 128u)
            << c.rule << ": the synthesizer runs at any volume, so the song keeps its time";
        const std::vector<HeadlessSoundCall> calls = takeHeadlessSoundCalls();
        ASSERT_EQ(calls.size(), 1u) << c.rule;
        // The settings scale the mix, never the game's own call, which keeps the 0 it passed.
        EXPECT_EQ(calls[0].volume, 0) << c.rule << ": the game's own volume is left as it gave it";
        EXPECT_EQ(calls[0].pan, 0) << c.rule << ": the game's own pan is left as it gave it";
        stopSong();
        shutdownSound();
    }
}

} // namespace
} // namespace audio_test
