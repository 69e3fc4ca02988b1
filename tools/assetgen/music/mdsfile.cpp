#include "mdsfile.h"

#include <algorithm>

namespace {

void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

void patchWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

// Events are cut into buffers in order. A buffer takes as many events as fit in the maximum
// buffer size at 12 bytes each, the size every event has in the player's buffer, so a packed
// record still fits once the player has put the stream ids back.
std::vector<uint8_t> buildMdsImage(const CompiledSong& song) {
    const size_t eventsPerBuffer = song.maxBufferSize / STREAM_EVENT_BYTES;
    const size_t bufferCount = (song.events.size() + eventsPerBuffer - 1) / eventsPerBuffer;
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    putWord(out, 0); // patched below
    putTag(out, "MIDS");
    putTag(out, "fmt ");
    putWord(out, 12);
    putWord(out, song.timeDivision);
    putWord(out, song.maxBufferSize);
    putWord(out, song.packed ? MIDS_PACKED_EVENTS : 0);
    putTag(out, "data");
    const size_t dataLengthAt = out.size();
    putWord(out, 0); // patched below
    putWord(out, static_cast<uint32_t>(bufferCount));
    uint32_t previousTick = 0;
    for (size_t b = 0; b < bufferCount; ++b) {
        const size_t first = b * eventsPerBuffer;
        const size_t last = std::min(first + eventsPerBuffer, song.events.size());
        const uint32_t eventBytes = song.packed ? 8 : STREAM_EVENT_BYTES;
        putWord(out, song.events[first].tick);
        putWord(out, static_cast<uint32_t>(last - first) * eventBytes);
        for (size_t e = first; e < last; ++e) {
            const SongEvent& event = song.events[e];
            putWord(out, event.tick - previousTick);
            if (!song.packed) {
                putWord(out, 0);
            }
            putWord(out, event.word);
            previousTick = event.tick;
        }
    }
    patchWord(out, dataLengthAt, static_cast<uint32_t>(out.size() - dataLengthAt - 4));
    patchWord(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}
