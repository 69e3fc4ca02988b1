// The window's picture on Wayland where there is no GPU, handed to the compositor in shared
// memory instead of through SDL's renderer (which would draw the whole window with a software
// GL at every frame). SDL keeps its window surface; the picture lives in a sub-surface of it
// that covers the window, takes no input (the pointer's events go to SDL's surface) and is
// updated by the changed rectangles alone, as X11's shared-memory image is.
#pragma once

#include <SDL.h>

// Opens the sub-surface on the window; false, with nothing left behind, where the window is
// not a Wayland one or the compositor lacks what it needs.
bool waylandImageOpen(SDL_Window* window);
void waylandImageClose();

// Hands the changed rectangles of the window-sized image (32-bit XRGB, the window's size) to
// the compositor; everything when `all` (the window was shown, exposed or resized). Changes
// that find no buffer the compositor has let go of wait for the next call, which may name no
// rectangle at all. True when an update went to the compositor.
bool waylandImageShow(const SDL_Surface* image, const SDL_Rect* rects, int count, bool all);

// Changes that are waiting for a free buffer.
bool waylandImagePending();

// In how many refresh periods the compositor's repaints showed a new picture of ours, counted
// while PELLOID_TRACE_FRAMES is set (a frame callback with each update); -1 when nothing is
// counted.
long waylandFramesShown();
