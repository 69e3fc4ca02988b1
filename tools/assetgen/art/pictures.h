// The five full-screen pictures, each 640x480 in the master palette. Their layouts leave room
// for everything the screens draw over them and put the screens' rotating palette ranges where
// the rotation shows: the intro's pulsing logo rim and its scroller ribbon, the menu's flowing
// floor and chase lights, the high-score marquee, the play field's energy columns.
#pragma once
#include "art/canvas.h"

#include <string>

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
constexpr int BOLT_W = 159; // the game cuts the bolt from the top-left of "bigbolt.pcx"
constexpr int BOLT_H = 479;

// Each returns false (after a line on stderr) when a font cannot be read.
bool paintIntro(const std::string& assetsDir, IndexedImage& out);
bool paintMainMenu(const std::string& assetsDir, IndexedImage& out);
bool paintHighScores(const std::string& assetsDir, IndexedImage& out);
bool paintPlayField(const std::string& assetsDir, IndexedImage& out);
IndexedImage paintBigBolt();
