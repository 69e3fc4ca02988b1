/*
 * Keeps the open game controllers in a list in arrival order and passes on only the front pad's
 * button and axis events to the controls. Arrivals and removals keep that list current and tell
 * the controls when the driving pad changes. sdlStartPads must run first: it starts the controller
 * subsystem and loads the player's mapping file. sdlPadEvent then routes each queued pad event.
 */
#include "platform/sdl/sdl_pad.h"

#include "platform/controls/controls.h"
#include "platform/controls/settings.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The pads open now, in the order they arrived; the first drives the game.
std::vector<SDL_GameController*> pads;

// The joystick instance ID is what removal, button and axis events carry in `which`, so every
// match against an event goes through it.
SDL_JoystickID idOf(SDL_GameController* pad) {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

// With no pad open nothing drives, so stray events from a pad that just left are dropped.
bool drives(SDL_JoystickID id) {
    return !pads.empty() && idOf(pads.front()) == id;
}

void addPlayerMappings() {
    const std::string folder = settingsFolder();
    if (folder.empty()) {
        return;
    }
    const std::string path = folder + "/gamecontrollerdb.txt";
    struct stat info {};
    // A missing mapping file is the normal case and stays silent; only a file that exists but
    // fails to load is reported.
    if (stat(path.c_str(), &info) != 0) {
        return;
    }
    if (SDL_GameControllerAddMappingsFromFile(path.c_str()) < 0) {
        std::fprintf(stderr, "pelloid: %s: the pad mappings were not read: %s\n", path.c_str(),
                     SDL_GetError());
    }
}

void padArrived(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        return;
    }
    // The pointer comparison keeps a repeated announcement from adding a second entry or a second
    // connected notice.
    for (SDL_GameController* open : pads) {
        if (open == pad) {
            return; // SDL announces the pads already present again when it starts
        }
    }
    pads.push_back(pad);
    // Only the first pad into an empty list reaches the controls; later pads wait their turn.
    if (pads.size() == 1) {
        controlsPadConnected();
    }
}

void padLeft(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (idOf(*it) != id) {
            continue;
        }
        // Taken before the erase, which invalidates `it`. With pads A then B, pulling A sends
        // disconnected and then connected, so B drives; pulling B sends nothing.
        const bool wasDriving = it == pads.begin();
        SDL_GameControllerClose(*it);
        pads.erase(it);
        if (wasDriving) {
            controlsPadDisconnected();
            if (!pads.empty()) {
                controlsPadConnected();
            }
        }
        return;
    }
}

// Buttons without a case, such as the stick clicks, return false and leave `button` untouched. The
// caller then swallows the event.
bool buttonOf(Uint8 sdlButton, PadButton& button) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        button = PadButton::A;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        button = PadButton::B;
        return true;
    case SDL_CONTROLLER_BUTTON_X:
        button = PadButton::X;
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        button = PadButton::Y;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        button = PadButton::Back;
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        button = PadButton::Start;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        button = PadButton::DpadUp;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        button = PadButton::DpadDown;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        button = PadButton::DpadLeft;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        button = PadButton::DpadRight;
        return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        button = PadButton::LeftShoulder;
        return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        button = PadButton::RightShoulder;
        return true;
    default:
        return false;
    }
}

// Only the two sticks are mapped; trigger motion returns false and is dropped.
bool axisOf(Uint8 sdlAxis, PadAxis& axis) {
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        axis = PadAxis::LeftX;
        return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
        axis = PadAxis::LeftY;
        return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        axis = PadAxis::RightX;
        return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        axis = PadAxis::RightY;
        return true;
    default:
        return false;
    }
}

} // namespace

void sdlStartPads() {
    // A pad is an extra: without the subsystem the game plays on with mouse and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "pelloid: no gamepads: %s\n", SDL_GetError());
        return;
    }
    addPlayerMappings();
}

bool sdlPadEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        padArrived(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // For removal `which` is an instance ID, not the device index the added event carries.
        padLeft(e.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadButton button{};
        if (drives(e.cbutton.which) && buttonOf(e.cbutton.button, button)) {
            controlsPadButton(button, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        // Every pad event counts as handled, even one from a pad that does not drive or with no
        // mapped button.
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        PadAxis axis{};
        if (drives(e.caxis.which) && axisOf(e.caxis.axis, axis)) {
            controlsPadAxis(axis, e.caxis.value);
        }
        return true;
    }
    default:
        return false;
    }
}
