/*
 * Builds the font sprite banks: a small font from a hand-drawn text file, and four styled fonts
 * rasterised with FreeType. It also provides helpers that draw pixel-font text and rasterise a
 * line of text into a coverage mask. Both text files go through readLines, which skips blank lines
 * and lines beginning with --. Each bank holds one glyph per character of fontCharacters, in that
 * order, and a bank fails on its first missing glyph. A styled glyph goes from ink coverage to a
 * grown rim, then to an optional blurred relief for bevel light, then to per-pixel colour
 * quantised to the style's mask.
 */
#include "art/fonts.h"

#include "art/canvas.h"
#include "art/palette.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

// The order is A-Z, a-z, 0-9, then the remaining printable ASCII from 33 to 126 in code order, 94
// characters in all.
std::string fontCharacters() {
    std::string s;
    for (char c = 'A'; c <= 'Z'; ++c) {
        s += c;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        s += c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        s += c;
    }
    for (int c = 33; c < 127; ++c) {
        if (!std::isalnum(c)) {
            s += char(c);
        }
    }
    return s;
}

namespace {

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "pelloid-assetgen: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("--", 0) == 0) {
            continue;
        }
        lines.push_back(line);
    }
    return true;
}

} // namespace

// Each line gives a character followed by its rows as words, with '#' marking ink. A line whose
// first word is longer than one character, or that has no rows, is skipped. A repeated character
// keeps its last drawing.
bool readPixelFont(const std::string& assetsDir, PixelFont& font) {
    std::vector<std::string> lines;
    if (!readLines(assetsDir + "/art/smallfont.txt", lines)) {
        return false;
    }
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string ch;
        words >> ch;
        std::vector<std::string> rows;
        std::string row;
        while (words >> row) {
            rows.push_back(row);
        }
        if (ch.size() == 1 && !rows.empty()) {
            font[ch[0]] = rows;
        }
    }
    return true;
}

// Counts each glyph's first-row width plus one spacing column, counts an unknown character as 2
// wide, then drops the final spacing. Example: glyphs 3 and 4 wide give 3+1+4+1-1 = 8; empty text
// gives 0.
int pixelTextWidth(const PixelFont& font, const std::string& text) {
    int width = 0;
    for (char c : text) {
        auto g = font.find(c);
        width += (g == font.end() ? 2 : int(g->second[0].size())) + 1;
    }
    return width > 0 ? width - 1 : 0;
}

// Calls plot for each '#' cell, advancing by the widest row plus one. An unknown character
// advances 3, which matches the 2 plus spacing that pixelTextWidth counts.
void pixelText(const PixelFont& font, const std::string& text, int left, int top,
               const std::function<void(int x, int y)>& plot) {
    int x = left;
    for (char c : text) {
        auto g = font.find(c);
        if (g == font.end()) {
            x += 3;
            continue;
        }
        int w = 0;
        for (int r = 0; r < int(g->second.size()); ++r) {
            const std::string& row = g->second[size_t(r)];
            w = std::max(w, int(row.size()));
            for (int i = 0; i < int(row.size()); ++i) {
                if (row[size_t(i)] == '#') {
                    plot(x + i, top + r);
                }
            }
        }
        x += w + 1;
    }
}

bool fontDirectory(const std::string& assetsDir, std::string& dir) {
    std::vector<std::string> lines;
    if (!readLines(assetsDir + "/art/fonts.txt", lines)) {
        return false;
    }
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "dir") {
            words >> dir;
            return true;
        }
    }
    return false;
}

// The FreeType library and face live only for this call. The mask has a 4-column margin on each
// side around the summed advances plus tracking. Its height is ascent plus descent, each padded by
// 2 rows, and the baseline sits at the ascent row. Where glyphs overlap, each cell keeps the
// stronger coverage.
bool rasteriseText(const std::string& assetsDir, const std::string& faceFile, int size,
                   const std::string& text, int tracking, TextMask& out) {
    std::string dir;
    if (!fontDirectory(assetsDir, dir)) {
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face;
    const std::string path = dir + "/" + faceFile;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "pelloid-assetgen: cannot open the font %s\n", path.c_str());
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    FT_Load_Char(face, 'H', FT_LOAD_RENDER);
    out.capHeight = int(face->glyph->bitmap_top);
    // Face metrics are 26.6 fixed point, so shifting right by 6 gives whole pixels.
    const int ascent = int(face->size->metrics.ascender >> 6) + 2;
    const int descent = int(-face->size->metrics.descender >> 6) + 2;
    const int margin = 4;
    int pen = margin;
    // First pass for the width, second to paint.
    for (char c : text) {
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT);
        pen += int(face->glyph->advance.x >> 6) + tracking;
    }
    out.width = pen + margin;
    out.height = ascent + descent;
    out.baseline = ascent;
    out.alpha.assign(size_t(out.width * out.height), 0.0f);
    pen = margin;
    for (char c : text) {
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
        const FT_GlyphSlot g = face->glyph;
        for (int y = 0; y < int(g->bitmap.rows); ++y) {
            for (int x = 0; x < int(g->bitmap.width); ++x) {
                const int px = pen + g->bitmap_left + x;
                // bitmap_top is the glyph's top above the baseline, so ascent minus bitmap_top
                // gives its first mask row. Cells that fall outside the mask are dropped.
                const int py = ascent - g->bitmap_top + y;
                if (px >= 0 && py >= 0 && px < out.width && py < out.height) {
                    float& a = out.alpha[size_t(py * out.width + px)];
                    a = std::max(a, float(g->bitmap.buffer[y * g->bitmap.pitch + x]) / 255.0f);
                }
            }
        }
        pen += int(g->advance.x >> 6) + tracking;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

namespace {

// ---- The small font, from its pixel drawing.

constexpr int SMALL_BASELINE_ROW = 7; // rows 0..6 stand on the baseline

// Each glyph keeps only its rows from the first inked row to the last. Its baseline is
// SMALL_BASELINE_ROW minus the row after the last inked one. Example: a glyph ending on row 6 gets
// baseline 0, and one ending on row 8 gets -2. Index 0 is removed from the mask so ink never turns
// transparent, and dither is off.
bool buildSmallFont(const std::string& assetsDir, SpriteBankImage& bank) {
    PixelFont drawings;
    if (!readPixelFont(assetsDir, drawings)) {
        return false;
    }
    const PaletteMask mask = [] {
        PaletteMask m = sharedMask();
        m.reset(0);
        return m;
    }();
    for (char c : fontCharacters()) {
        auto found = drawings.find(c);
        if (found == drawings.end()) {
            std::fprintf(stderr, "pelloid-assetgen: the small font has no glyph for '%c'\n", c);
            return false;
        }
        const std::vector<std::string>& rows = found->second;
        int width = 0;
        int top = -1;
        int bottom = -1;
        for (int r = 0; r < int(rows.size()); ++r) {
            width = std::max(width, int(rows[size_t(r)].size()));
            if (rows[size_t(r)].find('#') != std::string::npos) {
                top = top < 0 ? r : top;
                bottom = r;
            }
        }
        // A drawing with no ink still yields a one-row glyph placed on the last row above the
        // baseline.
        if (top < 0) {
            top = bottom = SMALL_BASELINE_ROW - 1;
        }
        Canvas canvas(width, bottom - top + 1);
        for (int r = top; r <= bottom; ++r) {
            const std::string& row = rows[size_t(r)];
            for (int x = 0; x < int(row.size()); ++x) {
                if (row[size_t(x)] == '#') {
                    // White at the cap line, cooling to pale steel at the baseline.
                    const float t = clamp01(float(r) / float(SMALL_BASELINE_ROW));
                    canvas.set(x, r - top, mix(rgb(255, 255, 255), rgb(176, 196, 226), t));
                }
            }
        }
        SpriteImage glyph;
        glyph.image = quantize(canvas, mask, 0);
        glyph.code = int8_t(c);
        glyph.baseline = SMALL_BASELINE_ROW - (bottom + 1);
        bank.push_back(std::move(glyph));
    }
    return true;
}

// ---- Rasterised fonts.

struct FontStyle {
    int outline = 1;      // pixels of dark rim around every stroke
    float bearing = 0.5f; // share of the face's side bearings kept as space
    bool bevel = false;   // light the strokes like chiselled metal
    int maxDescent = 99;  // deeper descenders are raised to fit the strip they are set in
    Rgb rim;              // rim colour
    // Fill colour by height above the baseline, 1 at the cap line, and by bevel light 0..1.
    std::function<Rgb(float height, float light)> fill;
    PaletteMask mask;
};

// Reads 0 outside its bounds, so the neighbourhood loops below need no edge checks.
struct Coverage {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[size_t(y * w + x)];
    }
};

// A separable box blur: a horizontal pass into tmp, then a vertical pass into out. Each pass
// averages 2*radius+1 samples and treats cells outside the grid as 0. Two passes at radius 1 give
// a 5-wide tent with weights 1,2,3,2,1 over 9.
Coverage blurred(const Coverage& src, int radius) {
    Coverage tmp = src;
    Coverage out = src;
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            float s = 0;
            for (int k = -radius; k <= radius; ++k) {
                s += src.at(x + k, y);
            }
            tmp.v[size_t(y * src.w + x)] = s / float(2 * radius + 1);
        }
    }
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            float s = 0;
            for (int k = -radius; k <= radius; ++k) {
                s += tmp.at(x, y + k);
            }
            out.v[size_t(y * src.w + x)] = s / float(2 * radius + 1);
        }
    }
    return out;
}

// Pads the bitmap by outline+2 so the rim and blur can spread without clipping. The rim is the
// maximum coverage over a disc of radius outline+0.5, and the glyph is cropped to where rim
// coverage is at least half. Each kept pixel mixes from rim colour toward the fill by its ink
// coverage. An empty rim returns a glyph whose image has width 0, which buildScalableFont treats
// as missing.
SpriteImage styledGlyph(FT_Face face, char ch, int capHeight, const FontStyle& style) {
    FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER);
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int pad = style.outline + 2;
    Coverage ink;
    ink.w = int(bm.width) + 2 * pad;
    ink.h = int(bm.rows) + 2 * pad;
    ink.v.assign(size_t(ink.w * ink.h), 0.0f);
    for (int y = 0; y < int(bm.rows); ++y) {
        for (int x = 0; x < int(bm.width); ++x) {
            ink.v[size_t((y + pad) * ink.w + x + pad)] =
                float(bm.buffer[y * bm.pitch + x]) / 255.0f;
        }
    }
    // The rim: the strokes grown by the outline width, anti-aliased by their own coverage.
    Coverage rim = ink;
    // With outline 1, a reach of 1.5 admits all eight neighbours, since the diagonals are about
    // 1.41 away. With outline 2, a reach of 2.5 excludes only the four (±2,±2) corners.
    const float reach = float(style.outline) + 0.5f;
    for (int y = 0; y < ink.h; ++y) {
        for (int x = 0; x < ink.w; ++x) {
            float m = 0;
            for (int dy = -style.outline; dy <= style.outline; ++dy) {
                for (int dx = -style.outline; dx <= style.outline; ++dx) {
                    if (float(dx * dx + dy * dy) <= reach * reach) {
                        m = std::max(m, ink.at(x + dx, y + dy));
                    }
                }
            }
            rim.v[size_t(y * ink.w + x)] = m;
        }
    }
    const Coverage relief = blurred(blurred(ink, 1), 1);
    const int baselineRow = pad + slot->bitmap_top; // first row below the baseline
    int left = ink.w, right = -1, top = ink.h, bottom = -1;
    for (int y = 0; y < ink.h; ++y) {
        for (int x = 0; x < ink.w; ++x) {
            if (rim.at(x, y) >= 0.5f) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    SpriteImage glyph;
    glyph.code = int8_t(ch);
    if (right < 0) {
        return glyph;
    }
    const int advance = int(slot->advance.x >> 6);
    const int leftBearing = std::max(0, int(slot->bitmap_left));
    // Only the style's share of each side bearing is kept as blank columns, and a negative bearing
    // counts as none. Example: advance 12, bitmap_left 1 and width 9 give bearings of 1 and 2,
    // which at share 0.4 round to 0 and 1 columns. These columns stay uncovered and quantise to
    // index 0.
    const int rightBearing = std::max(0, advance - int(slot->bitmap_left) - int(bm.width));
    const int padLeft = int(float(leftBearing) * style.bearing + 0.5f);
    const int padRight = int(float(rightBearing) * style.bearing + 0.5f);
    Canvas canvas(right - left + 1 + padLeft + padRight, bottom - top + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float r = rim.at(x, y);
            if (r < 0.5f) {
                continue;
            }
            // Measures the pixel centre's height above the baseline in cap heights: 0 at the
            // baseline, about 1 at the top of H, and negative in descenders.
            const float height = (float(baselineRow - y) - 0.5f) / float(capHeight);
            float light = 0.5f;
            if (style.bevel) {
                // Central differences of the blurred ink make the stroke edges facing left and up
                // brighter and those facing right and down darker. Flat areas stay at 0.55.
                const float gx = relief.at(x + 1, y) - relief.at(x - 1, y);
                const float gy = relief.at(x, y + 1) - relief.at(x, y - 1);
                light = clamp01(0.55f + 1.5f * (gx * 0.6f + gy * 0.8f));
            }
            const Rgb colour = mix(style.rim, style.fill(height, light), ink.at(x, y));
            canvas.set(x - left + padLeft, y - top, colour);
        }
    }
    glyph.image = quantize(canvas, style.mask, 0);
    // The baseline is the number of rows from the crop's bottom up to the baseline, negative for
    // descenders, and is floored at -maxDescent. Example: a crop ending 3 rows below the baseline
    // gives -3 when maxDescent is 5; a crop ending 7 rows below gives -5.
    glyph.baseline = std::max(baselineRow - (bottom + 1), -style.maxDescent);
    return glyph;
}

// Cap height is the rendered top of 'H', kept at least 1 because styledGlyph divides by it. The
// first empty glyph stops the loop and returns false after the face is freed. The bank may then
// hold only the glyphs built before it.
bool buildScalableFont(FT_Library library, const std::string& path, int size,
                       const FontStyle& style, SpriteBankImage& bank) {
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "pelloid-assetgen: cannot open the font %s\n", path.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    FT_Load_Char(face, 'H', FT_LOAD_RENDER);
    const int capHeight = std::max(1, int(face->glyph->bitmap_top));
    bool ok = true;
    for (char c : fontCharacters()) {
        SpriteImage glyph = styledGlyph(face, c, capHeight, style);
        if (glyph.image.width == 0) {
            std::fprintf(stderr, "pelloid-assetgen: %s has no glyph for '%c'\n", path.c_str(), c);
            ok = false;
            break;
        }
        bank.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    return ok;
}

PaletteMask opaque(PaletteMask m) {
    m.reset(0); // index 0 is the transparent colour of every sprite
    return m;
}

FontStyle chromeStyle() {
    FontStyle s;
    s.outline = 1;
    s.bearing = 0.35f;
    s.rim = rgb(8, 10, 34);
    s.mask = opaque(sharedMask());
    // Polished chrome: sky at the top, a dark horizon just under the middle, bright ground.
    s.fill = [](float h, float) {
        // At 0.52 the top two bands meet at (120,150,220). At 0.42 the colour steps from
        // (40,56,120) up to (30,40,90), which makes the horizon a hard line.
        if (h > 0.52f) {
            return mix(rgb(120, 150, 220), rgb(250, 252, 255), smooth(0.52f, 1.0f, h));
        }
        if (h > 0.42f) {
            return mix(rgb(30, 40, 90), rgb(120, 150, 220), smooth(0.42f, 0.52f, h));
        }
        return mix(rgb(210, 220, 240), rgb(40, 56, 120), smooth(0.0f, 0.42f, h));
    };
    return s;
}

FontStyle tableStyle() {
    FontStyle s;
    s.outline = 1;
    s.bearing = 0.5f;
    s.rim = rgb(20, 8, 0);
    s.mask = opaque(scoresMask());
    s.fill = [](float h, float) {
        return mix(rgb(236, 150, 30), rgb(255, 250, 210), smooth(0.0f, 0.95f, h));
    };
    return s;
}

FontStyle candyStyle() {
    FontStyle s;
    s.outline = 1;
    s.bearing = 0.4f;
    s.rim = rgb(40, 4, 30);
    s.mask = opaque(introMask());
    // Boiled sweet: a white gloss on top of raspberry that warms into orange at the foot.
    s.fill = [](float h, float) {
        if (h > 0.7f) {
            return mix(rgb(255, 150, 210), rgb(255, 240, 250), smooth(0.7f, 0.95f, h));
        }
        return mix(rgb(255, 170, 50), rgb(250, 80, 170), smooth(0.05f, 0.7f, h));
    };
    return s;
}

FontStyle chiselStyle() {
    FontStyle s;
    s.outline = 1;
    s.bearing = 0.4f;
    s.bevel = true;
    s.maxDescent = 5; // the scroller strip ends 5 rows below its baseline
    s.rim = rgb(24, 12, 2);
    s.mask = opaque(introMask());
    s.fill = [](float h, float light) {
        // Light chooses a place on the gold ramp, stretched slightly so that strong light reaches
        // the last entry. The result is dimmed to 80% at the baseline and rises to full at the cap
        // line.
        const Rgb lit = rampRgb(GOLD_FIRST, GOLD_COUNT, clamp01(light * 1.05f));
        return mix(lit * 0.8f, lit, clamp01(h));
    };
    return s;
}

} // namespace

// fonts.txt lines of the form "key value size" map a bank file name to a face file and pixel size,
// and the dir line gives the face directory. Other lines without a number are ignored. std::map
// iterates the styled banks in name order: candy, chisel2, sysfont, thefont. The loop stops at the
// first missing face or failed build. Banks already built stay in banks even when the result is
// false.
bool buildFonts(const std::string& assetsDir,
                std::vector<std::pair<std::string, SpriteBankImage>>& banks) {
    SpriteBankImage small;
    if (!buildSmallFont(assetsDir, small)) {
        return false;
    }
    banks.emplace_back("sfont.sbk", std::move(small));

    std::vector<std::string> lines;
    if (!readLines(assetsDir + "/art/fonts.txt", lines)) {
        return false;
    }
    std::string dir;
    std::map<std::string, std::pair<std::string, int>> faces;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string key, value;
        int size = 0;
        words >> key >> value;
        if (key == "dir") {
            dir = value;
        } else if (words >> size) {
            faces[key] = {value, size};
        }
    }
    const std::map<std::string, FontStyle> styles = {{"thefont.sbk", chromeStyle()},
                                                     {"sysfont.sbk", tableStyle()},
                                                     {"candy.sbk", candyStyle()},
                                                     {"chisel2.sbk", chiselStyle()}};
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "pelloid-assetgen: FreeType does not start\n");
        return false;
    }
    bool ok = true;
    for (const auto& [file, style] : styles) {
        auto face = faces.find(file);
        if (face == faces.end()) {
            std::fprintf(stderr, "pelloid-assetgen: fonts.txt names no face for %s\n",
                         file.c_str());
            ok = false;
            break;
        }
        SpriteBankImage bank;
        if (!buildScalableFont(library, dir + "/" + face->second.first, face->second.second, style,
                               bank)) {
            ok = false;
            break;
        }
        banks.emplace_back(file, std::move(bank));
    }
    FT_Done_FreeType(library);
    return ok;
}
