// The audio output rests while nothing plays (a still screen costs no processor time) and
// plays again from its next buffer when a sound or a song starts.
#include "audio/fixture.h"

#include <chrono>
#include <thread>

namespace audio_test {
namespace {

class OutputRest : public AudioTest {
  protected:
    // A short sound in slot 0 whose samples the test gives (the virtual output converts none).
    void shortSoundInSlot0(int frames) {
        writeFile("s.wav", simpleWave());
        startSound(window());
        startUpDone();
        loadSound(0, "s.wav");
        AudioLock lock;
        soundSlots[0]->buffer->samples.assign(static_cast<std::size_t>(frames), 0.1f);
    }
};

TEST_F(OutputRest, RestsOnlyWhenNothingPlaysAndWakesWhenASoundStarts) {
    // The virtual output moves time on, not sounds: the test stops them.
    shortSoundInSlot0(480);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "nothing has been rendered yet: no rest";
    playSound(0, 0, 0, 0);
    advance(5);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "a sound is playing: the output must not rest";
    stopSound(0);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "no render has seen the silence yet";
    advance(5);
    restAudioOutputWhenSilent();
    EXPECT_TRUE(audioOutputResting()) << "nothing plays: the output rests";
    EXPECT_TRUE(headlessAudioResting());

    const std::uint64_t calls = headlessAudioRenderCalls();
    advance(1000);
    EXPECT_EQ(headlessAudioRenderCalls(), calls) << "a resting output renders nothing";

    playSound(0, 0, 0, 0);
    EXPECT_FALSE(audioOutputResting()) << "a sound that starts wakes the output at once";
    EXPECT_FALSE(headlessAudioResting());
    advance(5);
    EXPECT_GT(headlessAudioRenderCalls(), calls) << "the woken output renders again";
}

TEST_F(OutputRest, ALoopingSoundOrASongKeepsTheOutputAwake) {
    shortSoundInSlot0(480);
    playSoundLooped(0, 0, 0, 0);
    advance(100);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "a looping sound plays on";
    stopSound(0);
    advance(5);
    restAudioOutputWhenSilent();
    EXPECT_TRUE(audioOutputResting()) << "the looping sound stopped";

    writeFile("song.mds", mdsImage(480, 48, 0, {{{480, noteOn(60)}}}));
    playSong("song.mds");
    EXPECT_FALSE(audioOutputResting()) << "a song that starts wakes the output";
    advance(100);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "a song is playing";
    stopSong();
    advance(1000);
    restAudioOutputWhenSilent();
    EXPECT_FALSE(audioOutputResting()) << "the last notes die away before the output rests";
    advance(1100); // the synthesizer is rendered two seconds past the song's end
    restAudioOutputWhenSilent();
    EXPECT_TRUE(audioOutputResting());
}

// The render runs on a thread of its own while the main thread plays short sounds and lets the
// output rest between them, as frames do. Every sound must be heard to its end: a rest that
// missed a start would leave it playing for ever. Built with the thread sanitizer, this also
// shows the note the render leaves and the main thread's rest and wake share safely.
TEST_F(OutputRest, NoStartIsLostToARestOnAnotherThread) {
    shortSoundInSlot0(64);
    startHeadlessAudioThread();
    for (int round = 0; round < 200; ++round) {
        playSound(0, 0, 0, 0);
        ASSERT_FALSE(audioOutputResting()) << "round " << round;
        // A rest that missed the start shows at once: the output rests while the sound still
        // plays (the render thread never rests it, only this thread does). Otherwise the sound
        // ends after a few renders, however slow the machine; the outer limit, far beyond any
        // machine's pace, only keeps a render that stopped from holding the run.
        bool playing = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (playing) {
            restAudioOutputWhenSilent();
            {
                AudioLock lock;
                playing = soundSlots[0]->buffer->playing;
            }
            ASSERT_FALSE(playing && audioOutputResting())
                << "round " << round << ": the output rests while the sound plays";
            ASSERT_LT(std::chrono::steady_clock::now(), limit)
                << "round " << round << ": the sound was never played to its end";
            std::this_thread::yield();
        }
    }
    stopHeadlessAudioThread();
}

} // namespace
} // namespace audio_test
