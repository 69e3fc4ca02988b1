// The main menu: the banner's geometry and letters, the phases and pixels of its steps, the
// 50 ms pacing, the score row, and the click and CTRL+F1 rules.
#include "screens/main_menu.h"

#include "game/game_screen.h"
#include "screens_fixture.h"
#include "services/clock.h"

#include <string>
#include <vector>

namespace screens_test {
namespace {

class MainMenuTest : public ScreenTest {
  protected:
    MainMenuTest() : ScreenTest(SCREEN_MAIN_MENU) {}
    void SetUp() override {
        ScreenTest::SetUp();
        session.score = 0;
        // The lit dot is sprite 1 of "mainmenu.sbk"; both fonts have a few solid glyphs.
        writeFile("mainmenu.sbk", fontFile({{0, 9}}));
        const std::vector<std::pair<char, int>> glyphs = {{'L', 5}, {'V', 5}, {'0', 5},
                                                          {'1', 5}, {'7', 5}, {'P', 5}};
        writeFile("thefont.sbk", fontFile(glyphs));
        writeFile("sfont.sbk", fontFile(glyphs));
    }
    static const MenuDot& dot(int row, int column) {
        return menuBanner.dots[row * BANNER_COLUMNS + column];
    }
};

// Fills the banner and its wobble table with values no rule gives, so that only what a build
// writes is seen.
void scrambleBanner() {
    for (MenuDot& d : menuBanner.dots) {
        d = MenuDot{-99, -99, -99, -99};
    }
    for (WobbleOffset& w : bannerWobble) {
        w = WobbleOffset{-99, -99};
    }
}

TEST_F(MainMenuTest, BannerGeometry) {
    scrambleBanner();
    buildMenuBanner();
    // Dots at rest: 10 apart from (116, 41), a lit dot 5 higher; the phase 10 a row, 20 a
    // column, 30 more when lit.
    struct Rest {
        int row, column, lit, x, y, phase;
    };
    const Rest rests[] = {
        {0, 0, 0, 116, 41, 0},    {0, 40, 0, 516, 41, 800},  {6, 20, 0, 316, 101, 460},
        {1, 3, 1, 146, 46, 100},  {3, 11, 0, 226, 71, 250},  {3, 13, 1, 246, 66, 320},
        {5, 36, 1, 476, 86, 800}, {6, 40, 0, 516, 101, 860},
    };
    for (const Rest& r : rests) {
        const MenuDot& d = dot(r.row, r.column);
        const std::string where = std::to_string(r.row) + "," + std::to_string(r.column);
        EXPECT_EQ(d.lit, r.lit) << "banner dot " << where << " lit";
        EXPECT_EQ(d.x, r.x) << "banner dot " << where << " x";
        EXPECT_EQ(d.y, r.y) << "banner dot " << where << " y";
        EXPECT_EQ(d.phase, r.phase) << "banner dot " << where << " phase";
    }
    for (int row = 0; row < BANNER_ROWS; ++row) {
        for (int column = 0; column < BANNER_COLUMNS; ++column) {
            if (row == 0 || row == 6 || column == 0 || column == 40) {
                EXPECT_EQ(dot(row, column).lit, 0)
                    << "the banner's edge is unlit: " << row << "," << column;
            }
        }
    }
    // Seven letters, five dots high, with unlit columns between them.
    int letters = 0;
    bool inLetter = false;
    for (int column = 0; column < BANNER_COLUMNS; ++column) {
        bool lit = false;
        for (int row = 0; row < BANNER_ROWS; ++row) {
            lit = lit || dot(row, column).lit;
        }
        if (lit && !inLetter) {
            ++letters;
            bool top = false, bottom = false;
            for (int c = column; c < BANNER_COLUMNS && c < column + 5; ++c) {
                top = top || dot(1, c).lit;
                bottom = bottom || dot(5, c).lit;
            }
            EXPECT_TRUE(top && bottom) << "letter " << letters;
        }
        inLetter = lit;
    }
    EXPECT_EQ(letters, 7);
    // The wobble: 4 cos a / 1024 and 3 sin a / 1024 on the 1024-scaled tables, truncated
    // toward zero (cos 180 is -1023, so dx stops at -3; sin 90 is 1023, so dy stops at 2).
    struct Wobble {
        int a, dx, dy;
    };
    const Wobble wobbles[] = {{0, 4, 0},    {30, 3, 1},   {45, 2, 2},   {60, 2, 2},
                              {90, 0, 2},   {110, -1, 2}, {130, -2, 2}, {150, -3, 1},
                              {180, -3, 0}, {270, 0, -2}, {300, 1, -2}, {359, 3, 0}};
    for (const Wobble& w : wobbles) {
        EXPECT_EQ(bannerWobble[w.a].dx, w.dx) << "banner wobble dx at " << w.a << " degrees";
        EXPECT_EQ(bannerWobble[w.a].dy, w.dy) << "banner wobble dy at " << w.a << " degrees";
    }
    for (int a = 0; a < 360; ++a) {
        EXPECT_LE(std::abs(bannerWobble[a].dx), 4) << a;
        EXPECT_LE(std::abs(bannerWobble[a].dy), 2) << a;
    }
}

TEST_F(MainMenuTest, StepsMoveEveryDot30DegreesEvery50Ms) {
    scrambleBanner();
    lastBannerStep = currentTimeMs();
    mainMenu::enter();
    // Entering builds the banner and shows its first step at once: dot (0, 0) at phase 30.
    EXPECT_EQ(dot(0, 0).x, 116) << "entering the menu builds the banner";
    EXPECT_EQ(dot(0, 0).phase, 30) << "entering the menu takes the banner's first step";
    EXPECT_EQ(bannerWobble[30].dx, 3) << "entering the menu builds the wobble table";
    for (const IDirectDrawSurface* s : {display.backgroundSurface, display.frontSurface}) {
        EXPECT_EQ(pixelAt(s, 119, 42), 200) << "the first banner step is on the screen at once";
    }
    fillSurface(display.pictureSurface, 3);
    buildMenuBanner();
    lastBannerStep = 0;
    resetDirtyRects();
    stepMenuBanner();
    // The wobble at the phases a step reaches (all multiples of 10): 4 cos a / 1024 and
    // 3 sin a / 1024 on the 1024-scaled tables, truncated toward zero, worked by hand.
    const int wobbleDx[36] = {4,  3,  3,  3,  3,  2,  2,  1,  0, 0, 0, -1, -1, -2, -3, -3, -3, -3,
                              -3, -3, -3, -3, -3, -2, -2, -1, 0, 0, 0, 1,  1,  2,  3,  3,  3,  3};
    const int wobbleDy[36] = {0, 0, 1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  2,  1,  1,  1,  0,
                              0, 0, -1, -1, -1, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1, -1, -1, 0};
    for (int row = 0; row < BANNER_ROWS; ++row) {
        for (int column = 0; column < BANNER_COLUMNS; ++column) {
            const MenuDot& d = dot(row, column);
            // At rest: phase 10r + 20c (30 more when lit) at (116 + 10c, 41 + 10r), a lit dot 5
            // higher; a step turns it 30 degrees and brings it into 0-359.
            const int phase = (10 * row + 20 * column + (d.lit ? 30 : 0) + 30) % 360;
            EXPECT_EQ(d.phase, phase)
                << "a banner step turns dot " << row << "," << column << " by 30 degrees";
            const int x = 116 + 10 * column + wobbleDx[phase / 10];
            const int y = (d.lit ? 36 : 41) + 10 * row + wobbleDy[phase / 10];
            if (!d.lit) {
                EXPECT_EQ(pixelAt(display.backgroundSurface, x, y), 200)
                    << "banner dot " << row << "," << column << " at its rest place plus the "
                    << "wobble of phase " << phase;
            } else {
                EXPECT_EQ(pixelAt(display.backgroundSurface, x + 4, y + 4), 7)
                    << "lit banner dot " << row << "," << column << " at its rest place plus "
                    << "the wobble of phase " << phase;
            }
        }
    }
    // Some dots where the first step puts them: (row, column) at rest (116 + 10c, 41 + 10r,
    // 5 higher when lit), phase 10r + 20c (+ 30 lit) + 30, offset from the wobble table.
    struct Placed {
        int row, column, x, y;
    };
    const Placed placed[] = {
        {0, 0, 119, 42},   // phase 30: (3, 1)
        {0, 40, 515, 43},  // phase 800 + 30 = 830, brought to 110: (-1, 2)
        {6, 20, 314, 103}, // phase 460 + 30 = 490, brought to 130: (-2, 2)
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(pixelAt(display.backgroundSurface, p.x, p.y), 200)
            << "banner dot " << p.row << "," << p.column << " at " << p.x << "," << p.y;
    }
    // The lit dot of row 1, column 3: rest (146, 46), phase 130 after the step, (-2, 2): its
    // sprite's top-left corner at (144, 48).
    ASSERT_EQ(dot(1, 3).lit, 1);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 144, 48), 7) << "lit banner dot at 144,48";
    EXPECT_NE(pixelAt(display.backgroundSurface, 144, 47), 7) << "lit banner dot at 144,48";
    EXPECT_NE(pixelAt(display.backgroundSurface, 143, 48), 7) << "lit banner dot at 144,48";
    // The rest of the banner area came from the picture; outside it nothing changed.
    EXPECT_EQ(pixelAt(display.backgroundSurface, 112, 37), 3);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 529, 114), 3);
    EXPECT_NE(pixelAt(display.backgroundSurface, 530, 114), 3);
    for (auto [x, y] : {std::pair{111, 50}, {112, 36}, {300, 115}, {530, 50}}) {
        EXPECT_NE(pixelAt(display.backgroundSurface, x, y), 3)
            << "the banner step copies only the area (112, 37)-(530, 115): " << x << "," << y;
    }
    // Both buffers will restore the banner area.
    for (const DirtyRectList& list : dirtyLists) {
        ASSERT_EQ(list.count, 1);
        EXPECT_EQ(list.rects[0].left, 112);
        EXPECT_EQ(list.rects[0].top, 37);
        EXPECT_EQ(list.rects[0].right, 530);
        EXPECT_EQ(list.rects[0].bottom, 115);
    }

    const int phase = dot(3, 3).phase;
    advanceHeadlessClock(49);
    stepMenuBanner();
    EXPECT_EQ(dot(3, 3).phase, phase);
    advanceHeadlessClock(1);
    stepMenuBanner();
    EXPECT_EQ(dot(3, 3).phase, (phase + 30) % 360);
    mainMenu::leave(1);
}

// The rows of the static picture, each at its place and in its font, the "Last Score - " row
// only for a score, in full decimal; and a paint lasts seven frame periods either way.
TEST_F(MainMenuTest, PaintRowsAndTheLastScore) {
    const std::string characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:!-'";
    writeFile("sfont.sbk", codedFontFile(characters, 5));
    // The large font in glyphs 7 wide, so its rows cannot pass for the small font's.
    writeFile("thefont.sbk", codedFontFile(characters, 7));
    struct Case {
        int score;
        const char* digits;
    };
    for (const Case c : {Case{0, ""}, Case{1, "1"}, Case{170, "170"}, Case{1000005, "1000005"}}) {
        session.score = c.score;
        setDrawTarget(nullptr); // the menu paints into its background whatever came before
        mainMenu::enter();
        const IDirectDrawSurface* bg = display.backgroundSurface;
        // "Last Score - " in glyphs advancing 6 and blanks of 2: the digits start at x 69.
        EXPECT_EQ(glyphAt(bg, 'L', 3, 10), c.score != 0) << "Last Score row for " << c.score;
        if (c.score != 0) {
            EXPECT_TRUE(glyphAt(bg, 'S', 29, 10)) << "Last Score row";
            EXPECT_TRUE(glyphAt(bg, '-', 61, 10)) << "Last Score row";
        }
        const std::string digits = c.digits;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            EXPECT_TRUE(glyphAt(bg, digits[i], 69 + 6 * static_cast<int>(i), 10))
                << "digit " << i << " of the last score " << c.score;
        }
        for (int x = 69 + 6 * static_cast<int>(digits.size()); x < 200; ++x) {
            EXPECT_EQ(pixelAt(bg, x, 9), 0) << "nothing after the last score " << c.score;
        }
        const std::vector<PlacedText> rows = {
            {"version", 'V', 615, 10},
            {"author credit", 'b', 485, 130},
            {"legal notice", 'P', 3, 465},
            {"distribution terms", 'F', 3, 475},
            // Centred on x 317 in glyphs advancing 8 and blanks of 3: 161 and 137 pixels.
            {"the game it is based on", 'P', 237, 210},
            {"its authors", 'L', 249, 250},
        };
        EXPECT_TRUE(textsAt(bg, rows)) << "the menu's texts, score " << c.score;
        for (const IDirectDrawSurface* shown : {display.frontSurface, display.backSurface}) {
            EXPECT_EQ(pixelAt(shown, 615, 9), codedColour('V'))
                << "the painted picture is copied onto the front and back surfaces";
        }
        // Compatible mode paces by the 17 ms clock: seven rows, seven frame periods.
        display.vblankPacing = 0;
        display.compatibleMode = 1;
        display.lastFrameTime = currentTimeMs();
        const std::uint32_t start = currentTimeMs();
        mainMenu::paint();
        EXPECT_EQ(currentTimeMs() - start, 7u * 17u)
            << "the menu paint waits one frame period before each of its seven rows, score "
            << c.score;
        display.vblankPacing = 1;
        display.compatibleMode = 0;
        mainMenu::leave(1);
    }
}

// The paint table gives the length of each fixed line; the version is the game's "V 1.07".
TEST_F(MainMenuTest, FixedLinesHaveTheLengthsOfThePaintTable) {
    const struct {
        const char* what;
        std::string text;
        std::size_t length;
    } lines[] = {
        {"author credit", MENU_CREDIT_TEXT, 19},
        {"legal notice", MENU_NOTICE_TEXT, 59},
        {"distribution terms", MENU_TERMS_TEXT, 109},
        {"the line naming the game it is based on", menuTitleText(), 22},
        {"the line naming its authors", MENU_PROMPT_TEXT, 19},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(line.text.size(), line.length)
            << "the menu's " << line.what << " is " << line.length << " characters: \"" << line.text
            << "\"";
    }
    EXPECT_EQ(menuVersionText(), "V 1.07") << "the menu's version line";
}

// Every frame turns palette entries 48..63 up by one; every banner step (50 ms) turns the dot
// colours 200..207 down by one.
TEST_F(MainMenuTest, FramesTurnThePaletteRanges) {
    mainMenu::enter();
    for (int i = 0; i < 256; ++i) {
        currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 0, 0, 0};
    }
    lastBannerStep = currentTimeMs();
    mainMenu::frame(); // no banner step: under 50 ms since the last
    EXPECT_EQ(currentPalette[48].peRed, 63) << "entry 48 takes 63 at each menu frame";
    EXPECT_EQ(currentPalette[49].peRed, 48) << "entries 48..63 move up by one";
    EXPECT_EQ(currentPalette[63].peRed, 62) << "entries 48..63 move up by one";
    EXPECT_EQ(currentPalette[64].peRed, 64) << "entry 64 is outside the menu's range";
    EXPECT_EQ(currentPalette[47].peRed, 47) << "entry 47 is outside the menu's range";
    EXPECT_EQ(currentPalette[200].peRed, 200) << "no banner step, no dot colour turn";
    advanceHeadlessClock(50);
    mainMenu::frame();
    EXPECT_EQ(currentPalette[200].peRed, 201) << "a banner step turns 200..207 down by one";
    EXPECT_EQ(currentPalette[207].peRed, 200) << "entry 207 takes 200";
    EXPECT_EQ(currentPalette[208].peRed, 208) << "entry 208 is outside the dot colours";
    EXPECT_EQ(currentPalette[48].peRed, 62) << "a second frame, a second turn";
    PALETTEENTRY shown[256];
    display.palette->GetEntries(0, 0, 256, shown);
    EXPECT_EQ(shown[48].peRed, 62) << "the turned entries are applied";
    EXPECT_EQ(shown[207].peRed, 200) << "the turned entries are applied";
    // The stepped banner reaches both buffers: after the next frame the screen shows what the
    // background holds in the banner area.
    mainMenu::frame();
    for (int y = 37; y < 115; ++y) {
        for (int x = 112; x < 530; ++x) {
            ASSERT_EQ(pixelAt(display.frontSurface, x, y), pixelAt(display.backgroundSurface, x, y))
                << "the banner on the screen at " << x << "," << y;
        }
    }
    mainMenu::leave(1);
}

TEST_F(MainMenuTest, ClicksAndKeys) {
    struct Case {
        int key;
        int ctrl;
        bool editor;
    };
    const Case cases[] = {
        {VK_F1, 1, true},       {VK_F1, 0, false},        {VK_F2, 1, false},
        {'E', 1, false},        {0x100 | VK_F1, 1, true}, // only the low byte counts
        {VK_CONTROL, 1, false},
    };
    for (const Case& c : cases) {
        screenChangePending = 0;
        input.ctrlHeld = c.ctrl;
        mainMenu::onKey(c.key);
        EXPECT_EQ(screenChangePending == 1 && nextScreen == SCREEN_BOARD_EDITOR, c.editor)
            << c.key << " ctrl " << c.ctrl;
    }
    mainMenu::enter();
    screenChangePending = 0;
    input.mouseButton = 2;
    mainMenu::frame();
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(screenChangePending, 0);
    input.mouseButton = 1;
    mainMenu::frame();
    EXPECT_EQ(input.mouseButton, 0);
    EXPECT_EQ(screenChangePending, 1);
    EXPECT_EQ(nextScreen, SCREEN_GAME);
    mainMenu::leave(1);
}

} // namespace
} // namespace screens_test
