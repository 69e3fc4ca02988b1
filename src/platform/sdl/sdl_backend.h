// State the SDL backend's parts share: the window and the shown picture's place in it.
#pragma once

#include <SDL.h>
#include <cstdint>

extern SDL_Window* sdlWindow;
// X11 with no window manager: full screen is the window moved and sized over the whole display
// (nobody would grant the full-screen state SDL asks for).
extern bool sdlWithoutWindowManager;
// Whether the window is full screen: as the settings start it, then as Alt+Enter switches it.
extern bool sdlFullScreen;
// The window's size when it is not full screen.
extern int sdlWindowedWidth;
extern int sdlWindowedHeight;

// Where the 640x480 picture sits in the window (letterboxed, 4:3 kept). The mouse motion is
// scaled by 640 / its width so the paddle follows the hand as an absolute pointer would.
SDL_Rect sdlPictureRect();

// Display side (sdl_display.cpp): the window's size or mode changed, or it was exposed; the
// next presentation redraws everything.
void sdlDisplayInvalidate();
// The program is about to wait (a sleep, a vertical blank, an idle loop, a held picture): what
// the presentations since the last wait have not handed to the window system yet goes now (on
// Wayland, one update for all of them; or what found no free buffer).
void sdlDisplayFlush();
// Alt+Enter: full screen on the desktop resolution <-> a resizable window.
void sdlToggleFullScreen();
// The window takes the visibility the program last asked for (it is applied late: see
// sdl_window.cpp).
void sdlApplyWindowState();
// Every wait of the program (a sleep to a deadline, a vertical blank) notes itself here, so
// the message loop can tell whether it paces itself; what the presentations before it have not
// handed over yet goes first (sdlDisplayFlush).
void sdlNoteWait();
// The backend's clock: microseconds of the monotonic clock, and a sleep until a moment of it
// (sdl_pacing.cpp).
std::uint64_t sdlMonotonicUs();
void sdlSleepUntilUs(std::uint64_t moment);
// When the display next refreshes, in microseconds of the monotonic clock.
std::uint64_t sdlNextRefreshUs();
// The display's refresh period in microseconds.
std::uint64_t sdlRefreshPeriodUs();
// The window's size as the X server has it (sdl_x11.cpp); false, and the size left as it was,
// when the window is not an X11 one.
bool sdlX11WindowSize(SDL_Window* window, int& w, int& h);
// True unless the display is an X server with no window manager (sdl_x11.cpp).
bool sdlX11WindowManagerRunning();
// Display side start-up, the first time the game opens the display (backendOpenDisplay) once
// the window exists, and shut-down, when the window is destroyed.
bool sdlDisplayCreate();
void sdlDisplayDestroy();
// The synthesizer starts once the audio output's rate is known (sdl_audio_synth.cpp).
void sdlStartSynth(int rate);
