// Keys and a pad into pointer moves, left-button presses and key presses.
#include "platform/controls/controls.h"

#include "platform/controls/settings.h"
#include "platform/win/win.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// ---- How the paddle feels (all in 1/256 pixel per game frame, at 100 %).
// A tap of an arrow moves the paddle a pixel or two, for a last exact nudge; held, it gains
// speed every frame up to a sweep that crosses the field in under a second (the field is 560
// pixels wide, the top speed is reached after 19 frames, a third of a second).
constexpr int KEY_START = 384; // 1.5 px
constexpr int KEY_GAIN = 192;  // + 0.75 px each held frame
constexpr int KEY_TOP = 4096;  // 16 px

// The stick: a dead zone for a worn or resting stick, then a square curve, so that a stick
// pushed a little creeps (half a pixel a frame just past the dead zone) and one pushed all the
// way sweeps faster than the keys.
constexpr int STICK_DEAD = 8000;
constexpr int STICK_FULL = 32767;
constexpr int STICK_SLOW = 128; // 0.5 px
constexpr int STICK_TOP = 5120; // 20 px
constexpr int CURVE_ONE = 1024;

// The pad's typing keys repeat while held, as a keyboard does: after 18 frames, then every 6.
constexpr int TYPE_REPEAT_FIRST = 18;
constexpr int TYPE_REPEAT_NEXT = 6;

// The letters the pad steps through at the end of a name: the characters name entry takes.
constexpr char NAME_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
constexpr int NAME_LETTER_COUNT = sizeof(NAME_LETTERS) - 1;
constexpr std::size_t NAME_LONGEST = 30;

ControlsScreenProbe screenProbe = nullptr;

// The keyboard's part.
bool keyLeft = false;
bool keyRight = false;
bool keyUp = false;
bool keyDown = false;
bool keyShift = false;
bool spaceClicks = false; // SPACE went down as the left button and must come up as one

// The driving pad's part.
bool padPresent = false;
std::array<bool, static_cast<std::size_t>(PadButton::Count)> padHeld{};
std::array<int, static_cast<std::size_t>(PadAxis::Count)> padAxis{};
bool padClicks = false; // A went down as the left button

// Frames a direction has been held (keys and D-pad share the acceleration), and the fraction
// of a pixel the last moves left over.
int heldFramesX = 0;
int heldFramesY = 0;
int lastDirectionX = 0;
int lastDirectionY = 0;
int remainderX = 0;
int remainderY = 0;

// Name entry by pad: the name as the screen holds it (what was typed since it opened), and
// the held D-pad direction with its repeat count.
std::string typedName;
bool typingOpen = false;
int typingFrames = 0;

ControlsScreen screenNow() {
    return screenProbe != nullptr ? screenProbe() : ControlsScreen::Other;
}

bool held(PadButton button) {
    return padHeld[static_cast<std::size_t>(button)];
}

int axis(PadAxis which) {
    return padAxis[static_cast<std::size_t>(which)];
}

void postKeyDown(int virtualKey) {
    postPlatformMessage(WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
}

void postKeyUp(int virtualKey) {
    postPlatformMessage(WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
}

void postKeyPress(int virtualKey) {
    postKeyDown(virtualKey);
    postKeyUp(virtualKey);
}

// ---- Name entry

// The screen opens name entry with an empty name; keys typed on the keyboard count too, so
// that the pad always changes the letter the player sees last.
void followNameEntry(ControlsScreen screen) {
    const bool open = screen == ControlsScreen::NameEntry;
    if (open && !typingOpen) {
        typedName.clear();
    }
    typingOpen = open;
}

void noteTypedKey(int virtualKey) {
    if (virtualKey == VK_BACK) {
        if (!typedName.empty()) {
            typedName.pop_back();
        }
        return;
    }
    char ch = 0;
    if (virtualKey == VK_SPACE || (virtualKey >= '0' && virtualKey <= '9')) {
        ch = static_cast<char>(virtualKey);
    } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
        ch = static_cast<char>(keyShift ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (ch != 0 && typedName.size() < NAME_LONGEST) {
        typedName.push_back(ch);
    }
}

// Types one character with the keys the screen takes: a letter in upper case with SHIFT held.
void typeLetter(char ch) {
    if (ch >= 'a' && ch <= 'z') {
        postKeyPress(ch - 'a' + 'A');
    } else if (ch >= 'A' && ch <= 'Z') {
        postKeyDown(VK_SHIFT);
        postKeyPress(ch);
        postKeyUp(VK_SHIFT);
    } else {
        postKeyPress(ch);
    }
    if (typedName.size() < NAME_LONGEST) {
        typedName.push_back(ch);
    }
}

int letterIndex(char ch) {
    for (int i = 0; i < NAME_LETTER_COUNT; ++i) {
        if (NAME_LETTERS[i] == ch) {
            return i;
        }
    }
    return 0;
}

// Up and down step the last letter through the alphabet (an empty name gets its first
// letter); right adds an A, left takes the last letter away.
void typeByPad(PadButton button) {
    switch (button) {
    case PadButton::DpadUp:
    case PadButton::DpadDown: {
        const int step = button == PadButton::DpadUp ? 1 : NAME_LETTER_COUNT - 1;
        int next = button == PadButton::DpadUp ? 0 : NAME_LETTER_COUNT - 1;
        if (!typedName.empty()) {
            next = (letterIndex(typedName.back()) + step) % NAME_LETTER_COUNT;
            postKeyPress(VK_BACK);
            typedName.pop_back();
        }
        typeLetter(NAME_LETTERS[next]);
        break;
    }
    case PadButton::DpadRight:
        if (typedName.size() < NAME_LONGEST) {
            typeLetter('A');
        }
        break;
    case PadButton::DpadLeft:
        postKeyPress(VK_BACK);
        if (!typedName.empty()) {
            typedName.pop_back();
        }
        break;
    default:
        break;
    }
}

bool typingButton(PadButton button) {
    return button == PadButton::DpadUp || button == PadButton::DpadDown ||
           button == PadButton::DpadLeft || button == PadButton::DpadRight;
}

// The D-pad direction held for typing, if any.
PadButton typingHeld() {
    for (PadButton b :
         {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight}) {
        if (held(b)) {
            return b;
        }
    }
    return PadButton::Count;
}

void repeatTyping() {
    const PadButton button = typingHeld();
    if (button == PadButton::Count) {
        typingFrames = 0;
        return;
    }
    ++typingFrames;
    if (typingFrames >= TYPE_REPEAT_FIRST &&
        (typingFrames - TYPE_REPEAT_FIRST) % TYPE_REPEAT_NEXT == 0) {
        typeByPad(button);
    }
}

// ---- The pointer

int direction(bool negative, bool positive) {
    return (positive ? 1 : 0) - (negative ? 1 : 0);
}

// Keys and D-pad: the held direction's speed for this frame; a new direction starts slow.
int digitalStep(int dir, int& heldFrames, int& lastDirection, int percent) {
    if (dir != lastDirection) {
        heldFrames = 0;
        lastDirection = dir;
    }
    if (dir == 0) {
        return 0;
    }
    const int step = paddleKeyStep(heldFrames, percent);
    if (heldFrames < KEY_TOP) {
        ++heldFrames;
    }
    return dir * step;
}

int signedStickStep(int value, int percent) {
    const int step = stickStep(value, percent);
    return value < 0 ? -step : step;
}

// Whole pixels out of the frame's move; the fraction waits for the next frame, and is dropped
// when nothing is held any more, so a released key stops the paddle where it is.
int wholePixels(int step, int& remainder) {
    if (step == 0) {
        remainder = 0;
        return 0;
    }
    remainder += step;
    const int pixels = remainder / 256;
    remainder -= pixels * 256;
    return pixels;
}

void movePointer(ControlsScreen screen) {
    const Settings& settings = settingsInForce();
    const bool padX = held(PadButton::DpadLeft) || held(PadButton::DpadRight);
    const int dirX =
        direction(keyLeft || held(PadButton::DpadLeft), keyRight || held(PadButton::DpadRight));
    int stepX = digitalStep(dirX, heldFramesX, lastDirectionX,
                            padX ? settings.paddlePadSpeed : settings.paddleKeysSpeed);
    stepX += signedStickStep(axis(PadAxis::LeftX), settings.paddlePadSpeed);

    int stepY = 0;
    if (screen == ControlsScreen::Editor) {
        const bool padY = held(PadButton::DpadUp) || held(PadButton::DpadDown);
        const int dirY =
            direction(keyUp || held(PadButton::DpadUp), keyDown || held(PadButton::DpadDown));
        stepY = digitalStep(dirY, heldFramesY, lastDirectionY,
                            padY ? settings.paddlePadSpeed : settings.paddleKeysSpeed);
        stepY += signedStickStep(axis(PadAxis::LeftY), settings.paddlePadSpeed);
    }
    const int dx = wholePixels(stepX, remainderX);
    const int dy = wholePixels(stepY, remainderY);
    if (dx == 0 && dy == 0) {
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    movePlatformCursor(cursor.x + dx, cursor.y + dy);
    postPlatformMessage(WM_MOUSEMOVE, 0, 0);
}

// SPACE and A are the left button where a click launches, fires or starts a game.
bool spaceClicksOn(ControlsScreen screen) {
    return screen == ControlsScreen::Menu || screen == ControlsScreen::Game;
}

void padButtonDown(PadButton button, ControlsScreen screen) {
    if (screen == ControlsScreen::NameEntry) {
        if (button == PadButton::A || button == PadButton::Start) {
            postKeyPress(VK_RETURN);
        } else if (button == PadButton::Back) {
            postKeyPress(VK_ESCAPE);
        } else if (typingButton(button)) {
            typingFrames = 0;
            typeByPad(button);
        }
        return;
    }
    switch (button) {
    case PadButton::A:
        padClicks = true;
        postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
        break;
    case PadButton::Start:
        postKeyPress('P');
        break;
    case PadButton::Back:
        postKeyPress(VK_ESCAPE);
        break;
    default:
        break;
    }
}

void padButtonUp(PadButton button) {
    if (button == PadButton::A && padClicks) {
        padClicks = false;
        postPlatformMessage(WM_LBUTTONUP, 0, 0);
    }
}

void forgetPadState() {
    if (padClicks) {
        padClicks = false;
        postPlatformMessage(WM_LBUTTONUP, 0, 0);
    }
    padHeld.fill(false);
    padAxis.fill(0);
    typingFrames = 0;
}

} // namespace

void setControlsScreenProbe(ControlsScreenProbe probe) {
    screenProbe = probe;
}

int paddleKeyStep(int frame, int percent) {
    const int step = KEY_START + KEY_GAIN * frame;
    return (step < KEY_TOP ? step : KEY_TOP) * percent / 100;
}

int stickStep(int value, int percent) {
    const int push = value < 0 ? -value : value;
    if (push <= STICK_DEAD) {
        return 0;
    }
    const int over = push < STICK_FULL ? push - STICK_DEAD : STICK_FULL - STICK_DEAD;
    const int t = over * CURVE_ONE / (STICK_FULL - STICK_DEAD);
    const int curve = t * t / CURVE_ONE; // 0..1024
    const int step = STICK_SLOW + (STICK_TOP - STICK_SLOW) * curve / CURVE_ONE;
    return step * percent / 100;
}

void controlsKey(int virtualKey, bool down, bool repeat) {
    const ControlsScreen screen = screenNow();
    followNameEntry(screen);
    if (down) {
        postKeyDown(virtualKey);
        if (typingOpen) {
            noteTypedKey(virtualKey);
        }
    } else {
        postKeyUp(virtualKey);
    }
    switch (virtualKey) {
    case VK_LEFT:
        keyLeft = down;
        break;
    case VK_RIGHT:
        keyRight = down;
        break;
    case VK_UP:
        keyUp = down;
        break;
    case VK_DOWN:
        keyDown = down;
        break;
    case VK_SHIFT:
        keyShift = down;
        break;
    case VK_SPACE:
        if (down && !repeat && !spaceClicks && spaceClicksOn(screen)) {
            spaceClicks = true;
            postPlatformMessage(WM_LBUTTONDOWN, 0, 0);
        } else if (!down && spaceClicks) {
            spaceClicks = false;
            postPlatformMessage(WM_LBUTTONUP, 0, 0);
        }
        break;
    default:
        break;
    }
}

void controlsPadConnected() {
    forgetPadState();
    padPresent = true;
}

// A pad pulled out in the middle of a game pauses it, as P would: the player's hands are off
// the controls. A game already paused stays paused (P would resume it).
void controlsPadDisconnected() {
    if (!padPresent) {
        return;
    }
    forgetPadState();
    padPresent = false;
    if (screenNow() == ControlsScreen::Game) {
        postKeyPress('P');
    }
}

bool controlsPadPresent() {
    return padPresent;
}

void controlsPadButton(PadButton button, bool down) {
    const std::size_t index = static_cast<std::size_t>(button);
    if (!padPresent || index >= padHeld.size() || padHeld[index] == down) {
        return;
    }
    padHeld[index] = down;
    const ControlsScreen screen = screenNow();
    followNameEntry(screen);
    if (down) {
        padButtonDown(button, screen);
    } else {
        padButtonUp(button);
    }
}

void controlsPadAxis(PadAxis which, int value) {
    const std::size_t index = static_cast<std::size_t>(which);
    if (padPresent && index < padAxis.size()) {
        padAxis[index] =
            value < -STICK_FULL ? -STICK_FULL : (value > STICK_FULL ? STICK_FULL : value);
    }
}

void controlsForgetPad() {
    forgetPadState();
}

void stepControls() {
    const ControlsScreen screen = screenNow();
    followNameEntry(screen);
    if (screen == ControlsScreen::NameEntry) {
        repeatTyping();
        return;
    }
    typingFrames = 0;
    movePointer(screen);
}
