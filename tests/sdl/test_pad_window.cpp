// The real program's window and event pump with a pad: the SDL backend opens its window on the
// display (an Xvfb in the test command), one of SDL's virtual joysticks is plugged in, and its
// events go the whole real way: SDL's queue, the window's event pump, the controls, the message
// loop, the window procedure.
#include "platform/controls/controls.h"
#include "platform/win/win.h"
#include "support/pad_messages.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using test_support::padSeen;

ControlsScreen inFront() {
    return ControlsScreen::Game;
}

// The game's main loop until `frames` frames have run, the window's events pumped at each look.
void runFrames(int frames) {
    MSG msg{};
    while (frames > 0) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            GetMessageA(&msg, nullptr, 0, 0);
            DispatchMessageA(&msg);
        } else {
            padSeen.push_back("frame");
            --frames;
        }
    }
}

// Runs frames until `what` was seen (the window system may take a few looks to deliver).
bool runUntilSeen(const std::string& what) {
    for (int i = 0; i < 200; ++i) {
        runFrames(1);
        for (const std::string& seen : padSeen) {
            if (seen == what) {
                return true;
            }
        }
        SDL_Delay(5);
    }
    return false;
}

TEST(PadInTheRealWindow, APadDrivesTheGameThroughTheWindowsEventPump) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "needs a display (the test command runs it under Xvfb)";
    }
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0) << SDL_GetError();
    setControlsScreenProbe(inFront);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = test_support::padRecordingProc;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Pelloid", "Pelloid", WS_POPUP, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "the real window could not be made";
    ShowWindow(window, SW_SHOW);
    SetCursorPos(320, 240);
    runFrames(2);

    int index = -1;
    SDL_Joystick* pad = test_support::plugInVirtualPad(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    for (int i = 0; i < 200 && !controlsPadPresent(); ++i) {
        runFrames(1);
    }
    ASSERT_TRUE(controlsPadPresent()) << "the window's event pump took the pad in";

    padSeen.clear();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_TRUE(runUntilSeen("L down")) << "A is the left button in the real window";
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_TRUE(runUntilSeen("L up"));

    padSeen.clear();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MIN);
    EXPECT_TRUE(runUntilSeen("move 300")) << "the stick pushed left moves 20 pixels a frame";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);

    padSeen.clear();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    EXPECT_TRUE(runUntilSeen("key 80")) << "a pad pulled out of the real window pauses the game";
    EXPECT_FALSE(controlsPadPresent());

    DestroyWindow(window);
    setControlsScreenProbe(nullptr);
    SDL_Quit();
}

} // namespace
