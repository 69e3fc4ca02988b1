// The main menu: the banner's geometry and letters, the phases and pixels of its steps, the
// 50 ms pacing, the score row, and the click and CTRL+F1 rules.
#include "screens/main_menu.h"

#include "game/game_screen.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

class MainMenuTest : public ScreenTest {
  protected:
    MainMenuTest() : ScreenTest(SCREEN_MAIN_MENU) {}
    void SetUp() override {
        ScreenTest::SetUp();
        score = 0;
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

TEST_F(MainMenuTest, BannerGeometry) {
    buildMenuBanner();
    for (int row = 0; row < BANNER_ROWS; ++row) {
        for (int column = 0; column < BANNER_COLUMNS; ++column) {
            const MenuDot& d = dot(row, column);
            EXPECT_EQ(d.x, 116 + 10 * column);
            EXPECT_EQ(d.y, 41 + 10 * row - 5 * d.lit);
            EXPECT_EQ(d.phase, 10 * row + 20 * column + 30 * d.lit);
            if (row == 0 || row == 6 || column == 0 || column == 40) {
                EXPECT_EQ(d.lit, 0) << row << "," << column;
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
    for (int a = 0; a < 360; ++a) {
        EXPECT_EQ(bannerWobble[a].dx, polarX(0, a, 4));
        EXPECT_EQ(bannerWobble[a].dy, polarY(0, a, 3));
        EXPECT_LE(std::abs(bannerWobble[a].dx), 4);
        EXPECT_LE(std::abs(bannerWobble[a].dy), 3);
    }
}

TEST_F(MainMenuTest, StepsMoveEveryDot30DegreesEvery50Ms) {
    mainMenu::enter();
    fillSurface(display.pictureSurface, 3);
    buildMenuBanner();
    lastBannerStep = 0;
    resetDirtyRects();
    stepMenuBanner();
    for (int row = 0; row < BANNER_ROWS; ++row) {
        for (int column = 0; column < BANNER_COLUMNS; ++column) {
            const MenuDot& d = dot(row, column);
            // A starting phase above 359 comes into range at the first step.
            EXPECT_EQ(d.phase, (10 * row + 20 * column + 30 * d.lit + 30) % 360);
            const int x = d.x + bannerWobble[d.phase].dx;
            const int y = d.y + bannerWobble[d.phase].dy;
            if (!d.lit) {
                EXPECT_EQ(pixelAt(display.backgroundSurface, x, y), 200) << row << "," << column;
            } else {
                EXPECT_EQ(pixelAt(display.backgroundSurface, x + 4, y + 4), 7);
            }
        }
    }
    // The rest of the banner area came from the picture; outside it nothing changed.
    EXPECT_EQ(pixelAt(display.backgroundSurface, 112, 37), 3);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 529, 114), 3);
    EXPECT_NE(pixelAt(display.backgroundSurface, 530, 114), 3);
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

TEST_F(MainMenuTest, LastScoreRowOnlyForAScore) {
    for (int points : {0, 170}) {
        score = points;
        mainMenu::enter();
        bool drawn = false;
        for (int x = 3; x < 20; ++x) {
            drawn = drawn || pixelAt(display.backgroundSurface, x, 5) == 7;
        }
        EXPECT_EQ(drawn, points != 0) << points;
        EXPECT_EQ(pixelAt(display.backgroundSurface, 616, 5), 7); // "V 1.07" is always there
        mainMenu::leave(1);
    }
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
