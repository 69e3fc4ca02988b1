// The input state the screens and the rules read: the mouse, the two shift keys and whether the
// program is active. The window procedure (shell/winmain.cpp) writes it as messages arrive.
#pragma once

struct InputState {
    int appActive;
    int mouseX;
    int mouseY;
    int mouseButton; // 0 none, 1 left held, 2 right held
    int ctrlHeld;
    int shiftHeld;
};

extern InputState input;
