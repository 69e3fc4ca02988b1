/*
 * Loads a song file of ready-made stream buffers into one allocated block and plays it through the
 * MIDI stream device. The song loops because each buffer the device hands back is queued again.
 * readMidsImage and parseMidsImage check the RIFF form, keep the fmt values and lay out
 * bufferCount elements, each a MIDIHDR followed by maxBufferSize bytes of events; packed records
 * are widened by expandPackedEvents on the way in. playMidiStream opens the device and queues
 * every buffer, and onMidiBufferDone re-queues them while the state bits allow it. stopMidiStream
 * must shut the device before closeMidiStream frees the block.
 */
#include "audio/music.h"

#include "services/file_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// Set only by playSong once a song is playing, and cleared by stopSong after the stream is closed;
// currentSongFile changes together with it.
MidiStream* currentSong = nullptr;
std::string currentSongFile;

namespace {

// Copied into each stream made by readMidsImage and zeroed by closeMidiStream just before the
// stream is deleted; validStream compares against it.
constexpr char SIGNATURE[4] = {'M', 'D', 'S', 'I'};
// One buffer's header sits at the start of its element and is followed by its event space; the
// element size is rounded so that the next header is aligned.
constexpr std::uint64_t HEADER_BYTES = sizeof(MIDIHDR);
constexpr std::uint64_t ELEMENT_ALIGN = alignof(MIDIHDR);
// No song comes near this; a file asking for more is refused as memory that cannot be had.
constexpr std::uint64_t MAX_BUFFER_BLOCK = 64u << 20;
// A queued stream event is three 4-byte words: delta time, stream identifier and event word. A
// packed event in the file lacks the middle word.
constexpr std::uint32_t STREAM_EVENT_BYTES = 12;

// Stores v least significant byte first at p; expandPackedEvents uses it to write the zero stream
// identifier.
void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

bool validStream(const MidiStream* stream) {
    return stream != nullptr && std::memcmp(stream->signature, SIGNATURE, 4) == 0;
}

// The header plus its event space, rounded up to the next multiple of ELEMENT_ALIGN. If the header
// were 48 bytes and the alignment 8, a maxBufferSize of 1001 gives 1049, which rounds up to 1056.
// The sum is taken in 64 bits, so a maxBufferSize near 2^32 cannot wrap.
std::uint64_t elementBytes(std::uint32_t maxBufferSize) {
    const std::uint64_t bytes = HEADER_BYTES + maxBufferSize;
    return (bytes + ELEMENT_ALIGN - 1) / ELEMENT_ALIGN * ELEMENT_ALIGN;
}

// The whole song file, from the working directory only. False when it cannot be read.
bool readSongFile(const char* fileName, std::vector<std::uint8_t>& image) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return false;
    }
    // The length comes from seeking to the end. A failed seek, an empty file or one longer than
    // 0x7FFFFFFF fails, and the last bound keeps the size inside the uint32 that openMidiStream
    // casts it to.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    bool ok = length > 0 && length <= 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        // A failed allocation turns into a false result, so the file is still closed below.
        try {
            image.resize(static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    // A short read also fails; every path that opened the file closes it.
    ok = ok && std::fread(image.data(), 1, image.size(), file) == image.size();
    std::fclose(file);
    return ok;
}

// The bytes left from `at` to the end of the image (none when `at` is past it).
std::uint32_t bytesLeft(std::uint32_t size, std::uint64_t at) {
    // The 64-bit position can pass size once a chunk length is added, so it is compared first.
    // With size 100 and at 104 this returns 0 instead of a wrapped value.
    return at >= size ? 0 : static_cast<std::uint32_t>(size - at);
}

// The pointer is cleared, so a second call only deletes a null pointer, which does nothing.
void freeBufferBlock(MidiStream* stream) {
    delete[] stream->bufferBlock;
    stream->bufferBlock = nullptr;
}

} // namespace

// Element index starts index times elementBytes into the block. Nothing checks the range, so index
// must be below the bufferCount of a parsed stream.
MIDIHDR* midiStreamHeader(const MidiStream* stream, std::uint32_t index) {
    return reinterpret_cast<MIDIHDR*>(stream->bufferBlock +
                                      index * elementBytes(stream->maxBufferSize));
}

// On success *stream owns a new stream with its signature set; on any failure it stays null.
// parseMidsImage frees its own buffer block before every error it returns after allocating, so
// deleting made here leaks nothing.
MdsResult readMidsImage(const std::uint8_t* image, std::uint32_t size, MidiStream** stream) {
    *stream = nullptr;
    MidiStream* made = new (std::nothrow) MidiStream{};
    if (made == nullptr) {
        return MDS_ERR_MEMORY;
    }
    std::memcpy(made->signature, SIGNATURE, 4);
    const MdsResult result = parseMidsImage(made, image, size);
    if (result != MDS_OK) {
        delete made;
        return result;
    }
    *stream = made;
    return MDS_OK;
}

// The image vector lives only for this call. The parse copies or expands every record into the
// buffer block, so nothing points into the vector afterwards.
MdsResult openMidiStream(const char* fileName, MidiStream** stream) {
    *stream = nullptr;
    std::vector<std::uint8_t> image;
    if (fileName == nullptr || !readSongFile(fileName, image)) {
        return MDS_ERR_FILE;
    }
    return readMidsImage(image.data(), static_cast<std::uint32_t>(image.size()), stream);
}

MdsResult parseMidsImage(MidiStream* stream, const std::uint8_t* image, std::uint32_t size) {
    // Testing size < 12 first keeps size - 8 from wrapping, and the RIFF length may not exceed the
    // bytes after the first 8.
    if (size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "MIDS", 4) != 0 ||
        readU32(image + 4) > size - 8) {
        return MDS_ERR_FORMAT;
    }
    // The fmt chunk comes first. Its length is held to the bytes left from its identifier; its
    // three values must also lie inside the file.
    std::uint64_t at = 12;
    if (bytesLeft(size, at) < 8 || std::memcmp(image + at, "fmt ", 4) != 0) {
        return MDS_ERR_FORMAT;
    }
    const std::uint32_t formatLength = readU32(image + at + 4);
    // Worked case: a fmt chunk at offset 12 needs 20 bytes from there (8 of header and three
    // 4-byte values), so a 30-byte file, which has 18 bytes left, is refused.
    if (formatLength > bytesLeft(size, at) || formatLength < 12 || bytesLeft(size, at) < 20) {
        return MDS_ERR_FORMAT;
    }
    stream->timeDivision = readU32(image + at + 8);
    stream->maxBufferSize = readU32(image + at + 12);
    stream->formatFlags = readU32(image + at + 16);
    // Skips the header and the whole body as declared, so a fmt body longer than 12 bytes has its
    // extra bytes stepped over.
    at += 8 + static_cast<std::uint64_t>(formatLength);

    // The data chunk follows the fmt body directly and starts with the number of buffers.
    if (bytesLeft(size, at) < 8 || std::memcmp(image + at, "data", 4) != 0) {
        return MDS_ERR_FORMAT;
    }
    const std::uint32_t dataLength = readU32(image + at + 4);
    // The data length must fit in what is left and hold at least the 4-byte buffer count; the 12
    // bytes required are the chunk header plus that count.
    if (dataLength > bytesLeft(size, at) || dataLength < 4 || bytesLeft(size, at) < 12) {
        return MDS_ERR_FORMAT;
    }
    stream->bufferCount = readU32(image + at + 8);
    at += 12;

    const std::uint64_t element = elementBytes(stream->maxBufferSize);
    // Dividing the cap by the element size keeps bufferCount * element within MAX_BUFFER_BLOCK
    // without overflow. With 1056-byte elements, at most 63550 buffers are accepted.
    if (stream->bufferCount > MAX_BUFFER_BLOCK / element) {
        return MDS_ERR_MEMORY;
    }
    // The block is value-initialised to zero, and at least one byte is asked for even when
    // bufferCount is 0.
    stream->bufferBlock = new (std::nothrow)
        std::uint8_t[std::max<std::uint64_t>(stream->bufferCount * element, 1)]();
    if (stream->bufferBlock == nullptr) {
        return MDS_ERR_MEMORY;
    }
    for (std::uint32_t i = 0; i < stream->bufferCount; ++i) {
        // Each header is constructed in place in its element and pointed at the event space right
        // after it. dwUser holds the stream, and onMidiBufferDone reads it to find the state bits.
        MIDIHDR* header = new (midiStreamHeader(stream, i)) MIDIHDR{};
        header->lpData = reinterpret_cast<char*>(header) + HEADER_BYTES;
        header->dwBufferLength = stream->maxBufferSize;
        header->dwUser = reinterpret_cast<DWORD_PTR>(stream);
        // Each record starts with an 8-byte header whose second word is the record length; the
        // first word is not read.
        if (bytesLeft(size, at) < 8) {
            freeBufferBlock(stream);
            return MDS_ERR_FORMAT;
        }
        const std::uint32_t recordLength = readU32(image + at + 4);
        at += 8;
        // A record longer than a buffer or than the rest of the file fails the whole parse, and
        // the block built so far is freed.
        if (recordLength > stream->maxBufferSize || recordLength > bytesLeft(size, at)) {
            freeBufferBlock(stream);
            return MDS_ERR_FORMAT;
        }
        // Unpacked records are copied as they stand. Packed ones are widened in place and must
        // still fit in maxBufferSize once widened.
        if ((stream->formatFlags & MIDS_PACKED_EVENTS) == 0) {
            std::memcpy(header->lpData, image + at, recordLength);
            header->dwBytesRecorded = recordLength;
        } else if (expandPackedEvents(image + at, recordLength, header, stream->maxBufferSize) !=
                   MDS_OK) {
            freeBufferBlock(stream);
            return MDS_ERR_FORMAT;
        }
        at += recordLength;
    }
    return MDS_OK;
}

// Widens 8-byte packed events (delta time, event word) into 12-byte stream events with a zero
// stream identifier. A long event is followed by its parameter bytes rounded up to 4: a parameter
// length of 5 takes (5 + 3) & ~3 = 8 bytes both in and out.
MdsResult expandPackedEvents(const std::uint8_t* source, std::uint32_t length, MIDIHDR* header,
                             std::uint32_t capacity) {
    // Every piece of a packed record is a multiple of 4 bytes, so any other length cannot be
    // whole.
    if (length % 4 != 0) {
        return MDS_ERR_FORMAT;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(header->lpData);
    std::uint32_t read = 0;
    std::uint32_t written = 0;
    while (read < length) {
        // Room is checked as capacity - written, which cannot wrap because written never passes
        // capacity.
        if (capacity - written < STREAM_EVENT_BYTES) {
            return MDS_ERR_FORMAT;
        }
        std::memcpy(out + written, source + read, 4); // delta time
        read += 4;
        // A delta time with no event word after it ends the record in the middle of an event.
        if (read == length) {
            return MDS_ERR_FORMAT;
        }
        writeU32(out + written + 4, 0); // stream identifier
        const std::uint32_t event = readU32(source + read);
        std::memcpy(out + written + 8, source + read, 4);
        read += 4;
        written += STREAM_EVENT_BYTES;
        const std::uint32_t parameters =
            (event & MEVT_F_LONG) != 0 ? (MEVT_EVENTPARM(event) + 3) & ~3u : 0;
        // Both checks compare against what is left rather than adding to read or written, so a
        // huge parameter length cannot wrap past them.
        if (length - read < parameters || capacity - written < parameters) {
            return MDS_ERR_FORMAT;
        }
        std::memcpy(out + written, source + read, parameters);
        read += parameters;
        written += parameters;
    }
    header->dwBytesRecorded = written;
    return MDS_OK;
}

// Serves both start and resume. With no device it opens MIDI_MAPPER, sets the time division, then
// prepares and queues every buffer. With a paused device it only restarts. A device that is
// already playing gets MDS_ERR_STATE, and the stream is left as it is.
MdsResult playMidiStream(MidiStream* stream) {
    if (!validStream(stream)) {
        return MDS_ERR_HANDLE;
    }
    if (stream->device != nullptr && (stream->state & STREAM_PAUSED) == 0) {
        return MDS_ERR_STATE;
    }
    MdsResult result = MDS_OK;
    const bool openedHere = stream->device == nullptr;
    if (openedHere) {
        UINT deviceId = MIDI_MAPPER;
        if (midiStreamOpen(&stream->device, &deviceId, 1,
                           reinterpret_cast<DWORD_PTR>(&onMidiBufferDone), 0,
                           CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
            // Cleared so later calls see the stream as closed.
            stream->device = nullptr;
            return MDS_ERR_MIDI;
        }
        MIDIPROPTIMEDIV division{sizeof(MIDIPROPTIMEDIV), stream->timeDivision};
        if (midiStreamProperty(stream->device, reinterpret_cast<std::uint8_t*>(&division),
                               MIDIPROP_SET | MIDIPROP_TIMEDIV) != MMSYSERR_NOERROR) {
            result = MDS_ERR_MIDI;
        }
        for (std::uint32_t i = 0; i < stream->bufferCount && result == MDS_OK; ++i) {
            MIDIHDR* header = midiStreamHeader(stream, i);
            if (midiOutPrepareHeader(stream->device, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR ||
                midiStreamOut(stream->device, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
                result = MDS_ERR_MIDI;
            }
        }
    }
    if (result == MDS_OK) {
        // The bits are set before the restart so that the callback re-queues the very first buffer
        // handed back.
        stream->state |= STREAM_LOOPING;
        stream->state &= ~STREAM_PAUSED;
        if (midiStreamRestart(stream->device) != MMSYSERR_NOERROR) {
            result = MDS_ERR_MIDI;
        }
    }
    // Only a device opened in this call is torn down on failure. A failed resume leaves the paused
    // device open.
    if (result != MDS_OK && openedHere) {
        stopMidiStream(stream);
    }
    return result;
}

// Called by the MIDI device for its messages. For MOM_DONE, param1 is the finished header, and its
// dwUser leads back to the stream. Both bits are taken from a single load of state, and the buffer
// goes out again unchanged only while looping is set and stopping is not.
void onMidiBufferDone(HMIDIOUT device, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    if (message != MOM_DONE) {
        return;
    }
    auto* header = reinterpret_cast<MIDIHDR*>(param1);
    const auto* stream = reinterpret_cast<const MidiStream*>(header->dwUser);
    const std::uint32_t state = stream->state.load();
    if ((state & STREAM_LOOPING) != 0 && (state & STREAM_STOPPING) == 0) {
        midiStreamOut(device, header, sizeof(MIDIHDR));
    }
}

MdsResult pauseMidiStream(MidiStream* stream) {
    if (!validStream(stream)) {
        return MDS_ERR_HANDLE;
    }
    if (stream->device == nullptr) {
        return MDS_ERR_STATE;
    }
    // A second pause returns MDS_OK without touching the device.
    if ((stream->state & STREAM_PAUSED) != 0) {
        return MDS_OK;
    }
    if (midiStreamPause(stream->device) != MMSYSERR_NOERROR) {
        return MDS_ERR_MIDI;
    }
    stream->state |= STREAM_PAUSED;
    return MDS_OK;
}

MdsResult stopMidiStream(MidiStream* stream) {
    if (!validStream(stream)) {
        return MDS_ERR_HANDLE;
    }
    if (stream->device == nullptr) {
        return MDS_ERR_STATE;
    }
    // Buffers handed back during the reset must not be queued again.
    stream->state |= STREAM_STOPPING;
    // If the reset fails, the stopping bit is withdrawn, so returned buffers keep looping and the
    // device stays open.
    if (midiOutReset(stream->device) != MMSYSERR_NOERROR) {
        stream->state &= ~STREAM_STOPPING;
        return MDS_ERR_MIDI;
    }
    for (std::uint32_t i = 0; i < stream->bufferCount; ++i) {
        midiOutUnprepareHeader(stream->device, midiStreamHeader(stream, i), sizeof(MIDIHDR));
    }
    midiStreamClose(stream->device);
    stream->device = nullptr;
    // Back to 0, so the next playMidiStream opens the device afresh with no paused or stopping bit
    // left over.
    stream->state = 0;
    return MDS_OK;
}

MdsResult closeMidiStream(MidiStream* stream) {
    if (!validStream(stream)) {
        return MDS_ERR_HANDLE;
    }
    // An open device is stopped first, so no buffer is still queued on it when the block is freed
    // below.
    if (stream->device != nullptr) {
        stopMidiStream(stream);
    }
    freeBufferBlock(stream);
    std::memset(stream->signature, 0, sizeof(stream->signature));
    delete stream;
    return MDS_OK;
}

// ---- The current song

void playSong(const char* fileName) {
    // Any current song is stopped and freed first. A song that fails to open or to play is closed
    // and leaves no current song.
    stopSong();
    MidiStream* stream = nullptr;
    if (openMidiStream(fileName, &stream) != MDS_OK) {
        return;
    }
    if (playMidiStream(stream) != MDS_OK) {
        closeMidiStream(stream);
        return;
    }
    currentSong = stream;
    currentSongFile = fileName;
}

void pauseSong() {
    if (currentSong != nullptr) {
        pauseMidiStream(currentSong);
    }
}

void resumeSong() {
    if (currentSong != nullptr) {
        playMidiStream(currentSong); // a running song is left alone by its wrong-state answer
    }
}

void stopSong() {
    if (currentSong == nullptr) {
        return;
    }
    stopMidiStream(currentSong);
    closeMidiStream(currentSong);
    // Cleared after the close, so later pauseSong and resumeSong calls find no song instead of the
    // freed stream.
    currentSong = nullptr;
    currentSongFile.clear();
}
