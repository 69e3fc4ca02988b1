// What a pad's presses and moves become at the window procedure, for the pad tests of the SDL
// backend: each message a line ("L down", "move 340" with the pointer's x, "key 80"), in order.
#pragma once

#include "platform/win/win.h"

#include <SDL.h>
#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> padSeen;

inline LRESULT padRecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_LBUTTONDOWN) {
        padSeen.push_back("L down");
    } else if (message == WM_LBUTTONUP) {
        padSeen.push_back("L up");
    } else if (message == WM_MOUSEMOVE) {
        POINT cursor{};
        GetCursorPos(&cursor);
        padSeen.push_back("move " + std::to_string(cursor.x));
    } else if (message == WM_KEYDOWN) {
        padSeen.push_back("key " + std::to_string(wParam));
    }
    return 0;
}

// One of SDL's virtual joysticks with every button and stick of a game controller, plugged in
// and opened; null when SDL refuses it.
inline SDL_Joystick* plugInVirtualPad(int& index) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Virtual pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
}

} // namespace test_support
