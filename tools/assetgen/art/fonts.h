// The game's five bitmap fonts. The small font is drawn pixel by pixel from assets/art; the
// others are rasterised from Debian's DejaVu faces and dressed in palette ramps (chrome for
// the large font, gold for the table, candy for the intro report, chiselled gold for the
// scroller), each glyph a sprite with its character and baseline offset.
#pragma once
#include "art/formats.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Characters every font covers: the printable ASCII set without the blank, which the game
// spaces by half the width of glyph 1.
std::string fontCharacters();

// Returns false (after a line on stderr) when a source file or face cannot be read.
bool buildFonts(const std::string& assetsDir,
                std::vector<std::pair<std::string, SpriteBankImage>>& banks);

// The small font's pixel drawings (rows from the cap line down, '#' ink), for art that wants
// the same tiny letters (capsule labels).
using PixelFont = std::map<char, std::vector<std::string>>;
bool readPixelFont(const std::string& assetsDir, PixelFont& font);
// Width in pixels of text set in the pixel font with one pixel between letters.
int pixelTextWidth(const PixelFont& font, const std::string& text);
// Calls plot(x, y) for every ink pixel, the cap line at top.
void pixelText(const PixelFont& font, const std::string& text, int left, int top,
               const std::function<void(int x, int y)>& plot);

// Coverage of a line of text set in one of the faces of fonts.txt, for titles painted into the
// pictures. baseline is the row just below the letters' feet.
struct TextMask {
    int width = 0, height = 0, baseline = 0, capHeight = 0;
    std::vector<float> alpha;
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : alpha[size_t(y * width + x)];
    }
};
bool rasteriseText(const std::string& assetsDir, const std::string& face, int size,
                   const std::string& text, int tracking, TextMask& out);
