// The message loop as the game's main loop drives it: a frame runs whenever no message waits.
// A press and its release that arrive between two frames still give the screens one frame
// with the button held.
#include "platform/win/win.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> seen;

LRESULT recordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_LBUTTONDOWN:
        seen.push_back("L down");
        break;
    case WM_LBUTTONUP:
        seen.push_back("L up");
        break;
    case WM_RBUTTONDOWN:
        seen.push_back("R down");
        break;
    case WM_RBUTTONUP:
        seen.push_back("R up");
        break;
    case WM_MOUSEMOVE:
        seen.push_back("move");
        break;
    case WM_KEYDOWN:
        seen.push_back("key " + std::to_string(wParam));
        break;
    default:
        break;
    }
    return 0;
}

class MessageLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seen.clear();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = recordingProc;
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "Test", "Test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    // The game's main loop: messages first; when none waits, a frame.
    void runFrames(int frames) {
        MSG msg{};
        while (frames > 0) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                GetMessageA(&msg, nullptr, 0, 0);
                DispatchMessageA(&msg);
            } else {
                seen.push_back("frame");
                --frames;
            }
        }
    }

    HWND window = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(MessageLoopTest, APressAndReleaseBetweenTwoFramesGiveAOneFrameClick) {
    runFrames(1);
    postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
    postPlatformMessage(WM_LBUTTONUP, 0, 0);
    postPlatformMessage(WM_MOUSEMOVE, 0, 0); // what follows the release keeps its order
    runFrames(2);
    EXPECT_EQ(seen, (Seen{"frame", "L down", "frame", "L up", "move", "frame"}))
        << "a tap's release waits for the frame after its press";
}

TEST_F(MessageLoopTest, EveryTapOfADoubleTapGetsItsFrame) {
    postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
    postPlatformMessage(WM_LBUTTONUP, 0, 0);
    postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
    postPlatformMessage(WM_LBUTTONUP, 0, 0);
    runFrames(3);
    EXPECT_EQ(seen, (Seen{"L down", "frame", "L up", "L down", "frame", "L up", "frame"}));
}

TEST_F(MessageLoopTest, OtherMessagesAndSlowClicksAreNotDelayed) {
    // A release in a later gap than its press, a release after a press of the other button
    // already seen, and a press right after a release all go at once.
    postPlatformMessage(WM_RBUTTONDOWN, 0, 0);
    runFrames(1);
    postPlatformMessage(WM_RBUTTONUP, 0, 0);
    postPlatformMessage(WM_KEYDOWN, VK_LEFT, 0);
    postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
    postPlatformMessage(WM_MOUSEMOVE, 0, 0);
    runFrames(1);
    EXPECT_EQ(seen, (Seen{"R down", "frame", "R up", "key 37", "L down", "move", "frame"}));
}

TEST_F(MessageLoopTest, AReleaseOfTheOtherButtonWaitsToo) {
    // Both releases set the one button state to "none": the press must be seen first.
    postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
    postPlatformMessage(WM_RBUTTONUP, 0, 0);
    runFrames(2);
    EXPECT_EQ(seen, (Seen{"L down", "frame", "R up", "frame"}));
}

} // namespace
