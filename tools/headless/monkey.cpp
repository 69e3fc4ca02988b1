// The runner's `monkey SEED FRAMES`: deterministic random input across every screen — mouse
// moves and clicks, every key the screens use, CTRL and SHIFT combinations, focus and
// activation changes, lost surfaces — to shake out crashes, leaks and stuck states.
#include "runner.h"

#include "platform/ddraw/ddraw.h"
#include "platform/win/win.h"
#include "shell/screens.h"

#include <cstdio>

namespace {

std::uint32_t monkeyState = 1;
bool monkeyCtrl = false;
bool monkeyShift = false;
bool monkeyButton = false;
bool monkeyActive = true;
unsigned screensVisited = 0;

std::uint32_t draw(std::uint32_t n) {
    // xorshift32: the monkey's own generator, apart from the game's.
    monkeyState ^= monkeyState << 13;
    monkeyState ^= monkeyState >> 17;
    monkeyState ^= monkeyState << 5;
    return monkeyState % n;
}

const int MONKEY_KEYS[] = {
    'P',    'L',         'S',          'A',     'Z',       'E',      'Q',   '0',
    '5',    '9',         VK_F1,        VK_F2,   VK_F3,     VK_F4,    VK_F5, VK_F6,
    VK_F12, VK_OEM_PLUS, VK_OEM_MINUS, VK_BACK, VK_RETURN, VK_SPACE,
};

void key(int vk) {
    postPlatformMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    postPlatformMessage(WM_KEYUP, static_cast<WPARAM>(vk), 0);
}

void toggleModifier(bool& held, int vk) {
    held = !held;
    postPlatformMessage(held ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), 0);
}

} // namespace

void startMonkey(std::uint32_t seed) {
    monkeyState = seed != 0 ? seed : 0x9E3779B9u;
    monkeyCtrl = monkeyShift = monkeyButton = false;
    monkeyActive = true;
    screensVisited = 0;
}

void reportMonkey() {
    static const char* const names[] = {"menu", "game", "editor", "scores", "intro"};
    std::fprintf(stderr, "monkey: screens visited:");
    for (int id = 0; id < SCREEN_COUNT; ++id) {
        if (screensVisited & (1u << id)) {
            std::fprintf(stderr, " %s", names[id]);
        }
    }
    std::fprintf(stderr, "\n");
}

void monkeyStep(bool waiting) {
    if (currentScreen >= 0 && currentScreen < SCREEN_COUNT) {
        screensVisited |= 1u << currentScreen;
    }
    if (waiting || !monkeyActive) {
        // An inactive program waits for messages: bring it back.
        monkeyActive = true;
        postPlatformMessage(WM_ACTIVATEAPP, 1, 0);
        postPlatformMessage(WM_SETFOCUS, 0, 0);
        return;
    }
    const std::uint32_t roll = draw(1000);
    if (roll < 300) {
        movePlatformCursor(static_cast<int>(draw(640)), static_cast<int>(draw(480)));
        postPlatformMessage(WM_MOUSEMOVE, 0, 0);
    } else if (roll < 360) {
        monkeyButton = !monkeyButton;
        const bool right = draw(4) == 0;
        postPlatformMessage(monkeyButton ? (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN)
                                         : (right ? WM_RBUTTONUP : WM_LBUTTONUP),
                            0, 0);
    } else if (roll < 420) {
        key(MONKEY_KEYS[draw(sizeof(MONKEY_KEYS) / sizeof(MONKEY_KEYS[0]))]);
    } else if (roll < 430) {
        toggleModifier(monkeyCtrl, VK_CONTROL);
    } else if (roll < 440) {
        toggleModifier(monkeyShift, VK_SHIFT);
    } else if (roll < 443) {
        // ESC on the main menu would end the program: the monkey stays in it.
        if (currentScreen != SCREEN_MAIN_MENU) {
            key(VK_ESCAPE);
        }
    } else if (roll < 445) {
        postPlatformMessage(WM_KILLFOCUS, 0, 0);
        postPlatformMessage(WM_SETFOCUS, 0, 0);
    } else if (roll < 446) {
        monkeyActive = false;
        postPlatformMessage(WM_KILLFOCUS, 0, 0);
        postPlatformMessage(WM_ACTIVATEAPP, 0, 0);
    } else if (roll < 447) {
        loseAllSurfaces();
    }
}
