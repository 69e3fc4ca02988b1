// The program's entry point, its one window and the window procedure, and the input state
// every screen reads.
#pragma once

#include "platform/win/win.h"

struct InputState {
    int appActive;
    int mouseX;
    int mouseY;
    int mouseButton; // 0 none, 1 left held, 2 right held
    int ctrlHeld;
    int shiftHeld;
};

extern InputState input;
extern HWND mainWindowHandle;
extern int powerSuspended;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCmd);
HANDLE createInstanceLock();
void releaseInstanceLock();
bool createMainWindow(HINSTANCE instance, int showCmd);
void checkOsPlatform();
LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
