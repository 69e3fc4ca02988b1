// Background music: one current song, read from a MIDI stream file (".mds": a RIFF "MIDS" form
// of ready-made stream buffers) and kept looping by queuing every buffer again as soon as the
// MIDI stream device hands it back.
#pragma once

#include "platform/midi/midi.h"

#include <atomic>
#include <cstdint>
#include <string>

enum MdsResult {
    MDS_OK = 0,
    MDS_ERR_MEMORY = 1,
    MDS_ERR_FILE = 2,
    MDS_ERR_FORMAT = 3,
    MDS_ERR_MIDI = 5,
    MDS_ERR_HANDLE = 6,
    MDS_ERR_STATE = 7,
};

// Bits of a stream's state, shared with the buffer-done callback on the audio thread.
enum MidiStreamState : std::uint32_t {
    STREAM_STOPPING = 1,
    STREAM_LOOPING = 2,
    STREAM_PAUSED = 4,
};

// Flag of the file's fmt chunk: events are stored without their stream identifier.
constexpr std::uint32_t MIDS_PACKED_EVENTS = 1;

// A loaded song: its fmt values and one block of N buffers, each a MIDIHDR followed by the
// maximum buffer size of event space.
struct MidiStream {
    char signature[4];
    std::uint32_t timeDivision;
    std::uint32_t maxBufferSize;
    std::uint32_t formatFlags;
    std::uint8_t* bufferBlock;
    std::uint32_t bufferCount;
    HMIDISTRM device; // null while the stream is closed
    std::atomic<std::uint32_t> state;
};

// The current song and the file it came from, or null and empty.
extern MidiStream* currentSong;
extern std::string currentSongFile;

void playSong(const char* fileName);
void pauseSong();
void resumeSong();
void stopSong();

MdsResult openMidiStream(const char* fileName, MidiStream** stream);
MdsResult playMidiStream(MidiStream* stream);
MdsResult pauseMidiStream(MidiStream* stream);
MdsResult stopMidiStream(MidiStream* stream);
MdsResult closeMidiStream(MidiStream* stream);
void onMidiBufferDone(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                      DWORD_PTR param2);

// The reader's steps, for the tests and the fuzzer: a new stream from a file image of `size`
// bytes (what openMidiStream does once the file is read), the buffer walk into a stream, and
// the expansion of one packed record.
MdsResult readMidsImage(const std::uint8_t* image, std::uint32_t size, MidiStream** stream);
MdsResult parseMidsImage(MidiStream* stream, const std::uint8_t* image, std::uint32_t size);
MdsResult expandPackedEvents(const std::uint8_t* source, std::uint32_t length, MIDIHDR* header,
                             std::uint32_t capacity);
// Buffer `index` of a loaded stream.
MIDIHDR* midiStreamHeader(const MidiStream* stream, std::uint32_t index);
