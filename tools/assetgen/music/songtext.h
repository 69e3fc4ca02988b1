// The song language of assets/music (described in assets/music/README.md): tracks, patterns of
// notes or drum hits, sections that lay patterns out on tracks, and the form that strings the
// sections into one looping song. compileSongText turns one song's text into MIDI stream events
// in time order, ready to be cut into the buffers of an .mds file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Stream event types, in the high byte of an event word.
constexpr uint32_t MEVT_SHORTMSG = 0x00;
constexpr uint32_t MEVT_TEMPO = 0x01;

struct SongEvent {
    uint32_t tick; // from the start of the song
    uint32_t word; // (type << 24) | parameter
};

struct CompiledSong {
    uint32_t timeDivision = 96; // ticks per quarter note
    uint32_t maxBufferSize = 4096;
    bool packed = false;
    uint32_t lengthTicks = 0; // the loop point: the end of the last bar
    double seconds = 0.0;     // playing time of one pass
    std::vector<SongEvent> events;
};

// Compiles one song. On failure returns false with "name:line: what" in error.
bool compileSongText(const std::string& text, const std::string& sourceName, CompiledSong& song,
                     std::string& error);
