// The contact sheet: what was really written into the data directory, read back from the files,
// every sprite enlarged with its index (and character, for fonts), the master palette with its
// indices, and every picture at full size.
#include "art/formats.h"
#include "generators.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    SpriteBankImage font; // the game's small font, for labels

    // Clips the rectangle to the sheet, so any part past an edge is dropped. rgba must already
    // hold width * height * 4 bytes. Every pixel written is opaque.
    void fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                uint8_t* p = &rgba[size_t(y * width + x) * 4];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = 255;
            }
        }
    }
    // Each source pixel becomes a scale-by-scale block through x / scale; with scale 3, sheet
    // column 7 reads source column 2. When keyed, index 0 is drawn as a checkerboard of two muted
    // purples in 4-pixel squares, so transparent areas stand apart from black.
    void image(const IndexedImage& img, const Palette& pal, int x0, int y0, int scale, bool keyed) {
        for (int y = 0; y < img.height * scale; ++y) {
            for (int x = 0; x < img.width * scale; ++x) {
                const uint8_t v = img.at(x / scale, y / scale);
                if (keyed && v == 0) {
                    const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
                    fill(x0 + x, y0 + y, x0 + x + 1, y0 + y + 1, dark ? 56 : 72, dark ? 40 : 52,
                         dark ? 64 : 80);
                    continue;
                }
                const PaletteColour& c = pal[v];
                fill(x0 + x, y0 + y, x0 + x + 1, y0 + y + 1, c.r, c.g, c.b);
            }
        }
    }
    // Glyphs are found by a linear search on code. A character the font lacks advances 3 * scale
    // and draws nothing. Otherwise the pen advances by the glyph width plus one column, times
    // scale. Returns the pen position after the last character.
    int text(const std::string& s, int x, int baseline, int scale) {
        for (char ch : s) {
            const SpriteImage* g = nullptr;
            for (const SpriteImage& s2 : font) {
                if (s2.code == ch) {
                    g = &s2;
                    break;
                }
            }
            if (g == nullptr) {
                x += 3 * scale;
                continue;
            }
            // For a glyph 7 high with baseline field 0 at scale 2 on baseline 100, top is 100 - 14
            // = 86, so the glyph's bottom row sits just above the baseline.
            const int top = baseline - (g->image.height + g->baseline) * scale;
            for (int y = 0; y < g->image.height * scale; ++y) {
                for (int gx = 0; gx < g->image.width * scale; ++gx) {
                    if (g->image.at(gx / scale, y / scale) != 0) {
                        fill(x + gx, top + y, x + gx + 1, top + y + 1, 235, 235, 245);
                    }
                }
            }
            x += (g->image.width + 1) * scale;
        }
        return x;
    }
};

struct Cell {
    int x, y, w, h, scale;
};

// Images up to 48 by 48 are tripled and images up to 300 wide are doubled; larger ones stay at
// full size. A 64 by 20 sprite gets 2 and a 320-wide one gets 1.
int scaleFor(const IndexedImage& img) {
    if (img.width <= 48 && img.height <= 48) {
        return 3;
    }
    return img.width <= 300 ? 2 : 1;
}

} // namespace

bool writeContactSheet(const std::string& outDir, const std::string& pngPath) {
    const char* bankFiles[] = {"mball2.sbk",  "mainmenu.sbk", "thefont.sbk", "sfont.sbk",
                               "sysfont.sbk", "candy.sbk",    "chisel2.sbk"};
    const char* pictureFiles[] = {"intro.pcx", "mainmenu.pcx", "highscor.pcx", "mbbkgrnd.pcx",
                                  "bigbolt.pcx"};
    Sheet sheet;
    // The small font is read before anything else because every label on the sheet is drawn with
    // it.
    if (!readSbk(outDir + "/sfont.sbk", sheet.font)) {
        std::fprintf(stderr, "pelloid-assetgen: no sfont.sbk in %s\n", outDir.c_str());
        return false;
    }
    std::vector<std::pair<std::string, SpriteBankImage>> banks;
    for (const char* f : bankFiles) {
        SpriteBankImage bank;
        if (!readSbk(outDir + "/" + f, bank)) {
            std::fprintf(stderr, "pelloid-assetgen: cannot read %s/%s\n", outDir.c_str(), f);
            return false;
        }
        banks.emplace_back(f, std::move(bank));
    }
    std::vector<std::pair<std::string, IndexedImage>> pictures;
    Palette palette{};
    for (const char* f : pictureFiles) {
        IndexedImage img;
        Palette pal;
        if (!readPcx(outDir + "/" + f, img, pal)) {
            std::fprintf(stderr, "pelloid-assetgen: cannot read %s/%s\n", outDir.c_str(), f);
            return false;
        }
        // Only this picture's palette is kept, and it colours every bank and picture on the sheet.
        if (std::string(f) == "mbbkgrnd.pcx") {
            palette = pal;
        }
        pictures.emplace_back(f, std::move(img));
    }

    // Layout: each bank flows left to right in rows; labels under every cell.
    const int sheetW = 1320;
    const int margin = 12;
    const int labelH = 14;
    std::vector<std::vector<Cell>> cells(banks.size());
    std::vector<int> bankTop(banks.size());
    // The palette grid has eight rows on a 24-pixel pitch, starting at margin + 20, so its last
    // row ends at margin + 200. Starting at margin + 232 leaves a gap below it.
    int y = margin + 16 * 12 + 40; // below the palette
    for (size_t b = 0; b < banks.size(); ++b) {
        bankTop[b] = y;
        // The 26 rows hold the bank heading, which is drawn at bankTop + 16.
        y += 26;
        int x = margin;
        int rowH = 0;
        for (const SpriteImage& s : banks[b].second) {
            const int scale = scaleFor(s.image);
            // Cells are at least 28 wide so that short sprites still leave room for their labels.
            // A row wraps when the next cell would pass sheetW - margin, and the next row starts 8
            // below the tallest cell.
            const int w = std::max(s.image.width * scale, 28);
            const int h = s.image.height * scale + labelH;
            if (x + w > sheetW - margin) {
                x = margin;
                y += rowH + 8;
                rowH = 0;
            }
            cells[b].push_back({x, y, w, h, scale});
            x += w + 10;
            rowH = std::max(rowH, h);
        }
        y += rowH + 24;
    }
    const int picturesTop = y;
    // Pictures go two to a row, rounding up: five pictures make three rows of 480 plus 30 for the
    // name.
    const int pictureRows = (int(pictures.size()) + 1) / 2;
    sheet.width = sheetW;
    sheet.height = picturesTop + pictureRows * (480 + 30) + margin;
    // The buffer is zeroed and then painted with the dark background that the cells and text are
    // drawn over.
    sheet.rgba.assign(size_t(sheet.width * sheet.height) * 4, 0);
    sheet.fill(0, 0, sheet.width, sheet.height, 24, 24, 30);

    sheet.text("MASTER PALETTE", margin, margin + 10, 2);
    for (int i = 0; i < 256; ++i) {
        const int px = margin + (i % 32) * 40;
        const int py = margin + 20 + (i / 32) * 24;
        const PaletteColour& c = palette[size_t(i)];
        sheet.fill(px, py, px + 38, py + 12, c.r, c.g, c.b);
        sheet.text(std::to_string(i), px + 2, py + 22, 1);
    }
    for (size_t b = 0; b < banks.size(); ++b) {
        sheet.text(banks[b].first + "  (" + std::to_string(banks[b].second.size()) + ")", margin,
                   bankTop[b] + 16, 2);
        for (size_t i = 0; i < banks[b].second.size(); ++i) {
            const SpriteImage& s = banks[b].second[i];
            const Cell& cell = cells[b][i];
            sheet.image(s.image, palette, cell.x, cell.y, cell.scale, true);
            std::string label = std::to_string(i + 1);
            // Each label is the sprite's 1-based position, followed by its character when the code
            // is nonzero.
            if (s.code != 0) {
                label += std::string(" ") + char(s.code);
            }
            sheet.text(label, cell.x, cell.y + s.image.height * cell.scale + 11, 1);
        }
    }
    for (size_t p = 0; p < pictures.size(); ++p) {
        // Even-numbered pictures sit at margin and odd-numbered ones 656 to the right: 640 for the
        // picture plus a 16 gap.
        const int px = margin + int(p % 2) * (640 + 16);
        const int py = picturesTop + int(p / 2) * (480 + 30);
        sheet.text(pictures[p].first, px, py + 12, 2);
        sheet.image(pictures[p].second, palette, px, py + 18, 1, false);
    }
    return writePng(pngPath, sheet.width, sheet.height, sheet.rgba);
}
