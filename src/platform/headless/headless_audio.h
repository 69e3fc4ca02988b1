// The virtual audio output: it is always there (unless a fault says otherwise), renders the
// time that passes on the virtual clock whenever the program touches sound or music, plays
// nothing aloud, and keeps a log of the sound calls for the runner's dump. Its synthesizer is
// ready at once and can note every message it is sent, with the frame it was sent at.
#pragma once

#include <cstdint>
#include <vector>

class IDirectSoundBuffer;

// One play or stop that reached the sound device, with the buffer's pan and volume at the time.
struct HeadlessSoundCall {
    const char* op; // "play", "loop" or "stop"
    int slot;       // named by the tagger; -1 when nobody does
    std::uint64_t frame;
    int pan;
    int volume;
};
// The runner names the slot a buffer belongs to and the frame that is running.
using HeadlessSoundTagger = void (*)(const IDirectSoundBuffer* buffer, HeadlessSoundCall& call);
void setHeadlessSoundTagger(HeadlessSoundTagger tagger);
// The calls made since the last take, oldest first.
std::vector<HeadlessSoundCall> takeHeadlessSoundCalls();

// A message the synthesizer was sent: a short message (status in the low byte), 0xF0 for a
// system-exclusive message, or HEADLESS_NOTES_OFF.
struct HeadlessSynthEvent {
    std::uint64_t frame; // synthesizer frames rendered before it
    std::uint32_t message;
};
constexpr std::uint32_t HEADLESS_NOTES_OFF = 0xFFFFFFFFu;
void recordHeadlessSynth(bool on);
std::vector<HeadlessSynthEvent> takeHeadlessSynthEvents();
// The messages of the last request to ready a song's instruments (backendSynthPrepare).
std::vector<std::uint32_t> headlessSynthPrepared();
// Synthesizer frames rendered so far.
std::uint64_t headlessSynthFrames();
// The virtual synthesizer plays silence; a test of the music's volume has it render this
// constant level on both channels instead.
void setHeadlessSynthLevel(float level);

bool headlessAudioOpen();
// True while the output rests (nothing to play); how often the output has rendered so far.
bool headlessAudioResting();
std::uint64_t headlessAudioRenderCalls();

// Runs the output's render on a thread of its own, as a real device does, instead of following
// the virtual clock (the tests use it to check the locking between the two threads).
void startHeadlessAudioThread();
void stopHeadlessAudioThread();
