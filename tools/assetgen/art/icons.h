// The desktop icons installed with the game: a paddle and ball over a row of bricks, RGBA PNG
// at 48, 64, 128 and 256 pixels, written to outDir/icons.
#pragma once
#include <string>

bool writeIcons(const std::string& outDir);
