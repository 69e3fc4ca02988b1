// What a backend provides for sound and music: one audio output that pulls mixed stereo frames
// from the platform layer on its own thread, sample conversion to the output's format, and the
// General MIDI synthesizer the MIDI stream device plays through. Two backends implement it:
// sdl/ (an SDL audio device and FluidSynth) and headless/ (a virtual output that follows the
// virtual clock, a synthesizer that only notes what it is sent, and a log of the sound calls).
// Only src/platform includes this header.
#pragma once

#include <cstdint>
#include <vector>

struct WAVEFORMATEX;
class IDirectSoundBuffer;

// ---- Output
// The output's fixed format: interleaved stereo float frames at this rate.
constexpr int AUDIO_OUTPUT_RATE = 48000;

enum class BackendAudioResult {
    Ok,
    Busy,     // another program holds the sound device
    NoDevice, // there is no sound device (or no audio driver at all)
    Failed,   // any other failure
};

// Fills `frames` frames at `out` (left, right, left, ...). Called on the output's own thread.
// A null `out` asks only for time to pass (the virtual output has nowhere to play).
using BackendAudioRender = void (*)(float* out, int frames);

// Opens the output and starts calling `render`.
BackendAudioResult backendOpenAudio(BackendAudioRender render);
// Stops the calls and closes the output. Never called while the render lock is held.
void backendCloseAudio();
// Rests the open output (`rest` set: the render is no longer called and the device costs no
// processor time) or wakes it (the render is called again from the next buffer on). Called on
// the main thread, never with the render lock held; closing a resting output wakes it first.
void backendRestAudio(bool rest);
// True when the open output stopped by itself (its device went away).
bool backendAudioLost();
// The virtual output renders the time that passed on the virtual clock since it last did;
// the real one does nothing (its thread keeps time).
void backendAudioCatchUp();

// Converts PCM samples (8 or 16 bits, one or two channels, played at `rate` frames per second)
// to float frames at AUDIO_OUTPUT_RATE with the same channel count. Empty when the format
// cannot be converted (or, on the virtual output, never needs to be heard).
std::vector<float> backendConvertSamples(const WAVEFORMATEX& format, std::uint32_t rate,
                                         const std::uint8_t* data, std::uint32_t length);

// ---- Sound calls, for the virtual backend's log
enum class BackendSoundOp { Play, Loop, Stop };
void backendSoundCall(const IDirectSoundBuffer* buffer, BackendSoundOp op, int pan, int volume);

// ---- Synthesizer (called with the render lock held)
// False until a SoundFont is loaded; the MIDI streams stand still until then.
bool backendSynthReady();
// A channel message in the low three bytes, status first.
void backendSynthShortMessage(std::uint32_t message);
// A system-exclusive message, F0 ... F7 included.
void backendSynthSysex(const std::uint8_t* data, int length);
// The bank selects and program changes a stream is about to play, in their order, with the
// first note of each channel that plays before selecting a program (channel messages as
// above). Called on the main thread before the stream starts: the synthesizer readies those
// instruments now, so that selecting them in the audio callback later reads nothing from disk.
void backendSynthPrepare(const std::uint32_t* messages, int count);
// Releases every sounding note on every channel.
void backendSynthNotesOff();
// Renders `frames` frames (at most 64) into `left` and `right`, replacing their contents.
void backendSynthRender(float* left, float* right, int frames);
