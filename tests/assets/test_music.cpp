// The six songs the build writes: each reads back through the game's own .mds reader (packed
// and unpacked files both), plays between one and two and a half minutes per pass by its tempo
// events and time division, sends only well-formed General MIDI messages, sets its instruments
// up at the very start (where every loop comes back to), and has every note off by the loop
// point. The music guide's song table agrees with them, and the generator writes the same bytes
// on every run.
#include "audio/music.h"
#include "data_files.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace music_files_test {
namespace {

using data_files::Bytes;
using data_files::dataFile;
using data_files::readBytes;

const char* const SONGS[] = {"12flight.mds", "acker-gs.mds", "brain.mds",
                             "ethno_pa.mds", "freebee.mds",  "gmfigaro.mds"};

constexpr std::uint32_t STREAM_EVENT_BYTES = 12;
constexpr int DRUM_CHANNEL = 9; // channel 10, counted from 0

struct StreamEvent {
    std::uint32_t delta;
    std::uint32_t streamId;
    std::uint32_t word;
};

struct Song {
    std::uint32_t timeDivision = 0;
    std::uint32_t maxBufferSize = 0;
    std::uint32_t formatFlags = 0;
    std::uint32_t bufferCount = 0;
    std::vector<StreamEvent> events;
};

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Loads a song with the game's reader and lists the events of its buffers in queue order,
// as the device will play them.
::testing::AssertionResult loadSong(const char* name, Song& song) {
    Bytes image;
    if (!readBytes(dataFile(name), image)) {
        return ::testing::AssertionFailure() << "cannot read " << name;
    }
    MidiStream* stream = nullptr;
    const MdsResult result =
        readMidsImage(image.data(), static_cast<std::uint32_t>(image.size()), &stream);
    if (result != MDS_OK) {
        return ::testing::AssertionFailure() << name << ": reader says " << result;
    }
    song = Song{};
    song.timeDivision = stream->timeDivision;
    song.maxBufferSize = stream->maxBufferSize;
    song.formatFlags = stream->formatFlags;
    song.bufferCount = stream->bufferCount;
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (std::uint32_t i = 0; i < stream->bufferCount; ++i) {
        const MIDIHDR* header = midiStreamHeader(stream, i);
        const auto* data = reinterpret_cast<const std::uint8_t*>(header->lpData);
        if (header->dwBytesRecorded > stream->maxBufferSize ||
            header->dwBytesRecorded % STREAM_EVENT_BYTES != 0 || header->dwBytesRecorded == 0) {
            verdict = ::testing::AssertionFailure()
                      << name << ": buffer " << i << " holds " << header->dwBytesRecorded
                      << " bytes of whole events, at most " << stream->maxBufferSize;
            break;
        }
        for (DWORD at = 0; at < header->dwBytesRecorded; at += STREAM_EVENT_BYTES) {
            song.events.push_back(
                {readU32(data + at), readU32(data + at + 4), readU32(data + at + 8)});
        }
    }
    closeMidiStream(stream);
    return verdict;
}

bool isTempo(const StreamEvent& event) {
    return MEVT_EVENTTYPE(event.word) == MEVT_TEMPO;
}

int status(const StreamEvent& event) {
    return static_cast<int>(event.word & 0xF0);
}

int channel(const StreamEvent& event) {
    return static_cast<int>(event.word & 0x0F);
}

int data1(const StreamEvent& event) {
    return static_cast<int>((event.word >> 8) & 0xFF);
}

int data2(const StreamEvent& event) {
    return static_cast<int>((event.word >> 16) & 0xFF);
}

bool isNoteOn(const StreamEvent& event) {
    return MEVT_EVENTTYPE(event.word) == MEVT_SHORTMSG && status(event) == 0x90 &&
           data2(event) != 0;
}

bool isNoteOff(const StreamEvent& event) {
    return MEVT_EVENTTYPE(event.word) == MEVT_SHORTMSG &&
           (status(event) == 0x80 || (status(event) == 0x90 && data2(event) == 0));
}

// One pass in seconds: every delta at the tempo in force, quarter notes of timeDivision ticks.
double passSeconds(const Song& song) {
    double seconds = 0.0;
    std::uint32_t microsPerQuarter = 500000;
    for (const StreamEvent& event : song.events) {
        seconds += static_cast<double>(event.delta) * microsPerQuarter / song.timeDivision / 1e6;
        if (isTempo(event)) {
            microsPerQuarter = MEVT_EVENTPARM(event.word);
        }
    }
    return seconds;
}

class SongFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(SongFiles, ReadBackThroughTheGamesReaderInWholeEvents) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    EXPECT_GT(song.bufferCount, 1u);
    ASSERT_FALSE(song.events.empty());
    // Ticks per quarter note, not SMPTE frames.
    EXPECT_GT(song.timeDivision, 0u);
    EXPECT_LT(song.timeDivision, 0x8000u);
    for (const StreamEvent& event : song.events) {
        EXPECT_EQ(event.streamId, 0u);
        EXPECT_EQ(event.word & MEVT_F_LONG, 0u) << "the songs carry no long events";
    }
}

TEST_P(SongFiles, PlayBetweenOneAndTwoAndAHalfMinutesAPass) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    const double seconds = passSeconds(song);
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 150.0);
}

TEST_P(SongFiles, SendOnlyWellFormedMidiMessages) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    const std::set<int> used = {0x80, 0x90, 0xB0, 0xC0};
    for (const StreamEvent& event : song.events) {
        const std::uint8_t type = MEVT_EVENTTYPE(event.word);
        ASSERT_TRUE(type == MEVT_SHORTMSG || type == MEVT_TEMPO) << std::hex << event.word;
        if (type == MEVT_TEMPO) {
            // 30 to 300 quarter notes a minute.
            EXPECT_GE(MEVT_EVENTPARM(event.word), 200000u);
            EXPECT_LE(MEVT_EVENTPARM(event.word), 2000000u);
            continue;
        }
        ASSERT_EQ(used.count(status(event)), 1u) << std::hex << event.word;
        EXPECT_LT(data1(event), 0x80) << std::hex << event.word;
        EXPECT_LT(data2(event), 0x80) << std::hex << event.word;
        if (status(event) == 0xC0) {
            EXPECT_EQ(data2(event), 0) << "a program change has one data byte";
        }
    }
}

// A loop restarts the stream at its first buffer: the tempo and every channel's program,
// volume and pan come first, at time 0, so each pass starts from the same state.
TEST_P(SongFiles, SetTheirInstrumentsUpAtTheStart) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    ASSERT_TRUE(isTempo(song.events.front()));
    EXPECT_EQ(song.events.front().delta, 0u);
    std::set<int> programmed, volumeSet, panned;
    std::set<int> playing;
    std::uint64_t tick = 0;
    for (const StreamEvent& event : song.events) {
        tick += event.delta;
        if (tick == 0 && status(event) == 0xC0) {
            programmed.insert(channel(event));
        }
        if (tick == 0 && status(event) == 0xB0 && data1(event) == 7) {
            volumeSet.insert(channel(event));
        }
        if (tick == 0 && status(event) == 0xB0 && data1(event) == 10) {
            panned.insert(channel(event));
        }
        if (isNoteOn(event)) {
            playing.insert(channel(event));
        }
    }
    EXPECT_EQ(playing.count(DRUM_CHANNEL), 1u) << "drums play on channel 10";
    EXPECT_GE(playing.size(), 4u);
    for (const int c : playing) {
        EXPECT_EQ(programmed.count(c), 1u) << "channel " << c + 1 << " has no program at 0";
        EXPECT_EQ(volumeSet.count(c), 1u) << "channel " << c + 1 << " has no volume at 0";
        EXPECT_EQ(panned.count(c), 1u) << "channel " << c + 1 << " has no pan at 0";
    }
}

// Every note is let go before the loop point, so nothing hangs across the seam, and no note is
// struck again while it still sounds.
TEST_P(SongFiles, EndWithEveryNoteOffBeforeTheLoopPoint) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    std::vector<int> sounding(16 * 128, 0);
    for (const StreamEvent& event : song.events) {
        const int key = channel(event) * 128 + (data1(event) & 0x7F);
        if (isNoteOn(event)) {
            EXPECT_EQ(sounding[key], 0)
                << "key struck again while sounding: " << std::hex << event.word;
            ++sounding[key];
        } else if (isNoteOff(event)) {
            EXPECT_EQ(sounding[key], 1) << "note off without a note: " << std::hex << event.word;
            sounding[key] = 0;
        }
    }
    for (int key = 0; key < 16 * 128; ++key) {
        EXPECT_EQ(sounding[key], 0) << "channel " << key / 128 + 1 << " key " << key % 128
                                    << " still sounds at the loop point";
    }
}

// Test names from the file names: "acker-gs.mds" runs as acker_gs.
std::string songTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    name.resize(name.find('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The music guide's song table (assets/music/README.md) gives each song's tempo, one pass's
// length and its event layout: a song changed without its row fails here, with the row to write.
TEST_P(SongFiles, MatchTheirRowInTheMusicGuide) {
    Song song;
    ASSERT_TRUE(loadSong(GetParam(), song));
    const std::string name = std::string(GetParam()).substr(0, std::string(GetParam()).size() - 4);
    std::FILE* f = std::fopen(PELLOID_SOURCE_DIR "/assets/music/README.md", "r");
    ASSERT_NE(f, nullptr) << "assets/music/README.md";
    std::string row;
    char line[1024];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::string(line).rfind("| `" + name + ".song` |", 0) == 0) {
            row = line;
        }
    }
    std::fclose(f);
    ASSERT_FALSE(row.empty()) << "assets/music/README.md has no row for " << name << ".song";
    // | file | title | style | tempo | meter | one pass | events stored |
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar = row.find('|', start); bar != std::string::npos;
         bar = row.find('|', start)) {
        std::string cell = row.substr(start, bar - start);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        start = bar + 1;
    }
    ASSERT_EQ(cells.size(), 7u) << row;
    const int tempo = static_cast<int>(60e6 / MEVT_EVENTPARM(song.events.front().word) + 0.5);
    char pass[32];
    std::snprintf(pass, sizeof pass, "%.1f s", passSeconds(song));
    const char* layout = (song.formatFlags & MIDS_PACKED_EVENTS) != 0 ? "packed" : "full";
    const std::string wanted = std::to_string(tempo) + " | " + pass + " | " + layout;
    EXPECT_EQ(cells[3] + " | " + cells[5] + " | " + cells[6], wanted)
        << "assets/music/README.md's row for " << name << ".song: tempo | one pass | events stored";
}

INSTANTIATE_TEST_SUITE_P(AllSix, SongFiles, ::testing::ValuesIn(SONGS), songTestName);

TEST(SongSet, UsesBothThePackedAndTheFullEventLayouts) {
    int packed = 0;
    int full = 0;
    for (const char* name : SONGS) {
        Song song;
        ASSERT_TRUE(loadSong(name, song));
        ((song.formatFlags & MIDS_PACKED_EVENTS) != 0 ? packed : full) += 1;
    }
    EXPECT_GT(packed, 0);
    EXPECT_GT(full, 0);
}

TEST(SongSet, EverySongHasATempoOfItsOwn) {
    std::set<std::uint32_t> tempos;
    for (const char* name : SONGS) {
        Song song;
        ASSERT_TRUE(loadSong(name, song));
        tempos.insert(MEVT_EVENTPARM(song.events.front().word));
    }
    EXPECT_EQ(tempos.size(), std::size(SONGS));
}

// The songs' listening scripts read the .mds files with a reader of their own
// (tools/assetgen/music/mds2mid.py): it must hear every song as the game plays it, the same
// time division and the same events at the same ticks.
TEST(SongSet, TheListeningScriptsReadTheSameEventsAndTimesAsTheGame) {
    for (const char* name : SONGS) {
        Song song;
        ASSERT_TRUE(loadSong(name, song));
        std::vector<std::string> game = {"division " + std::to_string(song.timeDivision)};
        std::uint64_t tick = 0;
        for (const StreamEvent& event : song.events) {
            tick += event.delta;
            game.push_back(std::to_string(tick) + " " + std::to_string(event.word));
        }
        std::string command = "python3 '";
        command.append(PELLOID_SOURCE_DIR).append("/tools/assetgen/music/mds2mid.py' --events '");
        command.append(dataFile(name)).append("' 2>&1");
        std::vector<std::string> script;
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << command;
        char line[256];
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            script.push_back(text);
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
        std::size_t same = 0;
        while (same < game.size() && same < script.size() && game[same] == script[same]) {
            ++same;
        }
        EXPECT_TRUE(same == game.size() && same == script.size())
            << name << ": the listening scripts' reader parts from the game's at line " << same
            << " (game: \"" << (same < game.size() ? game[same] : "end") << "\", script: \""
            << (same < script.size() ? script[same] : "end") << "\")";
    }
}

} // namespace
} // namespace music_files_test
