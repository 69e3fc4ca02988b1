// The window's picture on Wayland where there is no GPU, handed to the compositor in shared
// memory instead of through SDL's renderer (which would draw the whole window with a software
// GL at every frame). SDL keeps its window surface; the picture lives in a sub-surface of it
// that covers the window, takes no input (the pointer's events go to SDL's surface) and is
// updated by the changed rectangles alone, as X11's shared-memory image is.
#pragma once

#include <SDL.h>
#include <cstdint>

// Opens the sub-surface on the window; false, with nothing left behind, where the window is
// not a Wayland one or the compositor lacks what it needs.
bool waylandImageOpen(SDL_Window* window);
void waylandImageClose();

// Notes the changed rectangles of the window-sized image (32-bit XRGB, the window's size);
// everything when `all` (the window was shown, exposed or resized). Nothing goes yet: the game
// presents twice a frame, the copy of its changed rectangles just after it woke and its colours
// just before it sleeps again, and one update for both halves what each side copies.
void waylandImageNote(const SDL_Surface* image, const SDL_Rect* rects, int count, bool all);
// Hands what was noted to the compositor: when the game is about to wait, or when changes have
// waited a whole refresh period. True when an update went; changes that find no buffer the
// compositor has let go of wait for the next send.
bool waylandImageSend(const SDL_Surface* image);
// How long the oldest change not yet sent has waited, in microseconds; 0 when none waits.
std::uint64_t waylandImageWaitingUs();

// How many of the compositor's repaints showed a new picture of ours, counted while
// PELLOID_TRACE_FRAMES is set (a frame callback with each update); -1 when nothing is counted.
long waylandFramesShown();
