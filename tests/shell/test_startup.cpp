// The start and the surfaces: a second copy refused before any window, what the display set-up
// and the first frame decide from the display's capabilities and refresh rate, and surfaces lost
// while the program was in the background restored, reloaded and repainted before a frame.
#include "platform/ddraw/ddraw.h"
#include "platform/faults/faults.h"
#include "platform/headless/headless.h"
#include "platform/win/win.h"
#include "shell/screens.h"
#include "shell/winmain.h"
#include "support/headless_display.h"
#include "video/display.h"
#include "video/sprites.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using test_support::Bytes;
using test_support::putInt32;
using test_support::writeFile;

// One sprite of 2x1 pixels in the given colour.
Bytes oneSpriteBank(std::uint8_t colour) {
    Bytes out;
    putInt32(out, 1);
    putInt32(out, 2);
    putInt32(out, 1);
    out.push_back(0);
    putInt32(out, 0);
    out.push_back(colour);
    out.push_back(colour);
    return out;
}

// Each test starts the program's display in a directory of its own ("score.dat" is written
// there) and takes it down again with the window.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory =
            std::filesystem::path(::testing::TempDir()) / (std::string("startup_") + info->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::filesystem::current_path(directory);
        clearFaults();
        setHeadlessRefreshRate(60);
        setHeadlessDisplayCapabilities(true, 8u << 20);
        display = Display{};
        firstFramePending = 1;
        currentScreen = SCREEN_MAIN_MENU;
    }
    void TearDown() override {
        if (mainWindowHandle != nullptr && IsWindow(mainWindowHandle)) {
            DestroyWindow(mainWindowHandle);
        }
        mainWindowHandle = nullptr;
        clearFaults();
        setHeadlessRefreshRate(60);
        setHeadlessDisplayCapabilities(true, 8u << 20);
        display = Display{};
        std::filesystem::current_path(::testing::TempDir());
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    std::filesystem::path directory;
};

TEST_F(StartupTest, ASecondCopyIsRefusedBeforeAnyWindow) {
    const HANDLE other = lockInstance("pelloid");
    ASSERT_NE(other, nullptr);
    // A display that cannot be had would show its own message: it must not get that far.
    injectFault("SetDisplayMode");
    const std::string before = headlessMessageBoxLog();
    EXPECT_EQ(WinMain(nullptr, nullptr, "", SW_SHOW), 0) << "a second copy ends with code 0";
    EXPECT_EQ(headlessMessageBoxLog().substr(before.size()),
              "Pelloid: Pelloid is already running.\n")
        << "a second copy says it is already running, and nothing else";
    EXPECT_EQ(mainWindow(), nullptr) << "a second copy opens no window";
    EXPECT_EQ(display.directDraw, nullptr) << "a second copy does not touch the display";
    unlockInstance(other);
}

// What the set-up finds decides the presentation: compatible mode without acceleration or with
// less than 310000 bytes of free video memory (the latter also reported as low video memory),
// and compatible mode always stops the blank pacing the refresh test would choose at 60 Hz.
TEST_F(StartupTest, CapabilitiesDecideCompatibleModeAndPacing) {
    struct Case {
        const char* what;
        bool hardware;
        std::uint32_t videoMemoryFree;
        int refreshHz;
        int noHardware, lowVideoMemory, compatibleMode, vblankPacing;
    };
    const Case cases[] = {
        {"no hardware", false, 8u << 20, 60, 1, 0, 1, 0},
        {"no hardware, little memory: no memory verdict", false, 1000, 60, 1, 0, 1, 0},
        {"309999 bytes free is low video memory", true, 309999, 60, 0, 1, 1, 0},
        {"310000 bytes free is enough", true, 310000, 60, 0, 0, 0, 1},
        {"an accelerated display refreshing at 100 Hz", true, 310000, 100, 0, 0, 1, 0},
        {"no hardware at 100 Hz", false, 8u << 20, 100, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        display = Display{};
        setHeadlessDisplayCapabilities(c.hardware, c.videoMemoryFree);
        setHeadlessRefreshRate(c.refreshHz);
        ASSERT_EQ(initFullScreenDisplay(nullptr, SW_SHOW), 1) << c.what;
        EXPECT_EQ(display.noHardware, c.noHardware) << c.what;
        EXPECT_EQ(display.lowVideoMemory, c.lowVideoMemory) << c.what;
        if (c.refreshHz == 60) {
            EXPECT_EQ(display.compatibleMode, c.compatibleMode)
                << c.what << ": decided by the set-up alone";
        }
        firstFrameInit();
        EXPECT_EQ(display.compatibleMode, c.compatibleMode) << c.what << " after the first frame";
        EXPECT_EQ(display.vblankPacing, c.vblankPacing) << c.what << " after the first frame";
        EXPECT_EQ(display.compatibleMode + display.vblankPacing, 1)
            << c.what << ": exactly one of compatible mode and blank pacing";
        DestroyWindow(mainWindowHandle);
        mainWindowHandle = nullptr;
    }
}

// Each display set-up failure ends the program: its message with the caption "Pelloid" where it
// has one, the window destroyed, and 0 returned.
TEST_F(StartupTest, SetUpFailuresShowTheirMessageAndCloseTheWindow) {
    struct Case {
        const char* fault;
        const char* message; // "" when the step fails silently
    };
    const Case cases[] = {
        {"DirectDrawCreate", "Direct X could not initialize. (DX Object failed)"},
        {"SetCooperativeLevel", "Direct X could not initialize. (Exclusive/Fullscreen failed)"},
        {"SetDisplayMode", "Direct X could not initialize. (640x480 failed)"},
        {"CreatePrimarySurface", "Direct X could not initialize. (Primary Failed)"},
        {"CreateSurface", ""}, // the background surface
    };
    for (const Case& c : cases) {
        display = Display{};
        clearFaults();
        injectFault(c.fault);
        const std::string before = headlessMessageBoxLog();
        EXPECT_EQ(initFullScreenDisplay(nullptr, SW_SHOW), 0) << c.fault;
        const std::string expected = *c.message ? std::string("Pelloid: ") + c.message + "\n" : "";
        EXPECT_EQ(headlessMessageBoxLog().substr(before.size()), expected)
            << "the set-up's message when " << c.fault << " fails";
        EXPECT_EQ(mainWindow(), nullptr) << "the window is destroyed when " << c.fault << " fails";
        mainWindowHandle = nullptr;
    }
}

// After the first frame, a palette changed by another program is put back: all 256 entries of
// the current palette; before it, nothing is touched.
TEST_F(StartupTest, PaletteChangedPutsTheColoursBack) {
    ASSERT_EQ(initFullScreenDisplay(nullptr, SW_SHOW), 1);
    firstFrameInit();
    for (int pending : {1, 0}) {
        firstFramePending = pending;
        for (int i = 0; i < 256; ++i) {
            currentPalette[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), 7, 9, 0};
        }
        PALETTEENTRY other[256] = {};
        display.palette->SetEntries(0, 0, 256, other);
        SendMessageA(mainWindowHandle, WM_PALETTECHANGED, 0, 0);
        PALETTEENTRY shown[256];
        display.palette->GetEntries(0, 0, 256, shown);
        for (int i : {0, 1, 128, 255}) {
            EXPECT_EQ(shown[i].peRed, pending ? 0 : i)
                << "WM_PALETTECHANGED puts entry " << i << " back only after the first frame";
            EXPECT_EQ(shown[i].peGreen, pending ? 0 : 7) << "entry " << i;
        }
    }
}

// The window takes the focus before the display object exists: the sound device is then left
// to the start-up, so a missing sound card is asked about once.
TEST_F(StartupTest, NoSoundCardIsAskedAboutOnce) {
    injectFault("DirectSoundNoDriver");
    queueMessageBoxAnswer(IDYES);
    const std::string before = headlessMessageBoxLog();
    ASSERT_EQ(initFullScreenDisplay(nullptr, SW_SHOW), 1);
    const std::string boxes = headlessMessageBoxLog().substr(before.size());
    const std::string question = "can not find your sound card";
    const std::size_t first = boxes.find(question);
    EXPECT_TRUE(first != std::string::npos && boxes.find(question, first + 1) == std::string::npos)
        << "one question about the missing sound card: " << boxes;
}

std::vector<std::string> recordedCalls;

// A screen that notes when it is painted and framed, and what the surfaces held at the paint.
struct RecordingScreen {
    static void enter() {}
    static void paint() {
        const Sprite* sprite = spriteBanks[0].sprites[1];
        const bool spriteBack = sprite != nullptr && sprite->surface != nullptr &&
                                !sprite->surface->lost && sprite->surface->pixels[0] == 9;
        recordedCalls.push_back(std::string("paint") +
                                (display.frontSurface->lost ? " front lost" : "") +
                                (display.backgroundSurface->lost ? " background lost" : "") +
                                (spriteBack ? "" : " sprite not reloaded"));
    }
    static void frame() { recordedCalls.push_back("frame"); }
    static void onKey(int) {}
    static void leave(int) {}
};

// Surfaces lost in the background are found at the start of the next frame: the front and
// background surfaces are restored, the video-memory banks loaded again from their files, and
// the screen repaints itself, all before its frame runs. A failing restore leaves them lost for
// the next frame to try again; the focus-loss flag alone restores nothing.
TEST_F(StartupTest, LostSurfacesAreRestoredBeforeTheFrame) {
    ASSERT_EQ(initFullScreenDisplay(nullptr, SW_SHOW), 1);
    firstFrameInit();
    firstFramePending = 0;
    const ScreenHandlers saved = screenTable[SCREEN_INTRO];
    screenTable[SCREEN_INTRO] = {RecordingScreen::enter, RecordingScreen::paint,
                                 RecordingScreen::frame, RecordingScreen::onKey,
                                 RecordingScreen::leave};
    currentScreen = SCREEN_INTRO;
    writeFile("video.sbk", oneSpriteBank(5));
    writeFile("system.sbk", oneSpriteBank(6));
    loadSpriteBank(0, 1, "video.sbk");
    loadSpriteBank(1, 0, "system.sbk");
    const Sprite* systemSprite = spriteBanks[1].sprites[1];
    // The bank is loaded again from its file, not read back from the lost surface.
    writeFile("video.sbk", oneSpriteBank(9));

    struct Step {
        const char* what;
        bool lose;
        bool restoreFails;
        bool focusLost;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"nothing lost", false, false, false, {"frame"}},
        {"the focus-loss flag alone", false, false, true, {"frame"}},
        {"a failing restore", true, true, false, {"frame"}},
        {"the next frame tries again", false, false, false, {"paint", "frame"}},
        {"lost surfaces", true, false, false, {"paint", "frame"}},
    };
    for (const Step& s : steps) {
        recordedCalls.clear();
        if (s.lose) {
            loseAllSurfaces();
        }
        if (s.restoreFails) {
            injectFault("SetDisplayMode"); // the display cannot be had back
        }
        surfacesNeedCheck = s.focusLost ? 1 : 0;
        runFrame();
        clearFaults();
        EXPECT_EQ(recordedCalls, s.calls) << s.what;
        EXPECT_EQ(surfacesNeedCheck, 0) << s.what;
        EXPECT_EQ(display.frontSurface->lost, s.restoreFails) << s.what;
    }
    EXPECT_EQ(spriteBanks[1].sprites[1], systemSprite) << "a system-memory bank is not reloaded";
    screenTable[SCREEN_INTRO] = saved;
    freeAllSpriteBanks();
}

} // namespace
