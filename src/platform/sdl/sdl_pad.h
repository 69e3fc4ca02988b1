// The real gamepads: SDL's game controller interface, with SDL's own mapping database, the
// player's `gamecontrollerdb.txt` in the settings folder and SDL_GAMECONTROLLERCONFIG. Pads come
// and go at any time; the first one plugged in drives the game, the next takes over when it
// is pulled out.
#pragma once

#include <SDL.h>

// Starts the pads (after the window, so that their events come with the window's).
void sdlStartPads();
// A pad's event from the queue goes to the controls; false when `e` is none of a pad's.
bool sdlPadEvent(const SDL_Event& e);
