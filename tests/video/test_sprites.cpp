// Sprite banks: the .sbk records, bottom-up rows, refusal of bad counts and sizes, freeing,
// grabbing, and the reload of video-memory banks after the surfaces were lost.
#include "video_fixture.h"

#include <unistd.h>

namespace video_test {
namespace {

// Banks are read from the working directory, as the game reads them.
class SpriteBankTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
    }
    std::string bankFile(const std::string& name, const Bytes& bytes) {
        writeFile(name, bytes);
        return name;
    }
    const Sprite* sprite(int bank, int index) { return spriteBanks[bank].sprites[index]; }
};

// A 2x3 sprite whose stored rows are, bottom first: 1 2 / 3 4 / 5 0.
const SpriteRecord STEPS{2, 3, 'A', -2, {1, 2, 3, 4, 5, 0}};

TEST_F(SpriteBankTest, RecordsBecomeColourKeyedSpritesWithRowsBottomUp) {
    const std::string path = bankFile("steps.sbk", sbkFile(2, {STEPS, solidSprite(3, 1, 9)}));
    selectSpriteBank(1);
    loadSpriteBank(0, 1, path.c_str());
    EXPECT_EQ(currentBank, 1); // the selection is given back
    const SpriteBank& bank = spriteBanks[0];
    EXPECT_EQ(bank.count, 2);
    EXPECT_EQ(bank.useVideoMemory, 1);
    EXPECT_STREQ(bank.fileName, path.c_str());
    EXPECT_EQ(bank.sprites[0], nullptr);
    const Sprite* s = sprite(0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->height, 3);
    EXPECT_EQ(s->characterCode, 'A');
    EXPECT_EQ(s->baselineOffset, -2);
    EXPECT_EQ(s->pitch, s->surface->pitch);
    EXPECT_TRUE(s->surface->colourKeyed);
    EXPECT_TRUE(s->surface->caps & DDSCAPS_VIDEOMEMORY);
    // The first stored pixel is the bottom-left one.
    EXPECT_EQ(pixelAt(s->surface, 0, 2), 1);
    EXPECT_EQ(pixelAt(s->surface, 1, 2), 2);
    EXPECT_EQ(pixelAt(s->surface, 0, 0), 5);
    EXPECT_EQ(pixelAt(s->surface, 1, 0), 0);
    EXPECT_EQ(sprite(0, 2)->width, 3);
}

TEST_F(SpriteBankTest, SystemMemoryBanksStayOutOfVideoMemory) {
    loadSpriteBank(2, 0, bankFile("sys.sbk", sbkFile(1, {STEPS})).c_str());
    EXPECT_TRUE(sprite(2, 1)->surface->caps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_FALSE(sprite(2, 1)->surface->caps & DDSCAPS_VIDEOMEMORY);
}

// A bank the game cannot play without ends it with exit code 1 after a message box that names
// the file, what is wrong with it and the folder it was looked for in (the headless backend
// writes each box it shows to stderr).
struct UnusableBank {
    const char* what;
    Bytes bytes; // empty with `missing`
    bool missing;
    const char* problem;
};

Bytes cutInsideSecondHeader() {
    Bytes cut = sbkFile(2, {STEPS, STEPS});
    cut.resize(4 + 19 + 3); // the count, record 1 (13 + 6 bytes), 3 bytes of record 2
    return cut;
}

TEST_F(SpriteBankTest, UnusableBanksEndTheGameWithAMessageNamingTheFileAndFolder) {
    const UnusableBank cases[] = {
        {"missing", {}, true, "is missing"},
        {"empty", Bytes{}, false, "is empty"},
        {"count cut", Bytes{1, 0}, false, "is damaged \\(too short to hold its sprite count\\)"},
        {"count 0", sbkFile(0, {STEPS}), false, "is damaged \\(it claims 0 sprites\\)"},
        {"count -1", sbkFile(-1, {STEPS}), false, "is damaged \\(it claims -1 sprites\\)"},
        {"count 255", sbkFile(255, {STEPS}), false, "is damaged \\(it claims 255 sprites\\)"},
        {"count 0x80000000", sbkFile(0x80000000LL, {STEPS}), false,
         "is damaged \\(it claims -2147483648 sprites\\)"},
        {"fewer records than counted", sbkFile(3, {STEPS, STEPS}), false,
         "is damaged \\(it ends inside sprite 3 of 3\\)"},
        {"header cut", cutInsideSecondHeader(), false,
         "is damaged \\(it ends inside sprite 2 of 2\\)"},
        {"pixels one short", sbkFile(2, {STEPS, {4, 4, 0, 0, Bytes(15, 1)}}), false,
         "is damaged \\(it ends inside sprite 2 of 2\\)"},
        {"width -1", sbkFile(2, {STEPS, {-1, 2, 0, 0, Bytes(8, 1)}}), false,
         "is damaged \\(sprite 2 of 2 has an impossible size\\)"},
        {"height 0", sbkFile(2, {STEPS, {2, 0, 0, 0, Bytes(8, 1)}}), false,
         "is damaged \\(sprite 2 of 2 has an impossible size\\)"},
        {"width 5000", sbkFile(2, {STEPS, {5000, 1, 0, 0, Bytes(8, 1)}}), false,
         "is damaged \\(sprite 2 of 2 has an impossible size\\)"},
        {"huge", sbkFile(1, {{0x7FFFFFFF, 0x7FFFFFFF, 0, 0, Bytes(8, 1)}}), false,
         "is damaged \\(sprite 1 of 1 has an impossible size\\)"},
    };
    for (const UnusableBank& c : cases) {
        const std::string name = "bad.sbk";
        std::remove(name.c_str());
        if (!c.missing) {
            bankFile(name, c.bytes);
        }
        const std::string box =
            std::string("message box: Pelloid: The sprite bank \"bad\\.sbk\" ") + c.problem +
            "\\.\nIt was looked for in the folder\n";
        EXPECT_EXIT(loadSpriteBank(0, 0, name.c_str()), ::testing::ExitedWithCode(1), box)
            << c.what;
    }
}

TEST_F(SpriteBankTest, UnusableBankMessageNamesTheWorkingFolder) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    EXPECT_EXIT(loadSpriteBank(0, 0, "nowhere.sbk"), ::testing::ExitedWithCode(1),
                "looked for in the folder\n" + std::string(here) + "\n");
}

// Extra bytes after the last counted record are not the bank's: the sprites load as counted.
TEST_F(SpriteBankTest, BytesAfterTheLastRecordAreLeftAlone) {
    Bytes longer = sbkFile(1, {STEPS});
    longer.insert(longer.end(), {7, 7, 7});
    loadSpriteBank(0, 0, bankFile("longer.sbk", longer).c_str());
    EXPECT_EQ(spriteBanks[0].count, 1);
    EXPECT_NE(sprite(0, 1), nullptr);
}

TEST_F(SpriteBankTest, FreeAllEmptiesEveryBankAndLeavesBankTwoCurrent) {
    const std::string path = bankFile("one.sbk", sbkFile(1, {STEPS}));
    for (int b = 0; b < 3; ++b) {
        loadSpriteBank(b, b % 2, path.c_str());
    }
    freeAllSpriteBanks();
    for (const SpriteBank& bank : spriteBanks) {
        EXPECT_EQ(bank.count, 0);
        for (const Sprite* s : bank.sprites) {
            EXPECT_EQ(s, nullptr);
        }
    }
    EXPECT_EQ(currentBank, 2);
    EXPECT_EQ(spriteBanks[1].useVideoMemory, 1); // flag and name are kept
    EXPECT_STREQ(spriteBanks[1].fileName, path.c_str());
}

TEST_F(SpriteBankTest, LostVideoMemoryBanksAreReloadedFromTheirFiles) {
    loadSpriteBank(0, 1, bankFile("video.sbk", sbkFile(1, {STEPS})).c_str());
    loadSpriteBank(1, 0, bankFile("system.sbk", sbkFile(1, {STEPS})).c_str());
    const Sprite* systemSprite = sprite(1, 1);
    loseAllSurfaces();
    ASSERT_TRUE(sprite(0, 1)->surface->lost);
    ASSERT_FALSE(systemSprite->surface->lost);
    display.frontSurface->lost = false;
    display.backSurface->lost = false;
    display.backgroundSurface->lost = false;
    reloadSpriteBanks();
    const Sprite* reloaded = sprite(0, 1);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->surface->lost);
    EXPECT_EQ(reloaded->characterCode, 'A');
    EXPECT_EQ(reloaded->baselineOffset, -2);
    EXPECT_EQ(pixelAt(reloaded->surface, 0, 2), 1);
    EXPECT_EQ(sprite(1, 1), systemSprite); // system-memory banks are left alone
}

TEST_F(SpriteBankTest, GrabbedSpritesCopyTheDrawTarget) {
    loadSpriteBank(2, 0, bankFile("grab.sbk", sbkFile(1, {STEPS})).c_str());
    setPixel(display.backgroundSurface, 10, 20, 7);
    setPixel(display.backgroundSurface, 12, 21, 8);
    selectSpriteBank(2);
    grabSprite(1, 10, 20, 3, 2);
    const Sprite* s = sprite(2, 1);
    EXPECT_EQ(spriteBanks[2].count, 1);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->characterCode, 0);
    EXPECT_TRUE(s->surface->colourKeyed);
    EXPECT_TRUE(s->surface->caps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(pixelAt(s->surface, 0, 0), 7);
    EXPECT_EQ(pixelAt(s->surface, 2, 1), 8);
}

} // namespace
} // namespace video_test
