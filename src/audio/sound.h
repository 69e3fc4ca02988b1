// Sound effects: WAV files in 50 numbered slots, each played once or looping with its own
// frequency, pan and volume, on a sound device that is given up whenever the window loses the
// focus and taken back (every slot reloaded from its file) when it returns.
#pragma once

#include "platform/win/win.h"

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
void restoreLostSounds();
int panForX(int x);
