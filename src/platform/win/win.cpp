// The window, its message queue and the small system services, on top of a backend.
#include "platform/win/win.h"

#include "data/data_layout.h"
#include "platform/backend.h"
#include "platform/controls/controls.h"
#include "platform/ddraw/ddraw.h"
#include "platform/demo/demo_hooks.h"
#include "platform/dsound/output.h"

#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

struct WindowObject {
    WNDPROC proc = nullptr;
    bool shown = false;
};

namespace {

WNDPROC registeredProc = nullptr;
WindowObject* theWindow = nullptr;
std::deque<MSG> messageQueue;
bool quitPosted = false;
int quitCode = 0;
POINT cursor{320, 240};
HWND captureWindow = nullptr;

// A button press went to the window procedure since the program last found no message
// waiting (and so ran a frame, or waited).
bool pressSinceFrame = false;

// The program found no message waiting since the controls last moved the pointer: a frame ran
// (or the program waited), so the keys and the pad held now make the next frame's move.
bool frameSinceControls = true;

void placeCursor(int x, int y) {
    cursor.x = x < 0 ? 0 : (x >= SCREEN_WIDTH ? SCREEN_WIDTH - 1 : x);
    cursor.y = y < 0 ? 0 : (y >= SCREEN_HEIGHT ? SCREEN_HEIGHT - 1 : y);
}

// One look for messages when the queue is empty: the backend's pending events become messages;
// with `wait`, until one arrives. With `idle`, a loop that paces nothing is first held until
// the display's next refresh or the next event, with the front surface shown: frames that never
// wait (the paused game only turns its colours and returns) would otherwise take a whole core.
// A demo notes what arrived during each look, or hands over what arrived in the recording.
void lookForMessages(bool wait, bool idle) {
    if (!messageQueue.empty() || quitPosted) {
        return;
    }
    const POINT before = cursor;
    if (const std::uint64_t frame = demoFrameToHold()) {
        presentFrontSurface();
        backendHoldPicture(frame);
    }
    backendPumpEvents(false);
    if (idle && messageQueue.empty() && !quitPosted && backendLoopSpinning()) {
        presentFrontSurface();
        backendIdleUntilRefresh();
    }
    if (frameSinceControls) {
        frameSinceControls = false;
        stepControls();
    }
    while (wait && messageQueue.empty() && !quitPosted && !demoReplaying()) {
        backendPumpEvents(true);
    }
    demoEndLook(before);
}

// Focus and activation follow the window's visibility, as the window manager would report them.
void sendActivation(bool active) {
    if (active) {
        SendMessageA(theWindow, WM_ACTIVATEAPP, 1, 0);
        SendMessageA(theWindow, WM_SETFOCUS, 0, 0);
    } else {
        SendMessageA(theWindow, WM_KILLFOCUS, 0, 0);
        SendMessageA(theWindow, WM_ACTIVATEAPP, 0, 0);
    }
}

bool isPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

bool isRelease(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP;
}

// The screens read the button state once a frame. A press and its release that arrive
// between two frames (a touchpad tap, a quick click) would leave nothing to read, so the
// release waits, with everything behind it, until a frame has seen the press.
bool releaseHeldBack() {
    return pressSinceFrame && !quitPosted && !messageQueue.empty() &&
           isRelease(messageQueue.front().message);
}

MSG takeMessage() {
    const MSG msg = messageQueue.front();
    messageQueue.pop_front();
    if (isPress(msg.message)) {
        pressSinceFrame = true;
    }
    return msg;
}

} // namespace

BOOL RegisterClassA(const WNDCLASSA* windowClass) {
    registeredProc = windowClass->lpfnWndProc;
    return 1;
}

HWND CreateWindowExA(DWORD, const char*, const char* windowName, DWORD, int, int, int, int, HWND,
                     void*, HINSTANCE, void*) {
    if (theWindow != nullptr || registeredProc == nullptr) {
        return nullptr;
    }
    if (!backendCreateWindow(windowName)) {
        return nullptr;
    }
    theWindow = new WindowObject;
    theWindow->proc = registeredProc;
    SendMessageA(theWindow, WM_CREATE, 0, 0);
    return theWindow;
}

BOOL ShowWindow(HWND window, int command) {
    if (window == nullptr || window != theWindow) {
        return 0;
    }
    const bool wasShown = window->shown;
    const bool show = command != SW_HIDE;
    if (show == wasShown) {
        return wasShown;
    }
    window->shown = show;
    backendShowWindow(show);
    sendActivation(show);
    return wasShown;
}

BOOL UpdateWindow(HWND window) {
    return window == theWindow && window != nullptr;
}

HWND SetFocus(HWND window) {
    return window;
}

BOOL IsWindow(HWND window) {
    return window != nullptr && window == theWindow;
}

BOOL DestroyWindow(HWND window) {
    if (window == nullptr || window != theWindow) {
        return 0;
    }
    // The game ends here: a demo takes the final state before the teardown releases it.
    demoFinish();
    SendMessageA(window, WM_DESTROY, 0, 0);
    backendDestroyWindow();
    delete theWindow;
    theWindow = nullptr;
    captureWindow = nullptr;
    return 1;
}

HWND mainWindow() {
    return theWindow;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
    lookForMessages(false, true);
    if (quitPosted && messageQueue.empty()) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0};
        return 1;
    }
    // No message now: the loop runs a frame (or waits), and a held release goes next time.
    // Between frames is also where a silent audio output is let rest.
    if (messageQueue.empty() || releaseHeldBack()) {
        pressSinceFrame = false;
        frameSinceControls = true;
        restAudioOutputWhenSilent();
        return 0;
    }
    *msg = (removeFlags & PM_REMOVE) ? takeMessage() : messageQueue.front();
    return 1;
}

BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
    lookForMessages(true, false);
    if (messageQueue.empty()) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0};
        return 0;
    }
    *msg = takeMessage();
    return 1;
}

BOOL TranslateMessage(const MSG*) {
    return 0;
}

LRESULT DispatchMessageA(const MSG* msg) {
    HWND window = msg->hwnd != nullptr ? msg->hwnd : theWindow;
    if (window == nullptr || window != theWindow) {
        return 0;
    }
    return window->proc(window, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage() {
    lookForMessages(true, false);
    return 1;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || window != theWindow) {
        return 0;
    }
    messageQueue.push_back(MSG{window, message, wParam, lParam});
    return 1;
}

void postPlatformMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (theWindow != nullptr && demoAdmitsMessage(message, wParam, lParam)) {
        messageQueue.push_back(MSG{theWindow, message, wParam, lParam});
    }
}

void queueRecordedMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (theWindow != nullptr) {
        messageQueue.push_back(MSG{theWindow, message, wParam, lParam});
    }
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || window != theWindow) {
        return 0;
    }
    return window->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    // A replay answers as the player did, without asking.
    if (demoReplaying()) {
        return demoResult(DemoResult::Answer, IDOK);
    }
    return demoResult(DemoResult::Answer, backendMessageBox(text, caption, type));
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // A Linux system offers a monotonic high-resolution clock, as the NT family did.
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return 1;
}

BOOL GetCursorPos(POINT* point) {
    *point = cursor;
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    placeCursor(x, y);
    backendCursorMoved(cursor.x, cursor.y);
    return 1;
}

// In a replay the recorded hand moves the cursor, not the watching player's.
void movePlatformCursor(int x, int y) {
    if (!demoReplaying()) {
        placeCursor(x, y);
    }
}

void placeRecordedCursor(int x, int y) {
    placeCursor(x, y);
}

void* SetCursor(void*) {
    return nullptr;
}

HWND SetCapture(HWND window) {
    HWND previous = captureWindow;
    captureWindow = window;
    return previous;
}

BOOL ReleaseCapture() {
    captureWindow = nullptr;
    return 1;
}

DWORD timeGetTime() {
    return demoClock(backendTimeMs());
}

// The counter ticks in milliseconds, so both of the game's clock paths read the same time.
BOOL QueryPerformanceFrequency(std::int64_t* frequency) {
    *frequency = 1000;
    return 1;
}

BOOL QueryPerformanceCounter(std::int64_t* counter) {
    *counter = demoClock(backendTimeMs());
    return 1;
}

void waitUntilTime(DWORD deadline) {
    presentFrontSurface();
    backendSleepUntil(demoDeadline(deadline));
}

// The lock is an flock on a file of the user's runtime directory: the kernel releases it when
// the holder ends, however it ends, so a crashed copy never blocks the next start.
HANDLE lockInstance(const char* name) {
    const std::string path = backendLockPath(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

void unlockInstance(HANDLE lock) {
    if (lock == nullptr) {
        return;
    }
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(lock) - 1);
    flock(fd, LOCK_UN);
    close(fd);
}
