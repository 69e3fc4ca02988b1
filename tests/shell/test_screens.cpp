// The screen machine's order of leave and enter, and the window procedure's key handling.
#include "audio/sound.h"
#include "platform/win/win.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "support/sound_calls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every handler call of all five Recorder screens, in order, so a test can compare the whole
// sequence at once.
std::vector<std::string> calls;
// The ctrlHeld value a screen saw inside its onKey; it stays -1 until a key reaches a Recorder,
// and SetUp does not reset it.
int ctrlSeenByKey = -1;

// Each Id gives its own set of static functions, so the log names the screen that ran;
// Recorder<4>::leave(1), for example, records "leave4:1".
template <int Id> struct Recorder {
    static void enter() { calls.push_back("enter" + std::to_string(Id)); }
    static void paint() { calls.push_back("paint" + std::to_string(Id)); }
    static void frame() { calls.push_back("frame" + std::to_string(Id)); }
    static void onKey(int key) {
        calls.push_back("key" + std::to_string(Id) + ":" + std::to_string(key));
        // Recorded at the moment the key handler runs, which shows whether windowProc updated the
        // flag before or after passing the key on.
        ctrlSeenByKey = input.ctrlHeld;
    }
    static void leave(int full) {
        calls.push_back("leave" + std::to_string(Id) + ":" + std::to_string(full));
    }
    // Aggregate initialisation follows member order, so this relies on ScreenHandlers listing
    // enter, paint, frame, onKey and leave in that order.
    static ScreenHandlers handlers() { return {enter, paint, frame, onKey, leave}; }
};

class ScreenMachineTest : public ::testing::Test {
  protected:
    // Swaps recorders into all five table slots and resets the machine's globals; with
    // currentScreen on SCREEN_INTRO, a frame logs "frame4", so the intro sits in slot 4.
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
    // The real handlers go back into the shared table so later tests do not run against recorders.
    void TearDown() override {
        for (int i = 0; i < 5; ++i) {
            screenTable[i] = saved[i];
        }
    }
    ScreenHandlers saved[5];
};

// A change asked for during a frame is carried out at that frame's end: the old screen's
// leave(1), then the new screen's enter.
TEST_F(ScreenMachineTest, AChangeTakesEffectAtTheEndOfTheNextFrame) {
    // -1 indexes no screenTable slot, so it cannot be mistaken for a ScreenId.
    constexpr int ESC = -1; // the key, not a request
    struct Case {
        const char* rule;
        std::vector<int> requests;
        std::vector<std::string> calls;
        int screen;
    };
    const Case cases[] = {
        {"ESC on the intro goes to the main menu", {ESC}, {"frame4", "leave4:1", "enter0"}, 0},
        {"only the last request of a frame is entered",
         {SCREEN_GAME, SCREEN_HIGH_SCORES},
         {"frame4", "leave4:1", "enter3"},
         SCREEN_HIGH_SCORES},
        {"a change to the screen itself reloads it",
         {SCREEN_INTRO},
         {"frame4", "leave4:1", "enter4"},
         SCREEN_INTRO},
    };
    // SetUp runs once for the whole loop, so each case clears the screen, the pending flag and the
    // log itself.
    for (const Case& c : cases) {
        currentScreen = SCREEN_INTRO;
        screenChangePending = 0;
        calls.clear();
        for (int request : c.requests) {
            // ESC goes through the window procedure with a null window; on the intro it only
            // requests the main menu.
            if (request == ESC) {
                windowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
            } else {
                requestScreenChange(static_cast<ScreenId>(request));
            }
        }
        EXPECT_TRUE(calls.empty()) << c.rule << ": nothing happens before the frame";
        // The current screen's frame runs first, then the pending change: with two requests, the
        // second (high scores, slot 3) overwrote the first, giving frame4, leave4:1, enter3.
        runFrame();
        EXPECT_EQ(calls, c.calls) << c.rule;
        EXPECT_EQ(currentScreen, c.screen) << c.rule;
    }
}

// 7 lies past the five table entries, so runFrame and keyCurrentScreen must check the range before
// calling through the table.
TEST_F(ScreenMachineTest, OutOfRangeScreenCallsNothing) {
    currentScreen = 7;
    runFrame();
    keyCurrentScreen('A');
    EXPECT_TRUE(calls.empty());
}

// A registered window is needed so the posted WM_CLOSE has a target whose handle can be compared.
TEST_F(ScreenMachineTest, EscapeOnTheMenuLeavesItAndClosesTheWindow) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = windowProc;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Pelloid", "Pelloid", WS_POPUP, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    currentScreen = SCREEN_MAIN_MENU;
    // On the main menu ESC calls leave(1) directly instead of requesting a change, then posts
    // WM_CLOSE to the window it was given.
    windowProc(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave0:1"}))
        << "ESC on the main menu leaves it at once, with a fade";
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        << "ESC on the main menu closes the window";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE)) << "ESC on the main menu posts WM_CLOSE";
    EXPECT_EQ(msg.hwnd, window) << "WM_CLOSE goes to the game's window";
    EXPECT_EQ(currentScreen, SCREEN_MAIN_MENU);
    EXPECT_EQ(screenChangePending, 0) << "quitting is no screen change";
    DestroyWindow(window);
}

// The CTRL press itself reaches the screen while ctrlHeld is still 0; only the next key, F1, sees
// 1.
TEST_F(ScreenMachineTest, ControlReachesTheScreenBeforeItsFlagIsSet) {
    windowProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_EQ(ctrlSeenByKey, 0);
    EXPECT_EQ(input.ctrlHeld, 1);
    windowProc(nullptr, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(ctrlSeenByKey, 1);
    windowProc(nullptr, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(input.ctrlHeld, 0);
}

// The window procedure keeps the input state: the cursor's place at every move, SHIFT and CTRL
// held from their press to their release.
TEST_F(ScreenMachineTest, MovesAndModifiersReachTheInputState) {
    // The message's lParam is 0, so the coordinates can only come from the cursor position.
    SetCursorPos(123, 45);
    windowProc(nullptr, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(input.mouseX, 123) << "a mouse move takes the cursor's x";
    EXPECT_EQ(input.mouseY, 45) << "a mouse move takes the cursor's y";
    windowProc(nullptr, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(input.shiftHeld, 1) << "SHIFT is held from its press";
    EXPECT_EQ(input.ctrlHeld, 0) << "SHIFT is not CTRL";
    // Releasing CTRL when it was never pressed leaves it cleared and does not touch SHIFT.
    windowProc(nullptr, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(input.shiftHeld, 1) << "releasing CTRL leaves SHIFT held";
    windowProc(nullptr, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_EQ(input.shiftHeld, 0) << "SHIFT is released with its key";
    // Other keys pressed and released meanwhile leave both held.
    windowProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    windowProc(nullptr, WM_KEYDOWN, VK_SHIFT, 0);
    windowProc(nullptr, WM_KEYDOWN, 'A', 0);
    windowProc(nullptr, WM_KEYUP, 'A', 0);
    EXPECT_EQ(input.ctrlHeld, 1) << "releasing another key leaves CTRL held";
    EXPECT_EQ(input.shiftHeld, 1) << "releasing another key leaves SHIFT held";
    windowProc(nullptr, WM_KEYUP, VK_CONTROL, 0);
    windowProc(nullptr, WM_KEYUP, VK_SHIFT, 0);
}

TEST_F(ScreenMachineTest, DeactivationClearsHeldModifiers) {
    windowProc(nullptr, WM_KEYDOWN, VK_CONTROL, 0);
    windowProc(nullptr, WM_KEYDOWN, VK_SHIFT, 0);
    // wParam 0 means the program lost activation; both modifiers are dropped so a key released
    // while another program has the focus is not left held.
    windowProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(input.appActive, 0);
    EXPECT_EQ(input.ctrlHeld, 0);
    EXPECT_EQ(input.shiftHeld, 0);
}

// mouseButton holds one value, 1 for left and 2 for right; the last press wins, and a release of
// either button clears it to 0.
TEST_F(ScreenMachineTest, EitherButtonReleaseClearsTheButtonState) {
    windowProc(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(input.mouseButton, 1);
    windowProc(nullptr, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(input.mouseButton, 2);
    windowProc(nullptr, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(input.mouseButton, 0);
}

// A suspend announced before the focus goes keeps the sound device and every slot's buffer
// through the focus loss (a looping sound plays on); any resume message, or no announcement,
// lets the focus loss give the device up.
TEST_F(ScreenMachineTest, SuspendRequestKeepsSoundThroughFocusLoss) {
    // One message and its wParam code, sent to windowProc before the focus loss.
    struct Power {
        UINT message;
        WPARAM code;
    };
    struct Case {
        const char* what;
        std::vector<Power> before;
        bool kept;
    };
    const Case cases[] = {
        {"no announcement", {}, false},
        {"PBT_APMQUERYSUSPEND", {{WM_POWERBROADCAST, PBT_APMQUERYSUSPEND}}, true},
        {"PBT_APMSUSPEND", {{WM_POWERBROADCAST, PBT_APMSUSPEND}}, true},
        {"PWR_SUSPENDREQUEST", {{WM_POWER, PWR_SUSPENDREQUEST}}, true},
        {"query then PBT_APMQUERYSUSPENDFAILED",
         {{WM_POWERBROADCAST, PBT_APMQUERYSUSPEND}, {WM_POWERBROADCAST, PBT_APMQUERYSUSPENDFAILED}},
         false},
        {"suspend then PBT_APMRESUMECRITICAL",
         {{WM_POWERBROADCAST, PBT_APMSUSPEND}, {WM_POWERBROADCAST, PBT_APMRESUMECRITICAL}},
         false},
        {"suspend then PBT_APMRESUMESUSPEND",
         {{WM_POWERBROADCAST, PBT_APMSUSPEND}, {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND}},
         false},
        {"request then PWR_SUSPENDRESUME",
         {{WM_POWER, PWR_SUSPENDREQUEST}, {WM_POWER, PWR_SUSPENDRESUME}},
         false},
        {"request then PWR_CRITICALRESUME",
         {{WM_POWER, PWR_SUSPENDREQUEST}, {WM_POWER, PWR_CRITICALRESUME}},
         false},
    };
    // Each case starts with powerSuspended cleared and a fresh sound set-up playing SOUND_WHINE
    // looped, then replays its power messages.
    for (const Case& c : cases) {
        powerSuspended = 0;
        test_support::startSoundWithSlots({SOUND_WHINE});
        playSoundLooped(SOUND_WHINE, 0, 0, 0);
        for (const Power& p : c.before) {
            windowProc(nullptr, p.message, p.code, 0);
        }
        // In every case here the focus loss asks for a surface check; it gives the sound device up
        // unless a suspend announcement is still standing.
        windowProc(nullptr, WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(surfacesNeedCheck, 1) << c.what;
        EXPECT_EQ(soundDevice != nullptr, c.kept) << c.what << ": the sound device";
        ASSERT_NE(soundSlots[SOUND_WHINE], nullptr) << c.what << ": the slot keeps its file";
        // After the device is given up the buffer may be null, so it is tested before its playing
        // flag is read.
        IDirectSoundBuffer* buffer = soundSlots[SOUND_WHINE]->buffer;
        EXPECT_EQ(buffer != nullptr && buffer->playing, c.kept)
            << c.what << ": the looping sound plays on through the focus loss";
        // WM_SETFOCUS clears powerSuspended in every case, so one announcement covers only one
        // focus loss.
        windowProc(nullptr, WM_SETFOCUS, 0, 0);
        EXPECT_EQ(powerSuspended, 0) << c.what << ": the focus returning ends the suspend";
        test_support::stopTestSound();
    }
    // The fixture does not reset this flag, and the focus losses above left it at 1.
    surfacesNeedCheck = 0;
}

// 400 gives 0 and 401 gives 1, so pacing starts only above 400.
TEST(RefreshTest, FourHundredMillisecondsIsFastDisplay) {
    EXPECT_EQ(vblankPacingFor(400), 0);
    EXPECT_EQ(vblankPacingFor(401), 1);
}

} // namespace
