// PCX decoding: runs, rows, clipping, the palette modes, and files that are missing, short or
// lie about their size.
#include "video/pcx.h"
#include "video_fixture.h"

namespace video_test {
namespace {

class PcxTest : public VideoTest {
  protected:
    IDirectDrawSurface* small = nullptr;

    void SetUp() override {
        VideoTest::SetUp();
        small = createSurface(4, 3, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        fillSurface(small, 99);
    }
    void TearDown() override { small->Release(); }

    // The surface's rows as text, one character per pixel: '.' for 99 (untouched), else the
    // value as a digit.
    std::vector<std::string> rows(const IDirectDrawSurface* s) {
        std::vector<std::string> out;
        for (int y = 0; y < s->height; ++y) {
            std::string row;
            for (int x = 0; x < s->width; ++x) {
                const int v = pixelAt(s, x, y);
                row += v == 99 ? '.' : static_cast<char>('0' + v);
            }
            out.push_back(row);
        }
        return out;
    }

    void load(const Bytes& file, int mode, int x, int y, IDirectDrawSurface* s = nullptr) {
        const std::string path = tempPath("test.pcx");
        writeFile(path, file);
        loadPcx(s != nullptr ? s : small, path.c_str(), mode, x, y);
    }
};

// A 3x2 picture 1 2 3 / 4 5 6 written as literal bytes.
const Bytes PICTURE_3X2 = {1, 2, 3, 4, 5, 6};

TEST_F(PcxTest, RunsContinueAcrossRowsAndZeroRunsProduceNothing) {
    // A run of four 7s fills row 0 and the first pixel of row 1; 0xC0 0x05 adds nothing.
    load(pcxFile(2, 1, {0xC4, 7, 0xC0, 5, 8, 9}), PCX_PALETTE_NONE, 0, 0);
    EXPECT_EQ(rows(small), (std::vector<std::string>{"777.", "789.", "...."}));
}

TEST_F(PcxTest, RunCodesCarryValuesAboveTheCodeRange) {
    load(pcxFile(1, 0, {0xC1, 0xC5, 0xC1, 0xFF}), PCX_PALETTE_NONE, 0, 0);
    EXPECT_EQ(pixelAt(small, 0, 0), 0xC5);
    EXPECT_EQ(pixelAt(small, 1, 0), 0xFF);
}

TEST_F(PcxTest, PicturesAreClippedAtEveryEdgeWithoutWrapping) {
    struct Case {
        int x, y;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {-1, 0, {"23..", "56..", "...."}}, // left edge
        {0, -1, {"456.", "....", "...."}}, // top edge
        {2, 0, {"..12", "..45", "...."}},  // right edge: rows still start at column 2
        {1, 2, {"....", "....", ".123"}},  // bottom edge
        {-3, 0, {"....", "....", "...."}}, // wholly left
        {0, 3, {"....", "....", "...."}},  // wholly below
    };
    for (const Case& c : cases) {
        fillSurface(small, 99);
        load(pcxFile(2, 1, PICTURE_3X2), PCX_PALETTE_NONE, c.x, c.y);
        EXPECT_EQ(rows(small), c.expected) << "at " << c.x << "," << c.y;
    }
}

TEST_F(PcxTest, FullScreenPictureFillsEveryRowAndAppliesItsPalette) {
    // 480 rows of 640 pixels, each row a run of 63, ..., coloured by its row number.
    Bytes encoded;
    for (int y = 0; y < 480; ++y) {
        const std::uint8_t colour = static_cast<std::uint8_t>(1 + y % 150);
        for (int left = 640; left > 0; left -= 63) {
            const int n = left < 63 ? left : 63;
            encoded.push_back(static_cast<std::uint8_t>(0xC0 + n));
            encoded.push_back(colour);
        }
    }
    load(pcxFile(639, 479, encoded), PCX_PALETTE_APPLY, 0, 0, display.pictureSurface);
    for (int y : {0, 1, 240, 478, 479}) {
        EXPECT_EQ(pixelAt(display.pictureSurface, 0, y), 1 + y % 150);
        EXPECT_EQ(pixelAt(display.pictureSurface, 639, y), 1 + y % 150);
    }
    EXPECT_EQ(currentPalette[200].peRed, 200);
    EXPECT_EQ(currentPalette[200].peGreen, 55);
    EXPECT_EQ(currentPalette[200].peBlue, 100);
    EXPECT_EQ(display.palette->entries[200].peGreen, 55); // applied to the palette object
}

TEST_F(PcxTest, TargetModeFillsOnlyTheTargetPalette) {
    load(pcxFile(2, 1, PICTURE_3X2), PCX_PALETTE_TARGET, 0, 0);
    EXPECT_EQ(targetPalette[10].peGreen, 245);
    EXPECT_EQ(currentPalette[10].peGreen, 0);
}

// A picture loaded without a palette mode lends its colours to neither palette: the next fade
// still goes to the colours the screen chose.
TEST_F(PcxTest, NoPaletteModeLeavesBothPalettesAlone) {
    load(pcxFile(2, 1, PICTURE_3X2), PCX_PALETTE_NONE, 0, 0);
    EXPECT_EQ(rows(small)[0], "123.") << "the picture itself is drawn";
    EXPECT_EQ(targetPalette[10].peGreen, 0) << "no palette mode: the target palette is untouched";
    EXPECT_EQ(currentPalette[10].peGreen, 0) << "no palette mode: the shown palette is untouched";
}

TEST_F(PcxTest, BadFilesLeaveSurfaceAndPalettesAlone) {
    // Without the marker byte before the palette, the pixel data ends where the palette begins.
    auto withoutMarker = [](Bytes file) {
        file.erase(file.end() - 769);
        return file;
    };
    Bytes truncated = withoutMarker(pcxFile(2, 1, {1, 2, 3, 4, 5}));       // one pixel short
    Bytes brokenRun = withoutMarker(pcxFile(2, 1, {1, 2, 3, 4, 5, 0xC1})); // run without value
    Bytes huge = pcxFile(0x7FFF, 0x7FFF, {0xFF, 7, 0xFF, 7});              // claims 1 G pixels
    Bytes tiny = {10, 5, 1, 8};
    for (const Bytes& file : {truncated, brokenRun, huge, tiny}) {
        fillSurface(small, 99);
        load(file, PCX_PALETTE_APPLY, 0, 0);
        EXPECT_EQ(rows(small), (std::vector<std::string>{"....", "....", "...."}));
        EXPECT_EQ(currentPalette[10].peGreen, 0);
    }
    loadPcx(small, tempPath("no-such-file.pcx").c_str(), PCX_PALETTE_TARGET, 0, 0);
    EXPECT_EQ(targetPalette[10].peGreen, 0);
    EXPECT_EQ(rows(small)[0], "....");
}

// The game screen reads the play field's colours from the picture file on its own; a damaged
// file must not lend its pixels as colours there either. The 256-colour palette of a PCX file is
// the 0x0C marker and 768 bytes after the whole picture.
TEST_F(PcxTest, PaletteReadersTakeOnlyAWholeFilesMarkedPalette) {
    const Bytes whole = pcxFile(2, 1, PICTURE_3X2);
    const Bytes cutByOne(whole.begin(), whole.end() - 1);
    // A 100x10 picture of literal pixels cut off after 1200 of its 1897 bytes: long enough to
    // hold 768 bytes that are pixels, not colours.
    const Bytes cutInThePicture = [] {
        Bytes pixels(1000);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<std::uint8_t>(1 + i % 150);
        }
        Bytes b = pcxFile(99, 9, pixels);
        b.resize(1200);
        return b;
    }();
    Bytes unmarked = whole;
    unmarked[unmarked.size() - 769] = 0x0D;
    const std::string path = tempPath("palette.pcx");
    for (const Bytes& file : {cutByOne, cutInThePicture, unmarked}) {
        writeFile(path, file);
        loadPcxTargetPalette(path.c_str());
        loadPcxPalette(path.c_str());
        for (int i : {0, 10, 255}) {
            EXPECT_EQ(targetPalette[i].peGreen, 0)
                << "a damaged file leaves the colours as they were";
            EXPECT_EQ(currentPalette[i].peGreen, 0)
                << "a damaged file leaves the colours as they were";
        }
    }
    writeFile(path, whole);
    loadPcxTargetPalette(path.c_str());
    EXPECT_EQ(targetPalette[10].peGreen, 245); // entry i is (i, 255 - i, i / 2)
    EXPECT_EQ(currentPalette[10].peGreen, 0);
}

TEST_F(PcxTest, PaletteReadersIgnoreMissingFiles) {
    currentPalette[5] = PALETTEENTRY{1, 2, 3, 0};
    loadPcxPalette(tempPath("missing.pcx").c_str());
    loadPcxTargetPalette(tempPath("missing.pcx").c_str());
    EXPECT_EQ(currentPalette[5].peBlue, 3);
    EXPECT_EQ(targetPalette[5].peBlue, 0);
}

} // namespace
} // namespace video_test
