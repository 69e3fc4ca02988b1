// The one audio output that the sound device and the MIDI stream device share. It is opened
// when the first of them needs it and closed when the last lets it go, so that a program
// without focus (sound released, music paused) holds no sound device at all. Its render
// callback mixes the playing sound buffers and the running MIDI streams on the output's
// thread; the main thread takes the same lock before it changes anything the callback reads.
#pragma once

#include "platform/backend_audio.h"

#include <mutex>

// Opens the output for one more user; the backend's answer when it cannot be had.
BackendAudioResult acquireAudioOutput();
// One user fewer; the output closes with the last. Never called with the lock held.
void releaseAudioOutput();
// True while at least one user holds the output.
bool audioOutputOpen();
// After the output's device went away: opens it again for the same users. False when that
// fails (the output then stays closed until the next acquire).
bool reopenAudioOutput();

// With nothing to play the output rests: its device stops asking for frames, so a still screen
// costs no processor time. Only the main thread rests and wakes it; the render only notes that
// it found nothing playing, under the lock, and every start clears that note under the same
// lock before waking the output, so a start is never followed by a rest it did not see.
// Called at every frame boundary: rests the output when its last render found nothing to play.
void restAudioOutputWhenSilent();
// A sound buffer or a MIDI stream was just marked playing (called without the lock): the
// output plays again from its next buffer.
void wakeAudioOutput();
// True while the output rests.
bool audioOutputResting();

// The lock shared with the render callback (recursive: the MIDI done-callback queues buffers
// from inside the render). Taking it first lets the virtual output catch up with its clock.
class AudioLock {
  public:
    AudioLock();
    ~AudioLock();
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// The render callback: silence, plus every playing sound buffer, plus the MIDI streams, each
// of the two at the player's volume for it.
void renderAudioOutput(float* out, int frames);

// ---- The player's volumes
// The music and the effects each have a volume from 0 to 100, applied to what the output mixes,
// never to the pan and volume the game gives its sounds. The output takes the volumes in force
// (settingsInForce) whenever it opens.
// The gain of a volume: 1 at 100 (the level the game always played), 0 at 0, and a curve in
// decibels between, even to the ear.
float volumeGain(int volume);
