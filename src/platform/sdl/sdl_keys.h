// Which virtual-key code a key of the real keyboard arrives with.
#pragma once

#include <SDL.h>

// The virtual-key code for a key, found by what the keyboard layout puts on it (letters,
// digits, the punctuation keys' own characters, named keys) and, where the layout's character
// has no code of its own, by where the key sits on a US keyboard. 0 for a key that has no code.
int sdlVirtualKey(SDL_Keycode key, SDL_Scancode scancode);

// Left or right Alt: with either held a key belongs to the window system (system keys such as
// Alt+Tab, Alt+F4, Alt+Enter), not to the game.
bool sdlSystemKey(SDL_Keycode key, Uint16 modifiers);
