#include "platform/sdl/sdl_pointer.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <cstdint>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XInput2.h>
#endif

namespace {

PointerReports reports;
Uint32 absoluteEventType = 0;

void postAbsolute(double x, double y) {
    SDL_Event e{};
    e.type = absoluteEventType;
    e.user.code = static_cast<Sint32>(x);
    e.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(y));
    SDL_PushEvent(&e);
}

// Runs as each event is queued, in the window system's order: a relative device's motion
// reaches the queue just before the window system reports where it left the pointer. The X11
// report's details are only readable now, while SDL holds them.
int SDLCALL watch(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION && e->motion.which != SDL_TOUCH_MOUSEID) {
        reports.relativeMotion();
        return 0;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (e->type != SDL_SYSWMEVENT || e->syswm.msg == nullptr ||
        e->syswm.msg->subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const XEvent& x = e->syswm.msg->msg.x11.event;
    if (x.type != GenericEvent || x.xcookie.evtype != XI_Motion || x.xcookie.data == nullptr) {
        return 0;
    }
    const auto* motion = static_cast<const XIDeviceEvent*>(x.xcookie.data);
    // A touch screen's emulated pointer is read from its touches instead.
    if ((motion->flags & XIPointerEmulated) != 0 || !SDL_GetRelativeMouseMode()) {
        return 0;
    }
    if (reports.absoluteReport()) {
        postAbsolute(motion->event_x, motion->event_y);
    }
#endif
    return 0;
}

} // namespace

SDL_Point sdlScreenPoint(double x, double y, const SDL_Rect& picture) {
    if (picture.w <= 0 || picture.h <= 0) {
        return SDL_Point{320, 240};
    }
    const int sx = static_cast<int>((x - picture.x) * 640.0 / picture.w);
    const int sy = static_cast<int>((y - picture.y) * 480.0 / picture.h);
    return SDL_Point{std::clamp(sx, 0, 639), std::clamp(sy, 0, 479)};
}

void sdlWatchPointers() {
    if (absoluteEventType != 0) {
        return;
    }
    absoluteEventType = SDL_RegisterEvents(1);
    if (absoluteEventType == static_cast<Uint32>(-1)) {
        absoluteEventType = 0;
        return;
    }
    // Only X11 reports an absolute device's moves beside relative mode; elsewhere (Wayland)
    // absolute devices reach the game as relative motion or as touches.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    SDL_AddEventWatch(watch, nullptr);
}

bool sdlAbsolutePointer(const SDL_Event& e, double* x, double* y) {
    if (absoluteEventType == 0 || e.type != absoluteEventType) {
        return false;
    }
    *x = e.user.code;
    *y = static_cast<double>(reinterpret_cast<std::intptr_t>(e.user.data1));
    return true;
}
