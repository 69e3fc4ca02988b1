// Play it your way: the arrow keys, SPACE and a gamepad, turned into what a mouse and a
// keyboard could do. The game keeps reading only the pointer, the left button and its keys;
// it never learns that a pad exists. The moves are worked out once per game frame from what is
// held (never from the wall clock), and they reach the game as posted messages, so a demo
// records them like a mouse and replays without the player's pad, keys or settings.
//
// Both backends feed this module: the real one from SDL's keyboard and game controller
// events, the headless runner from its script (`keydown LEFT`, `pad press A`, ...).
#pragma once

// What the screen in front of the player takes, as far as the controls need to know: where
// SPACE is the left button, what A and Start mean, where a pulled-out pad pauses the game.
enum class ControlsScreen {
    Other,      // intro, the score message and the table: A clicks, SPACE is only a key
    Menu,       // SPACE and A click (start a game)
    Game,       // SPACE and A click (launch, fire); a pad pulled out pauses
    GamePaused, // any key resumes, so SPACE is only a key
    Editor,     // A clicks; the pointer moves up and down too; SPACE is only a key
    NameEntry,  // the pad types the name; A and Start enter it
};

// The shell answers which screen is in front; until it does, every screen counts as Other.
using ControlsScreenProbe = ControlsScreen (*)();
void setControlsScreenProbe(ControlsScreenProbe probe);

// SDL's names for a pad's buttons and sticks, as the runner's script spells them.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftShoulder,
    RightShoulder,
    Count,
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, Count };

// A key from the keyboard (its virtual-key code): passed on to the game as it always was, and
// noted when it moves the paddle or stands for the left button.
void controlsKey(int virtualKey, bool down, bool repeat);

// The pad that drives the game: it arrived, left, or changed a button or a stick (-32768..32767).
void controlsPadConnected();
void controlsPadDisconnected();
void controlsPadButton(PadButton button, bool down);
void controlsPadAxis(PadAxis axis, int value);
bool controlsPadPresent();

// The window lost the focus: nothing the pad held goes on moving the pointer.
void controlsForgetPad();

// Once per game frame, from the message loop: moves the pointer by what is held and repeats
// the pad's typing keys.
void stepControls();

// The pixels a paddle key moves in its `frame`th held frame (0 the first), in 1/256 pixel,
// at `percent` of the normal speed; the stick's pixels per frame at `value`, likewise.
int paddleKeyStep(int frame, int percent);
int stickStep(int value, int percent);
