// The program's entry point, its one window and the window procedure (which writes the input
// state of services/input.h).
#pragma once

#include "platform/win/win.h"
#include "services/input.h"

extern HWND mainWindowHandle;
extern int powerSuspended;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCmd);
HANDLE createInstanceLock();
void releaseInstanceLock();
bool createMainWindow(HINSTANCE instance, int showCmd);
void checkOsPlatform();
LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
