// The generated art: every picture and sprite bank reads back through the game's own readers as
// it was written, every sprite index the screens and the game draw exists with the size their
// rules depend on, the fonts cover and fit what the screens write, the pictures share one
// palette and carry the ranges the screens rotate, and the generator writes the same bytes on
// every run.
#include "art_files.h"
#include "support/headless_display.h"

#include "platform/ddraw/ddraw.h"
#include "screens/main_menu.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/sprites.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace art_test {
namespace {

const char* const PICTURES[] = {"intro.pcx", "mainmenu.pcx", "highscor.pcx", "mbbkgrnd.pcx",
                                "bigbolt.pcx"};
const char* const BANKS[] = {"mball2.sbk",  "mainmenu.sbk", "thefont.sbk", "sfont.sbk",
                             "sysfont.sbk", "candy.sbk",    "chisel2.sbk"};
const char* const FONTS[] = {"thefont.sbk", "sfont.sbk", "sysfont.sbk", "candy.sbk", "chisel2.sbk"};

Picture picture(const std::string& name) {
    Picture p;
    EXPECT_TRUE(readPicture(dataFile(name), p)) << name;
    return p;
}

std::vector<SpriteRecord> bank(const std::string& name) {
    std::vector<SpriteRecord> b;
    EXPECT_TRUE(readBank(dataFile(name), b)) << name;
    return b;
}

// ---- Through the game's readers: a display on the headless backend, the data directory as
// the working directory (where the game reads its files), given back after every test.

class GameReaders : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (display.directDraw == nullptr) {
            ASSERT_EQ(DirectDrawCreate(nullptr, &display.directDraw, nullptr), DD_OK);
        }
    }
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(dataDir().c_str()), 0);
        freeAllSpriteBanks();
        selectSpriteBank(0);
        selectFontBank(0);
    }
    void TearDown() override {
        freeAllSpriteBanks();
        selectSpriteBank(0);
        selectFontBank(0);
        ASSERT_EQ(chdir(previousDir.c_str()), 0);
    }
    static IDirectDrawSurface* screenSurface() {
        return test_support::createSurface(640, 480, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
    // Loads a bank into slot 0 the way the screens do and makes it the sprite and font bank.
    static void load(const char* file) {
        loadSpriteBank(0, 0, file);
        selectSpriteBank(0);
        selectFontBank(0);
    }
    static const Sprite* sprite(int index) { return spriteBanks[0].sprites[index]; }
    static int width(int index) { return sprite(index)->width; }
    static int height(int index) { return sprite(index)->height; }
    static bool opaque(int index) {
        const Sprite* s = sprite(index);
        for (int y = 0; y < s->height; ++y) {
            for (int x = 0; x < s->width; ++x) {
                if (s->surface->pixels[static_cast<std::size_t>(y * s->surface->pitch + x)] == 0) {
                    return false;
                }
            }
        }
        return true;
    }
    static int textWidthOf(const std::string& text) {
        return textWidth(static_cast<int>(text.size()), text.c_str());
    }
    std::string previousDir;
};

TEST_F(GameReaders, PicturesDecodeThroughTheGameExactlyAsWritten) {
    IDirectDrawSurface* surface = screenSurface();
    for (const char* name : PICTURES) {
        SCOPED_TRACE(name);
        const Picture expected = picture(name);
        ASSERT_EQ(expected.width, 640);
        ASSERT_EQ(expected.height, 480);
        EXPECT_TRUE(expected.paletteMarker);
        std::fill(surface->pixels.begin(), surface->pixels.end(), std::uint8_t{0xEE});
        std::memset(targetPalette, 0, sizeof(targetPalette));
        loadPcx(surface, name, PCX_PALETTE_TARGET, 0, 0);
        for (int y = 0; y < 480; ++y) {
            ASSERT_EQ(0, std::memcmp(&surface->pixels[static_cast<std::size_t>(y * surface->pitch)],
                                     &expected.pixels[static_cast<std::size_t>(y * 640)], 640))
                << "row " << y;
        }
        for (int i = 0; i < 256; ++i) {
            const auto& c = expected.palette[static_cast<std::size_t>(i)];
            ASSERT_EQ(targetPalette[i].peRed, c[0]) << "entry " << i;
            ASSERT_EQ(targetPalette[i].peGreen, c[1]) << "entry " << i;
            ASSERT_EQ(targetPalette[i].peBlue, c[2]) << "entry " << i;
        }
    }
    surface->Release();
}

TEST_F(GameReaders, BanksLoadThroughTheGameExactlyAsWritten) {
    for (const char* name : BANKS) {
        SCOPED_TRACE(name);
        const std::vector<SpriteRecord> expected = bank(name);
        load(name);
        ASSERT_EQ(spriteBanks[0].count, static_cast<int>(expected.size()));
        EXPECT_EQ(sprite(0), nullptr);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const SpriteRecord& e = expected[k];
            const Sprite* s = sprite(static_cast<int>(k) + 1);
            ASSERT_NE(s, nullptr) << "sprite " << k + 1;
            ASSERT_EQ(s->width, e.width);
            ASSERT_EQ(s->height, e.height);
            EXPECT_EQ(s->characterCode, e.code);
            EXPECT_EQ(s->baselineOffset, e.baseline);
            for (int y = 0; y < e.height; ++y) {
                ASSERT_EQ(0,
                          std::memcmp(
                              &s->surface->pixels[static_cast<std::size_t>(y * s->surface->pitch)],
                              &e.pixels[static_cast<std::size_t>(y * e.width)],
                              static_cast<std::size_t>(e.width)))
                    << "sprite " << k + 1 << " row " << y;
            }
        }
    }
}

// ---- mball2.sbk: the game's bank.

TEST_F(GameReaders, EveryGameSpriteIndexExists) {
    load("mball2.sbk");
    ASSERT_GE(spriteBanks[0].count, 166);
    std::vector<int> used = {1, 31, 32, 55, 61};
    for (int i = 3; i <= 28; ++i) {
        used.push_back(i); // bricks, the hit and break flashes, the explosion
    }
    for (int i = 35; i <= 53; ++i) {
        used.push_back(i); // capsules
    }
    for (int i = 56; i <= 60; ++i) {
        used.push_back(i); // the later brick kinds
    }
    for (int i = 64; i <= 143; ++i) {
        used.push_back(i); // paddles, held paddles, gun paddles, arcs
    }
    for (int i = 145; i <= 166; ++i) {
        used.push_back(i); // blast
    }
    for (int i : used) {
        ASSERT_NE(sprite(i), nullptr) << "sprite " << i;
        // Unused slots hold a 2x2 placeholder; a drawn sprite is never that small.
        EXPECT_GT(width(i) * height(i), 4) << "sprite " << i << " is a placeholder";
    }
    for (int i = 1; i <= spriteBanks[0].count; ++i) {
        EXPECT_NE(sprite(i), nullptr) << "the bank is dense: sprite " << i;
    }
}

TEST_F(GameReaders, BricksFlashesAndExplosionsFillACell) {
    load("mball2.sbk");
    std::vector<int> cells = {19, 20, 21};
    for (int kind = 1; kind <= 22; ++kind) {
        cells.push_back(kind <= 6 ? kind + 2
                                  : (kind == 7 ? 19 : (kind <= 17 ? kind + 1 : kind + 38)));
    }
    for (int i = 22; i <= 28; ++i) {
        cells.push_back(i);
    }
    for (int i : cells) {
        EXPECT_EQ(width(i), 30) << "sprite " << i;
        EXPECT_EQ(height(i), 15) << "sprite " << i;
    }
    // Bricks and explosion frames are drawn without colour key: no hole may show black.
    for (int i : cells) {
        if (i != 19 && i != 20 && i != 21) {
            EXPECT_TRUE(opaque(i)) << "sprite " << i;
        }
    }
}

TEST_F(GameReaders, PaddleVariantsLineUpOnThePaddleLine) {
    load("mball2.sbk");
    const int base = width(68);
    ASSERT_GT(base, 0);
    const int widths[5] = {base / 2, base, 2 * base, 3 * base, 4 * base};
    const int paddleY = 450;
    for (int s = 0; s < 5; ++s) {
        for (int f = 0; f < 4; ++f) {
            const int normal = 64 + 4 * s + f;
            const int held = 84 + 4 * s + f;
            const int guns = 104 + 4 * s + f;
            const int arc = 124 + 4 * s + f;
            SCOPED_TRACE("size " + std::to_string(s) + " frame " + std::to_string(f));
            for (int i : {normal, held, guns, arc}) {
                EXPECT_EQ(width(i), widths[s]) << "sprite " << i;
            }
            // All variants end on the same row: the held one is lifted by its height less 14,
            // the gun one by 15, the plain one not at all.
            const int bottom = paddleY + height(normal);
            EXPECT_EQ(bottom, paddleY + 14);
            EXPECT_GE(height(held), 14);
            EXPECT_EQ(paddleY - (height(held) - 14) + height(held), bottom);
            EXPECT_EQ(paddleY - 15 + height(guns), bottom);
            // The arc hangs from 14 above the paddle line down to it.
            EXPECT_EQ(height(arc), 14);
        }
    }
    // The widest paddle still moves between the walls (x 20 to 619).
    EXPECT_LT(4 * base, 619 - 21);
}

TEST_F(GameReaders, SmallSpritesFitWhereTheGameDrawsThem) {
    load("mball2.sbk");
    // Lives: rows of icons 22 apart from x 598 leftward, at y 2 and 10, inside the strip
    // (left, 0)-(620, 16) that the panel restores.
    EXPECT_LE(width(31), 21);
    EXPECT_LE(598 + width(31), 620);
    EXPECT_LE(10 + height(31), 16);
    EXPECT_LE(2 + height(31), 10) << "the two rows must not overlap";
    // Bullet, balls.
    EXPECT_LE(width(32), 8);
    EXPECT_LE(height(32), 16);
    for (int ball : {1, 55, 61}) {
        EXPECT_GE(width(ball), 6) << ball;
        EXPECT_LE(width(ball), 16) << ball;
        EXPECT_EQ(width(ball), height(ball)) << ball;
    }
    // Capsules: all one size, a full rectangle (drawn without colour key), leaving a cell
    // at x 30 c + 19 and bouncing inside x 20..619.
    for (int i = 35; i <= 53; ++i) {
        EXPECT_EQ(width(i), width(35)) << i;
        EXPECT_EQ(height(i), height(35)) << i;
        EXPECT_TRUE(opaque(i)) << i;
    }
    EXPECT_LE(30 * 19 + 19 + width(35), 619);
    EXPECT_LE(height(35), 15);
    // Blast frames: the clamp of a blast keeps a 44x43 frame inside the screen.
    for (int i = 145; i <= 166; ++i) {
        EXPECT_EQ(width(i), 44) << i;
        EXPECT_EQ(height(i), 43) << i;
    }
}

TEST_F(GameReaders, MenuBankHoldsTheBannerDotAndThePointers) {
    load("mainmenu.sbk");
    for (int i : {1, 4, 6}) {
        ASSERT_NE(sprite(i), nullptr) << i;
    }
    // Every lit dot, at any point of its wobble, stays in the banner area the menu restores.
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 39; ++c) {
            const int x = 116 + 10 * c;
            const int y = 36 + 10 * r;
            EXPECT_GE(x - 4, 112);
            EXPECT_LE(x + 4 + width(1), 530);
            EXPECT_GE(y - 3, 37);
            EXPECT_LE(y + 3 + height(1), 115);
        }
    }
    // The editor's pointer is drawn at x up to 599 and y up to 447 and must fit the screen.
    for (int i : {4, 6}) {
        EXPECT_LE(599 + width(i), 640) << i;
        EXPECT_LE(447 + height(i), 480) << i;
    }
}

// ---- Fonts.

TEST_F(GameReaders, EveryFontHasEveryPrintableCharacter) {
    for (const char* name : FONTS) {
        SCOPED_TRACE(name);
        load(name);
        for (int c = 33; c < 127; ++c) {
            EXPECT_NE(findGlyph(static_cast<signed char>(c)), 0) << "'" << char(c) << "'";
        }
        // A blank is half the first glyph: wide enough to read as a word gap.
        EXPECT_GE(width(1) / 2, 2);
    }
}

// Highest row above and lowest row below the baseline over all glyphs of the loaded font.
struct Extent {
    int ascent = 0;
    int descent = 0;
    int widest = 0;
};

Extent fontExtent() {
    Extent e;
    for (int i = 1; i <= spriteBanks[0].count; ++i) {
        const Sprite* g = spriteBanks[0].sprites[i];
        e.ascent = std::max(e.ascent, g->height + g->baselineOffset);
        e.descent = std::max(e.descent, -g->baselineOffset);
        e.widest = std::max(e.widest, g->width);
    }
    return e;
}

TEST_F(GameReaders, SmallFontFitsTheMenuAndEditorLines) {
    load("sfont.sbk");
    const Extent e = fontExtent();
    EXPECT_LE(e.ascent, 10) << "the top line stands on baseline 10";
    EXPECT_LE(e.descent, 5) << "the last line stands on baseline 475";
    EXPECT_LE(e.ascent + e.descent, 10) << "lines are 10 apart";
    // The version at x 615: the last glyph must end inside the screen (its spacing may not).
    EXPECT_LE(615 + textWidthOf(menuVersionText()) - 1, 640);
    // A 109-character line of prose across the screen from x 3.
    const std::string line = "Pelloid may be copied and given away freely as long as it stays "
                             "whole; no part of it may be sold. Enjoy it!!!";
    ASSERT_EQ(line.size(), 109u);
    EXPECT_LE(3 + textWidthOf(line) - 1, 640);
    EXPECT_LE(3 + textWidthOf(MENU_TERMS_TEXT) - 1, 640) << "the menu's distribution line";
    EXPECT_LE(3 + textWidthOf(MENU_NOTICE_TEXT) - 1, 640) << "the menu's notice line";
}

TEST_F(GameReaders, LargeFontFitsTheScorePanelAndTheMenuLines) {
    load("thefont.sbk");
    // Score digits from x 30 on baseline 31, inside the panel strip (20, 0)-(20 + 35 n, 32).
    int widestDigit = 0;
    for (char d = '0'; d <= '9'; ++d) {
        const Sprite* g = sprite(findGlyph(d));
        EXPECT_GE(31 - g->baselineOffset - g->height, 0) << d;
        EXPECT_LE(31 - g->baselineOffset, 32) << d;
        widestDigit = std::max(widestDigit, g->width);
    }
    for (int n = 1; n <= 9; ++n) {
        EXPECT_LE(30 + n * (widestDigit + 1), 20 + 35 * n) << n << " digits";
    }
    // Up to 22 capitals centred at 317 on the menu; the alphabet sets the average width.
    const int alphabet = textWidthOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_LE(alphabet * 22 / 26, 2 * 317 - 8);
    const int widest = textWidthOf(menuTitleText());
    EXPECT_GE(317 - widest / 2, 0);
    EXPECT_LE(317 - widest / 2 + widest, 640);
    // The two menu lines at baselines 210 and 250 do not touch.
    const Extent e = fontExtent();
    EXPECT_LT(e.ascent + e.descent, 40);
}

TEST_F(GameReaders, ScrollerFontFitsItsStrip) {
    load("chisel2.sbk");
    // Glyphs enter at x 600 on baseline 470 of the strip (36, 440)-(639, 475), whose four
    // rightmost columns are never shifted: a glyph must end before them.
    for (int i = 1; i <= spriteBanks[0].count; ++i) {
        const Sprite* g = sprite(i);
        EXPECT_GE(470 - g->baselineOffset - g->height, 440) << "'" << char(g->characterCode) << "'";
        EXPECT_LE(470 - g->baselineOffset, 475) << "'" << char(g->characterCode) << "'";
        EXPECT_LE(600 + g->width, 635) << "'" << char(g->characterCode) << "'";
    }
}

TEST_F(GameReaders, ReportFontFitsTheIntroLines) {
    load("candy.sbk");
    const Extent e = fontExtent();
    EXPECT_LE(e.ascent + e.descent, 20) << "report lines are 20 apart";
    for (const char* text :
         {"HARDWARE ACCELERATION FOUND", "REFRESH RATE ABOVE 60 MHZ", "NO HARDWARE ACCELERATION"}) {
        EXPECT_LE(180 + textWidthOf(text) - 1, 640) << text;
    }
    EXPECT_LE(210 + textWidthOf("DEFAULT TO >COMPATIBLE< MODE") - 1, 640);
    const int centred = textWidthOf("SEND COMMENTS, BUGS, AND GREETINGS TO GET");
    EXPECT_GE(320 - centred / 2, 0);
    EXPECT_LE(320 - centred / 2 + centred, 640);
    EXPECT_LE(20 + textWidthOf("VIDEO CARD:"), 180);
}

TEST_F(GameReaders, TableFontFitsTheHighScoreRows) {
    load("sysfont.sbk");
    // Rows 20 apart; the frame of a new entry runs from 14 above to 5 below the baseline.
    const Extent e = fontExtent();
    EXPECT_LE(e.ascent, 13);
    EXPECT_LE(e.descent, 5);
    // The longest fixed rows from x 10 and the best score ending at x 630.
    for (const char* row :
         {" *****--------------------------*****", " \\\\\\This is a 100% Direct X game.///",
          "           ///Hope you like it!\\\\\\"}) {
        EXPECT_LE(10 + textWidthOf(row), 630 - textWidthOf("150")) << row;
    }
    // A typed name of 30 wide letters and its cursor from x 70.
    EXPECT_LE(71 + textWidthOf(std::string(30, 'W')) + textWidthOf("_"), 640);
}

// ---- Palette and colour ranges.

std::set<int> coloursIn(const Picture& p, int x0, int y0, int x1, int y1) {
    std::set<int> used;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            used.insert(p.at(x, y));
        }
    }
    return used;
}

bool anyIn(const std::set<int>& used, int first, int last) {
    return std::any_of(used.begin(), used.end(), [&](int c) { return c >= first && c <= last; });
}

TEST(ArtPalette, AllPicturesShareOneMasterPalette) {
    const Picture first = picture(PICTURES[0]);
    for (const char* name : PICTURES) {
        EXPECT_EQ(picture(name).palette, first.palette) << name;
    }
    EXPECT_EQ(first.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(ArtPalette, SparkRunsFadeOut) {
    const Picture game = picture("mbbkgrnd.pcx");
    for (int start : {16, 95, 119, 176}) {
        int previous = INT_MAX;
        for (int i = start; i < start + 7; ++i) {
            const auto& c = game.palette[static_cast<std::size_t>(i)];
            const int brightness = c[0] + c[1] + c[2];
            EXPECT_LT(brightness, previous) << "entry " << i;
            previous = brightness;
        }
        EXPECT_LT(previous, 240) << "run " << start << " ends dim";
    }
}

TEST(ArtPalette, RotatedRangesAreVariedAndUsedByTheirPictures) {
    const Picture menu = picture("mainmenu.pcx");
    const Picture scores = picture("highscor.pcx");
    const Picture game = picture("mbbkgrnd.pcx");
    const Picture intro = picture("intro.pcx");
    for (auto [first, last] : {std::pair{48, 63}, std::pair{200, 207}, std::pair{224, 231}}) {
        std::set<std::array<std::uint8_t, 3>> colours;
        for (int i = first; i <= last; ++i) {
            colours.insert(menu.palette[static_cast<std::size_t>(i)]);
        }
        EXPECT_GE(colours.size(), 4u)
            << "a rotation of " << first << ".." << last << " has to show";
    }
    const std::set<int> menuColours = coloursIn(menu, 0, 0, 640, 480);
    EXPECT_TRUE(anyIn(menuColours, 48, 63));
    EXPECT_TRUE(anyIn(menuColours, 200, 207));
    EXPECT_TRUE(anyIn(coloursIn(scores, 0, 0, 640, 480), 200, 207));
    EXPECT_TRUE(anyIn(coloursIn(game, 0, 0, 640, 480), 224, 231));
    // The intro blacks out 48..168 for its bars and pulses 189: its picture uses no bar entry
    // and does use the pulse.
    const std::set<int> introColours = coloursIn(intro, 0, 0, 640, 480);
    EXPECT_FALSE(anyIn(introColours, 48, 168));
    EXPECT_TRUE(introColours.count(189) == 1);
}

// A bank drawn on a screen must not take colours that screen rotates.
TEST(ArtPalette, BanksAvoidTheRangesTheirScreensRotate) {
    struct Rule {
        const char* bank;
        std::vector<std::pair<int, int>> avoid;
    };
    const std::vector<Rule> rules = {
        {"mball2.sbk", {{224, 231}}},
        {"mainmenu.sbk", {{48, 63}, {200, 207}, {224, 231}}},
        {"thefont.sbk", {{48, 63}, {200, 207}, {224, 231}}},
        {"sfont.sbk", {{48, 63}, {200, 207}, {224, 231}}},
        {"sysfont.sbk", {{200, 207}}},
        {"candy.sbk", {{48, 168}, {189, 189}}},
        {"chisel2.sbk", {{48, 168}, {189, 189}}},
    };
    for (const Rule& rule : rules) {
        for (const SpriteRecord& s : bank(rule.bank)) {
            for (std::uint8_t c : s.pixels) {
                for (auto [first, last] : rule.avoid) {
                    ASSERT_FALSE(c >= first && c <= last)
                        << rule.bank << " uses " << int(c) << " (sprite of character "
                        << int(s.code) << ")";
                }
            }
        }
    }
}

// ---- Picture layouts.

TEST(ArtLayout, IntroScrollerStripIsTheSameInEveryColumn) {
    // The intro shifts the strip left and feeds it from its right edge, so a backdrop that
    // changed from column to column would smear.
    const Picture intro = picture("intro.pcx");
    for (int y = 440; y < 475; ++y) {
        for (int x = 36; x < 640; ++x) {
            ASSERT_EQ(intro.at(x, y), intro.at(639, y)) << x << ", " << y;
        }
    }
}

TEST(ArtLayout, BannerAreaIsDarkSoTheDotsShow) {
    const Picture menu = picture("mainmenu.pcx");
    for (int y = 37; y < 115; ++y) {
        for (int x = 112; x < 530; ++x) {
            const auto& c = menu.palette[menu.at(x, y)];
            ASSERT_LT(c[0] + c[1] + c[2], 150) << x << ", " << y;
        }
    }
}

TEST(ArtLayout, MenuPlateIsCentredWhereTheLargeLinesAre) {
    // The menu centres its two large lines at x 317. The plate behind them is edged in the
    // flowing entries 48..63, which nothing else between the banner and the horizon uses.
    const Picture menu = picture("mainmenu.pcx");
    int left = 640;
    int right = -1;
    for (int y = 122; y < 330; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (menu.at(x, y) >= 48 && menu.at(x, y) <= 63) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LE(left, right) << "the menu picture has a plate edged in the flowing entries";
    EXPECT_EQ(317 - left, right + 1 - 317)
        << "the plate reaches as far left of 317 as right of it (" << left << ".." << right << ")";
}

TEST(ArtLayout, BoltStaysInItsCornerAndEndsAtItsMiddle) {
    const Picture bolt = picture("bigbolt.pcx");
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x >= 159 || y >= 479) {
                ASSERT_EQ(bolt.at(x, y), 0) << x << ", " << y;
            }
        }
    }
    // The game hangs the bolt so that the middle of its bottom row touches the brick.
    bool footAtMiddle = false;
    for (int x = 159 / 2 - 2; x <= 159 / 2 + 2; ++x) {
        footAtMiddle = footAtMiddle || bolt.at(x, 478) != 0;
    }
    EXPECT_TRUE(footAtMiddle);
    EXPECT_FALSE(anyIn(coloursIn(bolt, 0, 0, 159, 479), 224, 231));
}

TEST(ArtLayout, IconsAreRgbaPngsOfTheirSize) {
    for (int size : {48, 64, 128, 256}) {
        Bytes png;
        ASSERT_TRUE(readBytes(dataFile("icons/pelloid-" + std::to_string(size) + ".png"), png));
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        const auto be32 = [&](std::size_t at) {
            return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        };
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
        EXPECT_EQ(png[25], 6) << "RGBA";
    }
}

} // namespace
} // namespace art_test
