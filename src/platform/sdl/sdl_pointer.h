// Absolute pointers (tablets, touch screens, remote desktops, virtual machines' pointers) next to
// the relative mouse. The mouse runs in relative mode, where SDL reports only a relative
// device's motion; an absolute device's moves are seen here as reports of where the real
// pointer now is, and drive the virtual cursor through the shown picture's place and scale.
#pragma once

#include <SDL.h>

// Tells a report of the real pointer's position that an absolute device caused from one that
// only follows a relative device's motion (which the relative motion already counted: the
// window system reports the pointer after every move, a relative one's just after its motion).
class PointerReports {
  public:
    void relativeMotion() { relativeSinceReport = true; }
    // The real pointer's position was reported: true when no relative motion came since the
    // last report, so an absolute device put it there.
    bool absoluteReport() {
        const bool absolute = !relativeSinceReport;
        relativeSinceReport = false;
        return absolute;
    }

  private:
    bool relativeSinceReport = false;
};

// Where a point of the window (in window coordinates) falls on the 640x480 screen, given the
// shown picture's rectangle in the window; points beside the picture fall on its nearest edge.
SDL_Point sdlScreenPoint(double x, double y, const SDL_Rect& picture);

// Watches the window system's pointer reports (X11's XInput 2 motion events). Call once the
// window exists.
void sdlWatchPointers();
// True when `e` carries where an absolute pointer put the real pointer (window coordinates).
bool sdlAbsolutePointer(const SDL_Event& e, double* x, double* y);
