#include "audio/music.h"

void playSong(const char*) {}
void pauseSong() {}
void resumeSong() {}
void stopSong() {}
