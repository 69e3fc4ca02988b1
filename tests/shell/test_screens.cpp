// The screen machine's order of leave and enter, and the window procedure's key handling.
#include "shell/screens.h"
#include "shell/winmain.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
int ctrlSeenByKey = -1;

template <int Id> struct Recorder {
    static void enter() { calls.push_back("enter" + std::to_string(Id)); }
    static void paint() { calls.push_back("paint" + std::to_string(Id)); }
    static void frame() { calls.push_back("frame" + std::to_string(Id)); }
    static void onKey(int key) {
        calls.push_back("key" + std::to_string(Id) + ":" + std::to_string(key));
        ctrlSeenByKey = input.ctrlHeld;
    }
    static void leave(int full) {
        calls.push_back("leave" + std::to_string(Id) + ":" + std::to_string(full));
    }
    static ScreenHandlers handlers() { return {enter, paint, frame, onKey, leave}; }
};

class ScreenMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            saved[i] = screenTable[i];
        }
        screenTable[0] = Recorder<0>::handlers();
        screenTable[1] = Recorder<1>::handlers();
        screenTable[2] = Recorder<2>::handlers();
        screenTable[3] = Recorder<3>::handlers();
        screenTable[4] = Recorder<4>::handlers();
        firstFramePending = 0;
        screenChangePending = 0;
        currentScreen = SCREEN_INTRO;
        input = InputState{1, 0, 0, 0, 0, 0};
        calls.clear();
    }
    void TearDown() override {
        for (int i = 0; i < 5; ++i) {
            screenTable[i] = saved[i];
        }
    }
    ScreenHandlers saved[5];
};

TEST_F(ScreenMachineTest, ChangeTakesEffectAtTheEndOfTheNextFrame) {
    windowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(calls.empty()); // ESC never reaches the screen
    runFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"frame4", "leave4:1", "enter0"}));
    EXPECT_EQ(currentScreen, SCREEN_MAIN_MENU);
}

TEST_F(ScreenMachineTest, OnlyTheLastRequestOfAFrameIsEntered) {
    requestScreenChange(SCREEN_GAME);
    requestScreenChange(SCREEN_HIGH_SCORES);
    runFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"frame4", "leave4:1", "enter3"}));
}

TEST_F(ScreenMachineTest, ChangeToItselfReloadsTheScreen) {
    requestScreenChange(SCREEN_INTRO);
    runFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"frame4", "leave4:1", "enter4"}));
}

TEST_F(ScreenMachineTest, OutOfRangeScreenCallsNothing) {
    currentScreen = 7;
    runFrame();
    keyCurrentScreen('A');
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScreenMachineTest, EscapeOnTheMenuLeavesItAtOnce) {
    currentScreen = SCREEN_MAIN_MENU;
    windowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave0:1"}));
}

TEST_F(ScreenMachineTest, ControlReachesTheScreenBeforeItsFlagIsSet) {
    windowProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_EQ(ctrlSeenByKey, 0);
    EXPECT_EQ(input.ctrlHeld, 1);
    windowProc(nullptr, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(ctrlSeenByKey, 1);
    windowProc(nullptr, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(input.ctrlHeld, 0);
}

TEST_F(ScreenMachineTest, DeactivationClearsHeldModifiers) {
    windowProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    windowProc(nullptr, WM_KEYDOWN, VK_SHIFT, 0);
    windowProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(input.appActive, 0);
    EXPECT_EQ(input.ctrlHeld, 0);
    EXPECT_EQ(input.shiftHeld, 0);
}

TEST_F(ScreenMachineTest, EitherButtonReleaseClearsTheButtonState) {
    windowProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(input.mouseButton, 1);
    windowProc(nullptr, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(input.mouseButton, 2);
    windowProc(nullptr, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(input.mouseButton, 0);
}

TEST_F(ScreenMachineTest, SuspendRequestKeepsSoundThroughFocusLoss) {
    windowProc(nullptr, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
    EXPECT_EQ(powerSuspended, 1);
    windowProc(nullptr, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(surfacesNeedCheck, 1);
    windowProc(nullptr, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    EXPECT_EQ(powerSuspended, 0);
    surfacesNeedCheck = 0;
}

TEST(RefreshTest, FourHundredMillisecondsIsFastDisplay) {
    EXPECT_EQ(vblankPacingFor(400), 0);
    EXPECT_EQ(vblankPacingFor(401), 1);
}

} // namespace
