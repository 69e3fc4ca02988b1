// A pad through SDL's real event path: one of SDL's virtual joysticks, described as a game
// controller, is plugged in, pressed, pushed and pulled out; SDL's events go to the backend's
// pad handler and reach the window procedure as a mouse and keys would.
#include "platform/controls/controls.h"
#include "platform/sdl/sdl_pad.h"
#include "platform/win/win.h"
#include "support/pad_messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using test_support::padRecordingProc;
using test_support::padSeen;

ControlsScreen screenInFront = ControlsScreen::Game;

ControlsScreen padTestScreen() {
    return screenInFront;
}

class VirtualPad : public ::testing::Test {
  protected:
    void SetUp() override {
        padSeen.clear();
        screenInFront = ControlsScreen::Game;
        setControlsScreenProbe(padTestScreen);
        // No window of SDL's has the focus here: the pad's events must come all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        sdlStartPads();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = padRecordingProc;
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "Pad", "Pad", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetCursorPos(320, 240);
    }
    void TearDown() override {
        DestroyWindow(window);
        setControlsScreenProbe(nullptr);
        SDL_Quit();
    }

    // Plugs in a pad with every button and stick of a game controller.
    SDL_Joystick* plugIn() {
        int index = -1;
        SDL_Joystick* joystick = test_support::plugInVirtualPad(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        pumpSdl();
        return joystick;
    }

    // SDL's queue into the backend's handler, as the real window's event pump does.
    static void pumpSdl() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            sdlPadEvent(e);
        }
    }

    // The game's main loop: SDL's events, the messages, and when none waits, a frame.
    static void runFrames(int frames) {
        MSG msg{};
        while (frames > 0) {
            pumpSdl();
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                GetMessageA(&msg, nullptr, 0, 0);
                DispatchMessageA(&msg);
            } else {
                padSeen.push_back("frame");
                --frames;
            }
        }
    }

    HWND window = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(VirtualPad, PluggedInItDrivesTheGameAsAMouseWould) {
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(controlsPadPresent()) << "a pad plugged in while the game runs drives it";
    runFrames(1);
    padSeen.clear();

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    runFrames(1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    runFrames(1);
    EXPECT_EQ(padSeen, (Seen{"L down", "frame", "L up", "frame"}))
        << "A is the left button, held for as long as A is";

    padSeen.clear();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    runFrames(2);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    runFrames(2);
    EXPECT_EQ(padSeen, (Seen{"move 340", "frame", "move 360", "frame", "frame", "frame"}))
        << "the stick pushed all the way moves the pointer 20 pixels a frame, and stops "
           "when let go";

    padSeen.clear();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    runFrames(1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, 1);
    runFrames(1);
    EXPECT_EQ(padSeen, (Seen{"key 80", "frame", "key 27", "frame"})) << "Start is P, Back is ESC";

    padSeen.clear();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    runFrames(1);
    EXPECT_FALSE(controlsPadPresent());
    EXPECT_EQ(padSeen, (Seen{"key 80", "frame"})) << "a pad pulled out pauses the running game";
}

} // namespace
