// The MIDI stream device the game plays its songs on: it takes prepared buffers of stream
// events in queue order, follows the time division and the tempo events they carry, plays each
// event at its time through the General MIDI synthesizer and hands every finished buffer back
// to the owner's callback, on the audio thread. Names, codes and structures follow the platform
// the game expects; the sequencing is ours and runs inside the shared audio output.
#pragma once

#include "platform/win/win.h"

#include <cstdint>

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

struct MidiOutDevice;
using HMIDIOUT = MidiOutDevice*;
using HMIDISTRM = MidiOutDevice*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Messages to the callback.
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
constexpr UINT MOM_POSITIONCB = 0x3CA;

// Header flags.
constexpr DWORD MHDR_DONE = 0x00000001;
constexpr DWORD MHDR_PREPARED = 0x00000002;
constexpr DWORD MHDR_INQUEUE = 0x00000004;
constexpr DWORD MHDR_ISSTRM = 0x00000008;

// Stream events: the top byte of the event word is the type and its flags, the low three bytes
// the parameter (a short message, a tempo, or the length of a long event's parameter block).
constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr std::uint8_t MEVT_SHORTMSG = 0x00;
constexpr std::uint8_t MEVT_TEMPO = 0x01;
constexpr std::uint8_t MEVT_NOP = 0x02;
constexpr std::uint8_t MEVT_LONGMSG = 0x80;
constexpr std::uint8_t MEVT_COMMENT = 0x82;
constexpr std::uint8_t MEVT_VERSION = 0x84;
constexpr std::uint8_t MEVT_EVENTTYPE(DWORD event) {
    return static_cast<std::uint8_t>(event >> 24);
}
constexpr DWORD MEVT_EVENTPARM(DWORD event) {
    return event & 0x00FFFFFF;
}

// Stream properties.
constexpr DWORD MIDIPROP_SET = 0x80000000;
constexpr DWORD MIDIPROP_GET = 0x40000000;
constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;
constexpr DWORD MIDIPROP_TEMPO = 0x00000002;

struct MIDIHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext; // the device's queue
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};

struct MIDIPROPTIMEDIV {
    DWORD cbStruct;
    DWORD dwTimeDiv;
};

struct MIDIPROPTEMPO {
    DWORD cbStruct;
    DWORD dwTempo;
};

using MIDICALLBACK = void (*)(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                              DWORD_PTR param2);

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD streams, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags);
MMRESULT midiStreamProperty(HMIDISTRM stream, std::uint8_t* property, DWORD flags);
MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamRestart(HMIDISTRM stream);
MMRESULT midiStreamPause(HMIDISTRM stream);
MMRESULT midiOutReset(HMIDIOUT device);
MMRESULT midiStreamClose(HMIDISTRM stream);

// ---- Ours, for the audio output and the tests.
// Frames of the output that one event time may be off by: the synthesizer takes events at the
// start of each block of this many frames.
constexpr int MIDI_BLOCK_FRAMES = 64;
// Plays the running streams for `frames` output frames and adds the synthesizer's sound to
// `out` (null: let the time pass only), times `gain` (the player's music volume: below 1 the
// music is quieter, 0 silent, while the song runs on at its pace). Called by the output with its
// lock held.
void renderMidiStreams(float* out, int frames, float gain);
// True when no stream runs and the last notes have died away: rendering would add nothing.
// Called with the render lock held.
bool midiStreamsSilent();
// The output closed under the music: the notes still dying away are dropped, so an output
// opened later starts silent instead of finishing a song that ended long before.
void dropMidiTail();
