// Background music: one current song, read from a MIDI stream file and kept looping.
#pragma once

void playSong(const char* fileName);
void pauseSong();
void resumeSong();
void stopSong();
