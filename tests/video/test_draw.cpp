// Immediate drawing: sprites refused when they leave the target, glyph lookup and text advance,
// the two-branch line rule and its clipping, filled rectangles.
#include "video_fixture.h"

#include <set>
#include <unistd.h>
#include <utility>

namespace video_test {
namespace {

using Points = std::vector<std::pair<int, int>>;

class DrawTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
    }
    void loadBank(int bank, const std::vector<SpriteRecord>& records) {
        writeFile("draw.sbk", sbkFile(static_cast<std::int64_t>(records.size()), records));
        loadSpriteBank(bank, 0, "draw.sbk");
    }
    // Every pixel of colour `c` on the surface, in row order.
    std::set<std::pair<int, int>> pixelsOf(const IDirectDrawSurface* s, int c) {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < s->height; ++y) {
            for (int x = 0; x < s->width; ++x) {
                if (pixelAt(s, x, y) == c) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }
};

TEST_F(DrawTest, SpritesAreKeyedOrOpaqueAndRefusedWhenTheyLeaveTheTarget) {
    // 2x2: transparent top-left, colour 4 elsewhere (stored bottom row first).
    loadBank(0, {SpriteRecord{2, 2, 0, 0, {4, 4, 0, 4}}});
    fillSurface(display.backgroundSurface, 9);
    drawSprite(1, 10, 10);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 10, 10), 9);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 11, 11), 4);
    drawSpriteOpaque(1, 20, 10);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 20, 10), 0);
    drawSprite(1, 100, 479); // one row below the surface: nothing at all
    drawSprite(1, -1, 100);
    drawSprite(1, 639, 100);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 100, 479), 9);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 0, 100), 9);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 639, 100), 9);
    drawSprite(1, 638, 478); // exactly in the corner
    EXPECT_EQ(pixelAt(display.backgroundSurface, 639, 479), 4);
    const std::vector<std::uint8_t> before = display.backgroundSurface->pixels;
    drawSprite(200, 0, 0);
    EXPECT_EQ(display.backgroundSurface->pixels, before) << "an empty sprite slot draws nothing";
}

TEST_F(DrawTest, GlyphLookupTakesTheFirstMatchAndFindsTheLastSprite) {
    loadBank(1, {solidSprite(4, 5, 1, 'A'), solidSprite(6, 5, 2, 'B'), solidSprite(2, 5, 3, 'A'),
                 solidSprite(3, 5, 4, 'Z')});
    selectFontBank(1);
    EXPECT_EQ(findGlyph('A'), 1);
    EXPECT_EQ(findGlyph('B'), 2);
    EXPECT_EQ(findGlyph('Z'), 4);
    EXPECT_EQ(findGlyph(' '), 0);
    EXPECT_EQ(findGlyph(0), 0); // index 0 is never a glyph
}

TEST_F(DrawTest, TextAdvancesByGlyphWidthPlusSpacingAndHalfTheFirstGlyphForBlanks) {
    // A is 4 wide, B 6 wide and sits 2 above the baseline; there is no blank.
    loadBank(1, {solidSprite(4, 5, 1, 'A'), solidSprite(6, 3, 2, 'B', 2)});
    selectFontBank(1);
    drawText(100, 50, 3, "A B");
    // A: x 100..103, rows 45..49; blank: 4 + 1 then 4 / 2; B at x 107, rows 45..47.
    EXPECT_EQ(pixelAt(display.backgroundSurface, 100, 45), 1);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 103, 49), 1);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 106, 47), 0);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 107, 45), 2);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 112, 47), 2);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 107, 48), 0);
    EXPECT_EQ(textWidth(3, "A B"), 5 + 2 + 7);
    EXPECT_EQ(textWidth(0, "A B"), 0);
    EXPECT_EQ(drawGlyph('Q', 0, 20), 0);
}

TEST_F(DrawTest, CentredTextStartsHalfItsWidthLeftOfTheCentre) {
    // 19 glyphs of 4 + 1 and three blanks of 4 / 2: 101 pixels.
    loadBank(1, {solidSprite(4, 5, 1, 'A')});
    selectFontBank(1);
    const std::string odd = std::string(19, 'A') + "   ";
    ASSERT_EQ(textWidth(22, odd.c_str()), 101);
    drawTextCentred(320, 100, 22, odd.c_str());
    EXPECT_EQ(pixelAt(display.backgroundSurface, 269, 99), 0);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 270, 99), 1); // 320 - 101 / 2
    // A whole string is measured and placed by its own length, trailing blanks included.
    EXPECT_EQ(textWidth(odd), 101) << "a whole string's width";
    drawTextCentred(320, 200, odd);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 269, 199), 0) << "a whole string centred";
    EXPECT_EQ(pixelAt(display.backgroundSurface, 270, 199), 1) << "a whole string centred";
    drawText(30, 300, std::string_view("AAA"));
    EXPECT_EQ(pixelAt(display.backgroundSurface, 43, 299), 1) << "a whole string's last glyph";
    EXPECT_EQ(pixelAt(display.backgroundSurface, 44, 299), 0) << "a whole string ends";
}

TEST_F(DrawTest, LinesFollowTheTwoBranchRule) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    const Case cases[] = {
        {0,
         0,
         10,
         5,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 4}, {10, 4}}},
        {0,
         0,
         5,
         10,
         {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}, {4, 7}, {4, 8}, {5, 9}, {5, 10}}},
        {7, 7, 7, 7, {{7, 7}}},
        {10,
         5,
         0,
         0,
         {{10, 5}, {9, 5}, {8, 5}, {7, 4}, {6, 4}, {5, 3}, {4, 3}, {3, 2}, {2, 2}, {1, 1}, {0, 1}}},
        {3, 0, 3, 3, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        fillSurface(display.backgroundSurface, 0);
        drawLine(display.backgroundSurface, c.x1, c.y1, c.x2, c.y2, 6);
        const std::set<std::pair<int, int>> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(pixelsOf(display.backgroundSurface, 6), expected)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawTest, LinesReachingPastTheEdgesDrawOnlyTheirVisiblePart) {
    IDirectDrawSurface* s = createSurface(8, 4, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    drawLine(s, -2, -2, 3, 3, 5);
    EXPECT_EQ(pixelsOf(s, 5), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    fillSurface(s, 0);
    drawLine(s, 0, 0, 100000, 1, 5); // far beyond the right edge
    drawLine(s, 4, -100000, 5, 100000, 5);
    EXPECT_EQ(pixelAt(s, 7, 0), 5);
    EXPECT_EQ(pixelAt(s, 5, 3), 5); // the steep line's first cross step comes at once
    s->Release();
}

TEST_F(DrawTest, FilledRectanglesExcludeRightAndBottom) {
    fillRect(display.backgroundSurface, 10, 20, 13, 22, 3);
    EXPECT_EQ(pixelsOf(display.backgroundSurface, 3).size(), 6u);
    EXPECT_EQ(pixelAt(display.backgroundSurface, 12, 21), 3);
    fillRect(display.backgroundSurface, 0, 0, 641, 10, 4); // leaves the surface: refused
    EXPECT_TRUE(pixelsOf(display.backgroundSurface, 4).empty());
}

} // namespace
} // namespace video_test
