#include "audio/sound.h"

double panScale = 1.0;

void startSound(HWND) {}
void initSound(HWND) {}
void suspendSound() {}
void shutdownSound() {}
void loadSound(int, const char*) {}
void freeSound(int) {}
void freeAllSounds() {}
void playSound(int, int, int, int) {}
void playSoundLooped(int, int, int, int) {}
void stopSound(int) {}
void stopAllSounds() {}
void restoreLostSounds() {}
int panForX(int x) {
    return static_cast<int>((x * 1.5625 - 500) * panScale);
}
