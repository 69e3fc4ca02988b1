// The game's picture and sprite-bank files as the generator writes them, the readers the contact
// sheet uses to show what was really written, and a PNG writer for the sheet and the icons.
#pragma once
#include "art/canvas.h"
#include "art/palette.h"

#include <cstdint>
#include <string>
#include <vector>

struct SpriteImage {
    IndexedImage image;
    int8_t code = 0;  // character a font glyph draws, 0 otherwise
    int baseline = 0; // how far the glyph's bottom sits above the text baseline
};

using SpriteBankImage = std::vector<SpriteImage>; // element 0 is sprite 1

// 8-bit run-length PCX with the 256-colour palette at the end.
bool writePcx(const std::string& path, const IndexedImage& image, const Palette& palette);
bool readPcx(const std::string& path, IndexedImage& image, Palette& palette);

// .sbk: count, then per sprite width, height, character, baseline offset and the pixels with
// the bottom row first.
bool writeSbk(const std::string& path, const SpriteBankImage& bank);
bool readSbk(const std::string& path, SpriteBankImage& bank);

// RGBA, 8 bits per channel, rows top first.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
