// Writes a compiled song as an .mds file: a RIFF "MIDS" form with a "fmt " chunk (time
// division, maximum buffer size, flags) and a "data" chunk of buffer records, each holding
// MIDI stream events (delta time, stream id, event word) that the player queues as one buffer.
#pragma once
#include "songtext.h"

#include <cstdint>
#include <vector>

// Flag bit of the fmt chunk: events are stored without their stream id.
constexpr uint32_t MIDS_PACKED_EVENTS = 0x00000001;

// Bytes one event occupies in a player's buffer once a packed record is expanded.
constexpr uint32_t STREAM_EVENT_BYTES = 12;

std::vector<uint8_t> buildMdsImage(const CompiledSong& song);
