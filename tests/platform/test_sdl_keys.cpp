// The real keyboard's table: every kind of key arrives with its Windows virtual-key code.
#include "platform/sdl/sdl_keys.h"
#include "platform/win/win.h"

#include <gtest/gtest.h>

namespace {

// One key as SDL delivers it, paired with the virtual-key code that sdlVirtualKey must return for
// it.
struct KeyCase {
    const char* name;
    // The layout's character. It may hold a raw character value that has no SDLK name, such as
    // 0xFC or 0x0444.
    SDL_Keycode key;
    // The key's physical place. It decides the code only when the character gives none.
    SDL_Scancode scancode;
    // The expected code, with 0 meaning the key has no virtual-key code at all.
    int vk;
};

// Virtual-key codes as the Windows documentation lists them.
const KeyCase KEYS[] = {
    // Letters and digits are their upper-case characters, by the layout's character.
    {"letter", SDLK_a, SDL_SCANCODE_A, 0x41},
    {"letter Z", SDLK_z, SDL_SCANCODE_Z, 0x5A},
    {"AZERTY A (US Q place)", SDLK_a, SDL_SCANCODE_Q, 0x41},
    {"digit", SDLK_0, SDL_SCANCODE_0, 0x30},
    {"digit 9", SDLK_9, SDL_SCANCODE_9, 0x39},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0x70},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, 0x7B},
    {"F13", SDLK_F13, SDL_SCANCODE_F13, 0x7C},
    {"F24", SDLK_F24, SDL_SCANCODE_F24, 0x87},
    // The keys the game has always had.
    {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
    {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
    {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
    {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11},
    {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
    {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
    {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
    // Arrows and the editing block.
    {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
    {"up", SDLK_UP, SDL_SCANCODE_UP, 0x26},
    {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
    {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
    {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},
    {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
    {"home", SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
    {"end", SDLK_END, SDL_SCANCODE_END, 0x23},
    {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
    {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
    // Other named keys.
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
    {"pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
    {"caps lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
    {"print screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {"scroll lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
    {"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {"menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0x5D},
    {"left windows", SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
    {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
    {"volume up", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF},
    // The keypad: its plus and minus are not the main keyboard's.
    {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
    {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, 0x61},
    {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
    {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
    {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
    {"keypad .", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
    {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
    // Punctuation, by the character on the key.
    {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
    {"German +", SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, 0xBB},
    {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
    {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
    {",", SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
    {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
    {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
    {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
    {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
    {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
    {"ISO <", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    // A character the table does not know goes by the key's place.
    {"German u-umlaut", 0xFC, SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {"dead key", SDLK_UNKNOWN, SDL_SCANCODE_EQUALS, 0xBB},
    {"Cyrillic letter", 0x0444, SDL_SCANCODE_A, 0x41},
    {"no code at all", SDLK_UNKNOWN, SDL_SCANCODE_LANG1, 0},
};

// By the table's rows, a known character wins over the place: an AZERTY A at US Q gives 0x41, and
// a German + on the right-bracket key gives 0xBB like '='. When the character is unknown or
// missing, as with an umlaut, a dead key or a Cyrillic letter, the scancode decides instead. LANG1
// has neither, so it gives 0. The left and right variants of Ctrl and Shift share one code, and
// keypad Enter shares Return's.
TEST(SdlKeys, EveryKindOfKeyArrivesWithItsVirtualKeyCode) {
    for (const KeyCase& c : KEYS) {
        EXPECT_EQ(sdlVirtualKey(c.key, c.scancode), c.vk) << c.name;
    }
}

// Either Alt alone, or any key pressed with left or right Alt held, counts as a system key. Ctrl
// and Shift together do not.
TEST(SdlKeys, AltAndWhatIsPressedWithItBelongToTheWindowSystem) {
    EXPECT_TRUE(sdlSystemKey(SDLK_LALT, KMOD_NONE));
    EXPECT_TRUE(sdlSystemKey(SDLK_RALT, KMOD_NONE));
    EXPECT_TRUE(sdlSystemKey(SDLK_TAB, KMOD_LALT));
    EXPECT_TRUE(sdlSystemKey(SDLK_F4, KMOD_RALT));
    EXPECT_FALSE(sdlSystemKey(SDLK_a, KMOD_LCTRL | KMOD_LSHIFT));
    EXPECT_FALSE(sdlSystemKey(SDLK_e, KMOD_MODE)); // AltGr: a character, the game's key
}

} // namespace
