// The song reader: any bytes are read as an .mds image; a song that loads has every buffer's
// events inside its event space, and is then played for a moment of virtual time, so the MIDI
// stream device walks whatever events it holds.
#include "audio/music.h"
#include "platform/backend_audio.h"
#include "platform/headless/headless.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MidiStream* stream = nullptr;
    if (readMidsImage(data, static_cast<std::uint32_t>(size), &stream) != MDS_OK) {
        return 0;
    }
    for (std::uint32_t i = 0; i < stream->bufferCount; ++i) {
        const MIDIHDR* header = midiStreamHeader(stream, i);
        if (header->dwBytesRecorded > header->dwBufferLength ||
            header->dwBufferLength != stream->maxBufferSize) {
            std::abort();
        }
    }
    if (playMidiStream(stream) == MDS_OK) {
        advanceHeadlessClock(50);
        backendAudioCatchUp();
        pauseMidiStream(stream);
        playMidiStream(stream);
        advanceHeadlessClock(20);
        backendAudioCatchUp();
    }
    closeMidiStream(stream);
    return 0;
}
