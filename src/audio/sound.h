// Sound effects: WAV files in 50 numbered slots, each played once or looping with its own
// frequency, pan and volume, on a sound device that is given up whenever the window loses the
// focus and taken back (every slot reloaded from its file) when it returns.
#pragma once

#include "platform/dsound/dsound.h"
#include "platform/win/win.h"

#include <cstdint>
#include <string>

constexpr int MAX_SOUND_SLOTS = 50;

enum SoundSlotId {
    SOUND_WHINE = 0,
    SOUND_BOING = 0,
    SOUND_EFFECT = 1,
    SOUND_BANG = 2,
    SOUND_AO_LASER = 3,
    SOUND_BASSDRUM = 4,
    SOUND_BYEBALL = 5,
    SOUND_WOWPULSE = 7,
    SOUND_SAUCER = 8,
    SOUND_ORCHESTR = 9,
    SOUND_EFFECT2 = 10,
    SOUND_SWEEPDOW = 11,
    SOUND_PEOW = 12,
    SOUND_FANFARE = 13,
    SOUND_PADEXPLO = 14,
    SOUND_RICOCHET = 15,
    SOUND_SWORDSWI = 16,
    SOUND_GUNFIRE = 17,
    SOUND_HUMM = 18,
    SOUND_GLASS = 19,
    SOUND_ORCHBLAS = 20,
    SOUND_VOLTAGE = 21,
    SOUND_THUDCLAP = 22,
    SOUND_TANK = 30,
    SOUND_XPLOSHT1 = 31,
    SOUND_XPLOSHOR = 32,
};

// A loaded slot: its buffer (null while sound is disabled or suspended) and the file it came
// from, kept so that the slot can be reloaded when the device comes back.
struct SoundSlot {
    IDirectSoundBuffer* buffer = nullptr;
    std::string fileName;
};

// The sound device, or null: null means sound is disabled and every operation does nothing.
extern IDirectSound* soundDevice;
extern IDirectSoundBuffer* primarySoundBuffer;
// The slot table; an empty slot is null.
extern SoundSlot* soundSlots[MAX_SOUND_SLOTS];

// Multiplies every pan; the game's F12 turns it to -1 to swap left and right.
extern double panScale;

void startSound(HWND window);
void initSound(HWND window);
void suspendSound();
void shutdownSound();
void loadSound(int slot, const char* fileName);
void freeSound(int slot);
void freeAllSounds();
void playSound(int slot, int frequency, int pan, int volume);
void playSoundLooped(int slot, int frequency, int pan, int volume);
void stopSound(int slot);
void stopAllSounds();
// Stops the slot and plays it again from its start, once, at `pan`: a sound that cuts its own
// last play short, as every hit and shot does.
void restartSound(int slot, int pan);
void restoreLostSounds();
int panForX(int x);

// The one question the sound start-up asks above its layer: has the display set-up made its
// display object yet? Only the start-up, before it, may ask the player what to do about a
// device that fails; every later start (a focus gain) is quiet. The shell, which holds both,
// answers it (shell/winmain.cpp), so sound needs nothing of video.
bool displayObjectExists();

// The two chunks of a WAV file that a sound needs, pointing into the file's image.
struct WaveChunks {
    const std::uint8_t* format;
    std::uint32_t formatLength;
    const std::uint8_t* data;
    std::uint32_t dataLength;
};

// Walks the RIFF chunks of a WAV image of `size` bytes. False when the file has no usable
// "fmt " and "data" pair, or a chunk runs past the end of the image.
bool findWaveChunks(const std::uint8_t* image, std::uint32_t size, WaveChunks* chunks);
// The buffer's format from the "fmt " body, field by field as the file stores it
// (little-endian).
WAVEFORMATEX waveFormat(const WaveChunks& chunks);
