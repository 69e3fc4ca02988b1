// Absolute pointers drive the virtual cursor through the shown picture; reports of the real
// pointer that only follow a relative mouse's motion are not counted twice.
#include "platform/sdl/sdl_pointer.h"

#include <gtest/gtest.h>

namespace {

// The cases show how a window point maps onto the 640x480 screen: subtract the picture's corner,
// scale by 640 over its width and 480 over its height, then clamp to 0..639 and 0..479. For
// example, letterboxed (200, 932) in {0, 32, 1280, 960} gives (200-0)*640/1280 = 100 and
// (932-32)*480/960 = 450. Pillarboxed 683 gives (683-171)*640/1024 = 320. A picture of zero size
// yields the screen's middle, 320,240.
TEST(AbsolutePointer, APointOfTheWindowFallsOnThePictureItShows) {
    struct Case {
        const char* name;
        double x, y;
        SDL_Rect picture;
        int sx, sy;
    };
    const Case cases[] = {
        {"unscaled, top left", 0, 0, {0, 0, 640, 480}, 0, 0},
        {"unscaled, bottom right", 639, 479, {0, 0, 640, 480}, 639, 479},
        {"twice the size", 1279, 959, {0, 0, 1280, 960}, 639, 479},
        {"twice the size, middle", 640, 480, {0, 0, 1280, 960}, 320, 240},
        {"letterboxed on 1280x1024", 200, 32 + 900, {0, 32, 1280, 960}, 100, 450},
        {"pillarboxed on 1366x768", 171 + 512, 384, {171, 0, 1024, 768}, 320, 240},
        {"left of the picture", 100, 384, {171, 0, 1024, 768}, 0, 240},
        {"below the picture", 683, 1000, {171, 0, 1024, 768}, 320, 479},
        {"no picture yet", 10, 10, {0, 0, 0, 0}, 320, 240},
    };
    for (const Case& c : cases) {
        const SDL_Point p = sdlScreenPoint(c.x, c.y, c.picture);
        EXPECT_EQ(p.x, c.sx) << c.name;
        EXPECT_EQ(p.y, c.sy) << c.name;
    }
}

// Each relativeMotion marks the next absoluteReport as the relative mouse's own, so it returns
// false; any report after that counts as absolute again.
TEST(AbsolutePointer, OnlyReportsNoRelativeMotionExplainsAreAbsolute) {
    PointerReports reports;
    EXPECT_TRUE(reports.absoluteReport()) << "a move with no motion before it: absolute";
    reports.relativeMotion();
    EXPECT_FALSE(reports.absoluteReport()) << "the relative mouse's own report: already counted";
    EXPECT_TRUE(reports.absoluteReport()) << "the next bare report is absolute again";
    // Two motions in a row still excuse only one report, not two.
    reports.relativeMotion();
    reports.relativeMotion();
    EXPECT_FALSE(reports.absoluteReport());
    EXPECT_TRUE(reports.absoluteReport());
}

} // namespace
