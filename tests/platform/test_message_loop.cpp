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

// A step of a case: a message posted by the platform, or frames the loop runs.
struct Step {
    UINT message; // 0: run `frames` frames
    WPARAM wParam;
    int frames;
};
Step post(UINT message, WPARAM wParam = 0) {
    return Step{message, wParam, 0};
}
Step frames(int n) {
    return Step{0, 0, n};
}

TEST_F(MessageLoopTest, AClickBetweenTwoFramesIsHeldForOneFrame) {
    struct Case {
        const char* rule;
        std::vector<Step> steps;
        Seen seen;
    };
    const Case cases[] = {
        {"a tap's release waits for the frame after its press; what follows keeps its order",
         {frames(1), post(WM_LBUTTONDOWN), post(WM_LBUTTONUP), post(WM_MOUSEMOVE), frames(2)},
         {"frame", "L down", "frame", "L up", "move", "frame"}},
        {"every tap of a double tap gets its frame",
         {post(WM_LBUTTONDOWN), post(WM_LBUTTONUP), post(WM_LBUTTONDOWN), post(WM_LBUTTONUP),
          frames(3)},
         {"L down", "frame", "L up", "L down", "frame", "L up", "frame"}},
        // A release in a later gap than its press, a release after a press of the other button
        // already seen, and a press right after a release all go at once.
        {"other messages and slow clicks are not delayed",
         {post(WM_RBUTTONDOWN), frames(1), post(WM_RBUTTONUP), post(WM_KEYDOWN, VK_LEFT),
          post(WM_LBUTTONDOWN), post(WM_MOUSEMOVE), frames(1)},
         {"R down", "frame", "R up", "key 37", "L down", "move", "frame"}},
        // Both releases set the one button state to "none": the press must be seen first.
        {"a release of the other button waits too",
         {post(WM_LBUTTONDOWN), post(WM_RBUTTONUP), frames(2)},
         {"L down", "frame", "R up", "frame"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        for (const Step& step : c.steps) {
            if (step.message == 0) {
                runFrames(step.frames);
            } else {
                postPlatformMessage(step.message, step.wParam, 0);
            }
        }
        EXPECT_EQ(seen, c.seen) << c.rule;
    }
}

} // namespace
