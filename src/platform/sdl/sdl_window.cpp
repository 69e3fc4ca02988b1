// The real window: SDL events become the window procedure's messages, message boxes are SDL's,
// the mouse runs in relative mode behind a virtual cursor, and the clock is the system's
// monotonic clock.
#include "platform/backend.h"
#include "platform/controls/controls.h"
#include "platform/controls/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_pad.h"
#include "platform/sdl/sdl_pointer.h"
#include "platform/win/win.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

SDL_Window* sdlWindow = nullptr;
bool sdlWithoutWindowManager = false;
bool sdlFullScreen = true;
int sdlWindowedWidth = 640;
int sdlWindowedHeight = 480;

namespace {

bool windowFocused = false;
bool windowShown = false;  // as the window system has it
bool windowWanted = false; // as the program last asked
bool waitedSinceLoopCheck = true;
std::uint64_t loopCheckUs = 0; // when the message loop last looked, or last idled
bool relativeMouse = false;
float motionRemainderX = 0;
float motionRemainderY = 0;

void setFocus(bool focused) {
    if (focused == windowFocused) {
        return;
    }
    windowFocused = focused;
    if (focused) {
        postPlatformMessage(WM_ACTIVATEAPP, 1, 0);
        postPlatformMessage(WM_SETFOCUS, 0, 0);
    } else {
        controlsForgetPad();
        postPlatformMessage(WM_KILLFOCUS, 0, 0);
        postPlatformMessage(WM_ACTIVATEAPP, 0, 0);
    }
}

void onKey(const SDL_KeyboardEvent& e) {
    if (e.type == SDL_KEYDOWN && e.keysym.sym == SDLK_RETURN && (e.keysym.mod & KMOD_ALT)) {
        if (e.repeat == 0) {
            sdlToggleFullScreen();
        }
        return;
    }
    // Alt and what is pressed with it are the window system's keys, never the game's. Every
    // release still arrives, so that a CTRL or SHIFT let go while Alt is held is not left held.
    if (e.type == SDL_KEYDOWN && sdlSystemKey(e.keysym.sym, e.keysym.mod)) {
        return;
    }
    const int vk = sdlVirtualKey(e.keysym.sym, e.keysym.scancode);
    if (vk != 0) {
        controlsKey(vk, e.type == SDL_KEYDOWN, e.repeat != 0);
    }
}

// An absolute pointer (or a touch) puts the virtual cursor where it points on the picture.
void pointAt(double x, double y) {
    const SDL_Point point = sdlScreenPoint(x, y, sdlPictureRect());
    motionRemainderX = 0;
    motionRemainderY = 0;
    movePlatformCursor(point.x, point.y);
    postPlatformMessage(WM_MOUSEMOVE, 0, 0);
}

void onFinger(const SDL_TouchFingerEvent& e) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    pointAt(static_cast<double>(e.x) * w, static_cast<double>(e.y) * h);
}

// The virtual cursor moves by the hand's motion scaled to the shown picture.
void onMotion(const SDL_MouseMotionEvent& e) {
    // In relative mode the pointer SDL makes of a touch moves by meaningless amounts: the touch
    // itself places the cursor.
    if (e.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    const SDL_Rect picture = sdlPictureRect();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (relativeMouse) {
        const float scale = picture.w > 0 ? 640.0f / static_cast<float>(picture.w) : 1.0f;
        motionRemainderX += static_cast<float>(e.xrel) * scale;
        motionRemainderY += static_cast<float>(e.yrel) * scale;
        const int stepX = static_cast<int>(motionRemainderX);
        const int stepY = static_cast<int>(motionRemainderY);
        motionRemainderX -= static_cast<float>(stepX);
        motionRemainderY -= static_cast<float>(stepY);
        movePlatformCursor(cursor.x + stepX, cursor.y + stepY);
    } else {
        const SDL_Point point = sdlScreenPoint(e.x, e.y, picture);
        movePlatformCursor(point.x, point.y);
    }
    postPlatformMessage(WM_MOUSEMOVE, 0, 0);
}

void onButton(const SDL_MouseButtonEvent& e) {
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (e.button == SDL_BUTTON_LEFT) {
        postPlatformMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, 0);
    } else if (e.button == SDL_BUTTON_RIGHT) {
        postPlatformMessage(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, 0);
    }
}

void onWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        setFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        setFocus(false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        postPlatformMessage(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        sdlDisplayInvalidate();
        break;
    default:
        break;
    }
}

void handle(const SDL_Event& e) {
    double x = 0;
    double y = 0;
    if (sdlAbsolutePointer(e, &x, &y)) {
        pointAt(x, y);
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        postPlatformMessage(WM_CLOSE, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKey(e.key);
        break;
    case SDL_MOUSEMOTION:
        onMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        onButton(e.button);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
        onFinger(e.tfinger);
        break;
    case SDL_WINDOWEVENT:
        onWindowEvent(e.window);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        postPlatformMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        postPlatformMessage(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
        break;
    default:
        sdlPadEvent(e);
        break;
    }
}

} // namespace

std::uint32_t backendTimeMs() {
    return static_cast<std::uint32_t>(sdlMonotonicUs() / 1000u);
}

// Sleeps until the deadline on the monotonic clock. The kernel's timer wakes within tens of
// microseconds of it, so nothing spins: a paced frame costs no processor time while it waits.
void backendSleepUntil(std::uint32_t deadline) {
    sdlNoteWait();
    const std::uint64_t nowMs = sdlMonotonicUs() / 1000u;
    const std::int32_t left =
        static_cast<std::int32_t>(deadline - static_cast<std::uint32_t>(nowMs));
    if (left <= 0) {
        return;
    }
    sdlSleepUntilUs((nowMs + static_cast<std::uint64_t>(left)) * 1000u);
}

std::string backendLockPath(const char* name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return std::string(runtime) + "/" + name + ".lock";
    }
    return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

bool backendCreateWindow(const char* title) {
    // The game reads keys, never composed text, so X11's table of compose sequences (thousands
    // of lines parsed while SDL opens the display: most of the processor time of its start) is
    // not needed. A table the player chose is still read; Wayland's keyboard library would
    // complain about the empty one, so it is left alone there.
    const char* x11 = std::getenv("DISPLAY");
    const char* drivers = std::getenv("SDL_VIDEODRIVER");
    if (x11 != nullptr && *x11 != '\0' &&
        (drivers == nullptr || std::strstr(drivers, "wayland") == nullptr)) {
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pelloid: no display: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL quietly picks an invisible driver; the player would see nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strcmp(asked, driver) != 0)) {
        std::fprintf(stderr, "pelloid: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return false;
    }
    SDL_DisplayMode desktop{};
    int width = 640;
    int height = 480;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= 1280 && desktop.h >= 960 + 64) {
        width = 1280;
        height = 960;
    }
    sdlWindowedWidth = width;
    sdlWindowedHeight = height;
    sdlWithoutWindowManager =
        driver != nullptr && std::strcmp(driver, "x11") == 0 && !sdlX11WindowManagerRunning();
    // The player's `fullscreen = no` starts in the window Alt+Enter would give.
    sdlFullScreen = settingsInForce().fullscreen;
    SDL_Rect screen{0, 0, width, height};
    sdlWithoutWindowManager = sdlWithoutWindowManager && SDL_GetDisplayBounds(0, &screen) == 0;
    if (sdlWithoutWindowManager && sdlFullScreen) {
        // Full screen is a window over the whole display.
        sdlWindow = SDL_CreateWindow(title, screen.x, screen.y, screen.w, screen.h,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    } else {
        sdlWindow =
            SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                 (sdlFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    }
    if (sdlWindow == nullptr) {
        std::fprintf(stderr, "pelloid: cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(sdlWindow, 320, 240);
    SDL_ShowCursor(SDL_DISABLE);
    sdlWatchPointers();
    sdlStartPads();
    return true;
}

// The program shows its window, hides it while the sound starts and shows it again, all
// before its first frame. Each change of a full-screen window waits for the window manager
// (a tenth of a second where none answers), so the window takes the state last asked for
// only when the program next looks at its events, shows a picture or asks a question.
void sdlApplyWindowState() {
    if (sdlWindow == nullptr || windowShown == windowWanted) {
        return;
    }
    windowShown = windowWanted;
    if (windowShown) {
        SDL_ShowWindow(sdlWindow);
        SDL_RaiseWindow(sdlWindow);
        relativeMouse = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    } else {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        relativeMouse = false;
        SDL_HideWindow(sdlWindow);
    }
}

void backendShowWindow(bool shown) {
    if (sdlWindow == nullptr) {
        return;
    }
    windowWanted = shown;
    windowFocused = shown;
}

void backendDestroyWindow() {
    if (sdlWindow == nullptr) {
        return;
    }
    sdlDisplayDestroy();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_DestroyWindow(sdlWindow);
    sdlWindow = nullptr;
    windowShown = false;
    windowWanted = false;
}

void sdlNoteWait() {
    waitedSinceLoopCheck = true;
    sdlDisplayFlush();
}

// A loop that went round without waiting spins, unless the round itself took a whole refresh
// period: a compatible-mode frame that overran its 17 ms has no time left to sleep and must go
// on at once, not wait for the next refresh as well.
bool backendLoopSpinning() {
    const std::uint64_t now = sdlMonotonicUs();
    const std::uint64_t period = sdlRefreshPeriodUs();
    const bool spinning = !waitedSinceLoopCheck && now - loopCheckUs < period;
    waitedSinceLoopCheck = false;
    loopCheckUs = now;
    return spinning;
}

void backendIdleUntilRefresh() {
    sdlApplyWindowState();
    sdlDisplayFlush();
    const std::uint64_t next = sdlNextRefreshUs();
    const std::uint64_t now = sdlMonotonicUs();
    const int ms = next > now ? static_cast<int>((next - now + 999) / 1000) : 0;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        handle(e);
    }
    while (SDL_PollEvent(&e)) {
        handle(e);
    }
    loopCheckUs = sdlMonotonicUs();
}

void backendPumpEvents(bool wait) {
    sdlApplyWindowState();
    if (wait) {
        sdlDisplayFlush();
    }
    SDL_Event e;
    if (wait && SDL_WaitEvent(&e)) {
        handle(e);
    }
    while (SDL_PollEvent(&e)) {
        handle(e);
    }
}

int backendMessageBox(const char* text, const char* caption, unsigned int type) {
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    switch (type & 0xF) {
    case MB_YESNO:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDABORT, "Abort"};
        buttons[count++] = {0, IDRETRY, "Retry"};
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDIGNORE, "Ignore"};
        break;
    default:
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            IDOK, "OK"};
        break;
    }
    const Uint32 icon = (type & MB_ICONQUESTION) || (type & MB_ICONINFORMATION)
                            ? SDL_MESSAGEBOX_INFORMATION
                            : SDL_MESSAGEBOX_WARNING;
    const SDL_MessageBoxData box{icon, nullptr, caption, text, count, buttons, nullptr};
    sdlApplyWindowState();
    sdlDisplayFlush();
    // A box can come before the window (a second copy): it needs the video subsystem too.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    // The mouse must be free to answer.
    const SDL_bool wasRelative = SDL_GetRelativeMouseMode();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    int answer = -1;
    const int shown = SDL_ShowMessageBox(&box, &answer);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetRelativeMouseMode(wasRelative);
    if (shown != 0 || answer < 0) {
        // No way to ask: say it on stderr and take the answer that goes on.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return buttons[count - 1].buttonid == IDIGNORE ? IDIGNORE : buttons[0].buttonid;
    }
    return answer;
}

void backendCursorMoved(int, int) {
    motionRemainderX = 0;
    motionRemainderY = 0;
}

namespace {

volatile std::sig_atomic_t holdReleased = 0;

void releaseHold(int) {
    holdReleased = 1;
}

} // namespace

// The held picture stays in the window (shown again when the window is exposed) until SIGUSR1
// lets the replay go on; closing the window or ESC ends the hold and, through the replay, the
// game. The line on stdout tells a watcher the picture is on the screen, and by which path.
void backendHoldPicture(std::uint64_t frame) {
    struct sigaction action {};
    action.sa_handler = releaseHold;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    std::printf("pelloid: holding frame %llu (%s)\n", static_cast<unsigned long long>(frame),
                backendDisplayInfo().hardware ? "gpu" : "cpu");
    std::fflush(stdout);
    bool ended = false;
    while (holdReleased == 0 && !ended) {
        sdlDisplayFlush();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 20) == 0) {
            continue;
        }
        handle(e);
        ended = e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE);
    }
    holdReleased = 0;
}
