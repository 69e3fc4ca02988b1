// The player's settings: how the window shows the picture, how loud the music and the effects
// play, which SoundFont plays the songs and how fast keys and a pad move the paddle. They come
// from the settings file ($XDG_CONFIG_HOME/pelloid/pelloid.conf), which the game reads and never
// rewrites, and from the command line, which wins over the file. None of them reaches a rule:
// the game plays, records and replays the same whatever they say.
#pragma once

#include <string>
#include <vector>

enum class Scaling {
    Sharp,   // the largest 4:3 rectangle, nearest pixels (whole factors where they fit)
    Integer, // the largest whole multiple of 640x480 that fits, with borders
    Smooth,  // the largest 4:3 rectangle, filtered
};

// Where a value in force came from, for `pelloid --settings`.
enum class SettingSource { Default, File, Environment, CommandLine };

struct Settings {
    bool fullscreen = true;
    Scaling scaling = Scaling::Sharp;
    int musicVolume = 100;     // 0..100: 100 as the game always played, 0 silent
    int effectsVolume = 100;   // 0..100
    std::string soundfont;     // empty: the system's General MIDI SoundFont is searched for
    int paddleKeysSpeed = 100; // percent of the arrows' paddle speed
    int paddlePadSpeed = 100;  // percent of the pad's paddle speed
    // Who named `soundfont` ("--soundfont", "PELLOID_SOUNDFONT", or the settings file and its
    // line), for the line that says when that SoundFont cannot be used.
    std::string soundfontNamedBy;
};

// The settings in force. Until a program chooses others (the real game at its start) they are
// the defaults, so the headless runner and the tests never depend on a player's file.
const Settings& settingsInForce();
void useSettings(const Settings& settings);

// The folder of the settings file (and of the pad mappings beside it, gamecontrollerdb.txt):
// $XDG_CONFIG_HOME/pelloid, or ~/.config/pelloid. Empty when neither variable gives a folder.
std::string settingsFolder();
// The settings file, pelloid.conf in that folder; empty when there is no folder.
std::string settingsFilePath();
