// Writes the whole visual data set: the five pictures, the game and menu sprite banks, the five
// fonts and the desktop icons.
#include "art/fonts.h"
#include "art/formats.h"
#include "art/icons.h"
#include "art/palette.h"
#include "art/pictures.h"
#include "art/sprites.h"
#include "generators.h"

#include <cstdio>
#include <filesystem>

// Writes every visual output file under outDir in a fixed order and returns false at the first
// failing step. Four pictures are painted into one reused IndexedImage, and paintBigBolt returns a
// fifth; each is written as PCX with the master palette. The pixel font is read from assetsDir
// because the game sprite bank is built from it. Then both sprite banks and each generated font
// bank are written as SBK files. Last, an icons subdirectory is created, with a failure reported
// on stderr, and writeIcons fills it.
bool generateArt(const std::string& assetsDir, const std::string& outDir) {
    const Palette& palette = masterPalette();
    const std::string dir = outDir + "/";

    IndexedImage picture;
    if (!paintIntro(assetsDir, picture) || !writePcx(dir + "intro.pcx", picture, palette)) {
        return false;
    }
    if (!paintMainMenu(assetsDir, picture) || !writePcx(dir + "mainmenu.pcx", picture, palette)) {
        return false;
    }
    if (!paintHighScores(assetsDir, picture) || !writePcx(dir + "highscor.pcx", picture, palette)) {
        return false;
    }
    if (!paintPlayField(assetsDir, picture) || !writePcx(dir + "mbbkgrnd.pcx", picture, palette)) {
        return false;
    }
    if (!writePcx(dir + "bigbolt.pcx", paintBigBolt(), palette)) {
        return false;
    }

    PixelFont pixelFont;
    if (!readPixelFont(assetsDir, pixelFont)) {
        return false;
    }
    if (!writeSbk(dir + "mball2.sbk", buildGameSprites(pixelFont)) ||
        !writeSbk(dir + "mainmenu.sbk", buildMenuSprites())) {
        return false;
    }
    std::vector<std::pair<std::string, SpriteBankImage>> fonts;
    if (!buildFonts(assetsDir, fonts)) {
        return false;
    }
    for (const auto& [file, bank] : fonts) {
        if (!writeSbk(dir + file, bank)) {
            return false;
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(dir + "icons", ec);
    if (ec) {
        std::fprintf(stderr, "pelloid-assetgen: cannot create %sicons\n", dir.c_str());
        return false;
    }
    return writeIcons(outDir);
}
