// What only the X server knows about the window. Kept apart from the rest of the backend: Xlib's
// headers define names (Bool, Status, None) that the platform layer's own headers use.
#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}
#endif

} // namespace

// SDL takes a full-screen window to have the screen's size as soon as it asks the window
// manager for it; with no window manager (or one that refuses) the window keeps its own.
bool sdlX11WindowSize(SDL_Window* window, int& w, int& h) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) {
        return false;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    w = attributes.width;
    h = attributes.height;
    return true;
#else
    (void)window;
    (void)w;
    (void)h;
    return false;
#endif
}

// A window manager that follows the desktop conventions names its check window on the root
// window; full screen is something only such a manager grants. SDL asks it and then waits up to
// a tenth of a second for an answer that never comes where there is none.
bool sdlX11WindowManagerRunning() {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return true;
    }
    bool running = false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success) {
            running = data != nullptr && count == 1;
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return running;
#else
    return true;
#endif
}
