/*
 * Runs the program's start, message loop and window procedure. WinMain takes a single-instance
 * lock and brings up the display, which creates the window and starts the sound. It then builds
 * the trig tables and loops: pending messages first, otherwise a frame while the application is
 * active, otherwise a wait. The window procedure records keys, mouse, focus and power state in
 * shared globals, and forwards keys to the current screen. WM_DESTROY tears everything down in
 * order and posts the quit message that ends the loop.
 */
#include "shell/winmain.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "services/clock.h"
#include "services/trig.h"
#include "shell/screens.h"
#include "video/display.h"
#include "video/palette.h"
#include "video/sprites.h"

InputState input;
HWND mainWindowHandle = nullptr;
// Set to 1 from a suspend request until a resume or a focus gain. While it is set, losing focus
// does not suspend the sound.
int powerSuspended = 0;

namespace {

// Held from WinMain's start until teardown, or until a failed display set-up releases it.
HANDLE instanceLock = nullptr;

void releaseDisplay() {
    // With no DirectDraw object, nothing was created, so there is nothing to release.
    if (display.directDraw == nullptr) {
        return;
    }
    // Sprite banks are freed first and the DirectDraw object last, after every surface and the
    // palette taken from it.
    freeAllSpriteBanks();
    if (display.backgroundSurface != nullptr) {
        display.backgroundSurface->Release();
        display.backgroundSurface = nullptr;
    }
    if (display.frontSurface != nullptr) {
        display.frontSurface->Release();
        display.frontSurface = nullptr;
        // The back buffer belongs to the front surface's flip chain, so here it is only forgotten,
        // not released on its own.
        display.backSurface = nullptr;
    }
    if (display.palette != nullptr) {
        display.palette->Release();
        display.palette = nullptr;
    }
    display.directDraw->Release();
    display.directDraw = nullptr;
}

void teardown(WPARAM code) {
    // The order is: screen layer, sound, song, display, lock. The quit message comes last, and its
    // code becomes WinMain's return value.
    releaseScreenLayer(0);
    shutdownSound();
    stopSong();
    releaseDisplay();
    releaseInstanceLock();
    PostQuitMessage(static_cast<int>(code));
}

void onKeyDown(HWND window, int key) {
    if (key == VK_ESCAPE) {
        // Escape from any other screen returns to the main menu at the end of the frame. On the
        // main menu it leaves the screen fully and closes the window, whose WM_DESTROY runs
        // teardown. Escape never reaches a screen's key handler.
        if (currentScreen != SCREEN_MAIN_MENU) {
            requestScreenChange(SCREEN_MAIN_MENU);
        } else {
            leaveCurrentScreen(1);
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
    } else {
        keyCurrentScreen(key);
    }
    // The screen's key handler sees the CTRL or SHIFT press itself before the flag changes.
    if (key == VK_CONTROL) {
        input.ctrlHeld = 1;
    }
    if (key == VK_SHIFT) {
        input.shiftHeld = 1;
    }
}

void onPower(WPARAM code) {
    if (code == PWR_SUSPENDREQUEST) {
        powerSuspended = 1;
    } else if (code == PWR_SUSPENDRESUME || code == PWR_CRITICALRESUME) {
        powerSuspended = 0;
    }
}

void onPowerBroadcast(WPARAM code) {
    if (code == PBT_APMQUERYSUSPEND || code == PBT_APMSUSPEND) {
        powerSuspended = 1;
    } else if (code == PBT_APMQUERYSUSPENDFAILED || code == PBT_APMRESUMECRITICAL ||
               code == PBT_APMRESUMESUSPEND) {
        powerSuspended = 0;
    }
}

} // namespace

HANDLE createInstanceLock() {
    // A null handle means another copy holds the lock.
    instanceLock = lockInstance("pelloid");
    return instanceLock;
}

void releaseInstanceLock() {
    if (instanceLock != nullptr) {
        unlockInstance(instanceLock);
        instanceLock = nullptr;
    }
}

// The sound start-up's question, answered here where both the sound and the display are known.
bool displayObjectExists() {
    return display.directDraw != nullptr;
}

bool createMainWindow(HINSTANCE instance, int showCmd) {
    static const char className[] = "Pelloid";
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.lpszMenuName = className;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    // A 640 by 480 popup at the screen's origin, so screen coordinates from GetCursorPos match the
    // window's pixels.
    mainWindowHandle = CreateWindowExA(0, "Pelloid", "Pelloid", WS_POPUP, 0, 0, 640, 480, nullptr,
                                       nullptr, instance, nullptr);
    if (mainWindowHandle == nullptr) {
        return false;
    }
    ShowWindow(mainWindowHandle, showCmd);
    UpdateWindow(mainWindowHandle);
    SetFocus(mainWindowHandle);
    // The sound start-up may ask questions; they appear on the plain desktop.
    ShowWindow(mainWindowHandle, SW_HIDE);
    startSound(mainWindowHandle);
    ShowWindow(mainWindowHandle, SW_SHOW);
    return true;
}

void checkOsPlatform() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExA(&info);
    // Windows 95-family systems use timeGetTime; all others use the performance counter.
    usePerformanceCounter = info.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, const char*, int showCmd) {
    // The keys and the pad ask which screen is in front to know what SPACE and A stand for.
    setControlsScreenProbe(controlsScreenNow);
    if (createInstanceLock() == nullptr) {
        MessageBoxA(nullptr, "Pelloid is already running.", "Pelloid", MB_OK);
        return 0;
    }
    const int displayReady = windowedBuild == 1 ? initWindowedDisplay(instance, showCmd)
                                                : initFullScreenDisplay(instance, showCmd);
    if (displayReady == 0) {
        // The window (if any) is gone with its teardown; a display that never came up leaves
        // the lock to be released here.
        releaseInstanceLock();
        return 0;
    }
    checkOsPlatform();
    buildTrigTables();
    input.ctrlHeld = 0;
    input.shiftHeld = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    input.mouseX = cursor.x;
    input.mouseY = cursor.y;
    input.mouseButton = 0;

    MSG msg{};
    for (;;) {
        // PM_NOREMOVE only looks at the message; GetMessageA then takes it, and returns 0 on
        // WM_QUIT, carrying teardown's exit code.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) {
                return static_cast<int>(msg.wParam);
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (input.appActive != 0) {
            runFrame();
        } else {
            WaitMessage();
        }
    }
}

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_ERASEBKGND:
        return 0;
    case WM_ACTIVATEAPP:
        // The modifier flags are cleared because key releases made while another application is
        // active never arrive here.
        input.appActive = static_cast<int>(wParam);
        input.ctrlHeld = 0;
        input.shiftHeld = 0;
        return 0;
    case WM_SETFOCUS:
        powerSuspended = 0;
        if (displayObjectExists()) {
            initSound(window);
        }
        resumeSong();
        return 0;
    case WM_KILLFOCUS:
        if (powerSuspended == 0) {
            suspendSound();
        }
        pauseSong();
        // In the windowed build, checkSurfaces restores the surfaces on the next frame.
        surfacesNeedCheck = 1;
        return 0;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        // Returning nonzero tells Windows the cursor has been set, here to none.
        return 1;
    case WM_POWER:
        onPower(wParam);
        return 0;
    case WM_POWERBROADCAST:
        onPowerBroadcast(wParam);
        return 0;
    case WM_KEYDOWN:
        onKeyDown(window, static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        if (wParam == VK_CONTROL) {
            input.ctrlHeld = 0;
        }
        if (wParam == VK_SHIFT) {
            input.shiftHeld = 0;
        }
        return 0;
    case WM_MOUSEMOVE: {
        POINT cursor{};
        GetCursorPos(&cursor);
        input.mouseX = cursor.x;
        input.mouseY = cursor.y;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
        // Capture keeps the button-up message coming even if the mouse leaves the window before
        // the release.
        SetCapture(window);
        input.mouseButton = 1;
        return 0;
    case WM_RBUTTONDOWN:
        SetCapture(window);
        input.mouseButton = 2;
        return 0;
    // See NOT-BUGS.md, "A click shorter than a frame".
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ReleaseCapture();
        input.mouseButton = 0;
        return 0;
    case WM_PALETTECHANGED:
        if (display.directDraw != nullptr && display.frontSurface != nullptr &&
            firstFramePending == 0 && display.palette != nullptr) {
            // Only once the first frame has run, so the palette reapplied is the one
            // firstFrameInit built.
            display.palette->SetEntries(0, 0, 256, currentPalette);
        }
        return 0;
    case WM_DESTROY:
        teardown(wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
