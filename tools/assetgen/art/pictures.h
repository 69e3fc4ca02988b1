// The five full-screen pictures, each 640x480 in the master palette. Their layouts leave room
// for everything the screens draw over them and put the screens' rotating palette ranges where
// the rotation shows: the intro's pulsing logo rim and its scroller ribbon, the menu's flowing
// floor and chase lights, the high-score marquee, the play field's energy columns.
#pragma once
#include "art/canvas.h"
#include "data/data_layout.h"

#include <string>

// Each returns false (after a line on stderr) when a font cannot be read.
bool paintIntro(const std::string& assetsDir, IndexedImage& out);
bool paintMainMenu(const std::string& assetsDir, IndexedImage& out);
bool paintHighScores(const std::string& assetsDir, IndexedImage& out);
bool paintPlayField(const std::string& assetsDir, IndexedImage& out);
IndexedImage paintBigBolt();
