// The clock, the generator, the trigonometry tables, rectangle overlap and file reading.
#include "platform/headless/headless.h"
#include "shell/timing.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The tables are global and are filled by buildTrigTables, so every test of this fixture rebuilds
// them before it reads trigTable or calls a lookup.
class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override { buildTrigTables(); }
};

TEST_F(TablesTest, HoldTheShortPiTruncatedValues) {
    struct Row {
        int degrees, sin, cos;
    };
    // The quarter-turn entries fall one short of 1024 in size (sin 90 is 1023, cos 360 is 1023),
    // while entry 0 keeps cos 1024: the angle is taken with a short pi and the product is
    // truncated toward zero.
    for (const Row& r : {Row{0, 0, 1024}, Row{1, 17, 1023}, Row{30, 511, 886}, Row{45, 724, 724},
                         Row{60, 886, 512}, Row{90, 1023, 0}, Row{180, 0, -1023},
                         Row{270, -1023, 0}, Row{360, 0, 1023}}) {
        EXPECT_EQ(trigTable.sinTable[r.degrees], r.sin) << r.degrees;
        EXPECT_EQ(trigTable.cosTable[r.degrees], r.cos) << r.degrees;
    }
}

// Turns are reduced to one table entry: 360 and 720 land on entry 0 (cos 1024), while -360 lands
// on entry 360 (cos 1023). The two ends of a whole turn therefore differ by one, and -1 reads the
// same entry as 359.
TEST_F(TablesTest, LookupsWrapNegativeAnglesOntoEntry360) {
    EXPECT_EQ(sinLookup(-360), 0);
    EXPECT_EQ(sinLookup(360), 0);
    EXPECT_EQ(cosLookup(-360), 1023); // entry 360
    EXPECT_EQ(cosLookup(360), 1024);  // entry 0
    EXPECT_EQ(cosLookup(720), 1024);
    EXPECT_EQ(cosLookup(-1), 1023);
    EXPECT_EQ(cosLookup(359), 1023);
    EXPECT_EQ(sinLookup(-90), -1023);
    EXPECT_DOUBLE_EQ(sinReal(90), 1023 / 1024.0);
}

// Worked case: cos 180 is -1023, and 10 x -1023 / 1024 = -9.99 truncates to -9, giving 100 - 9 =
// 91. Angle 0 reads 1024, so the step is exactly 10.
TEST_F(TablesTest, PolarTruncatesTowardZero) {
    EXPECT_EQ(polarX(100, 180, 10), 91);
    EXPECT_EQ(polarY(100, 270, 10), 91);
    EXPECT_EQ(polarX(100, 0, 10), 110);
}

TEST(Random, FollowsTheClassicGenerator) {
    setRandomState(1);
    // The first outputs of the classic library generator seeded with 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(randomNext(), value);
    }
    setRandomState(1);
    // After reseeding, randomBelow takes the first output, 41, modulo the bound, which gives 1.
    EXPECT_EQ(randomBelow(10), 41 % 10);
}

TEST(Random, SeedIsTheClockModulo300) {
    // Worked case: a clock of 1000 gives 1000 % 300 = 100 as the generator's state.
    setHeadlessClock(1000);
    seedRandom();
    EXPECT_EQ(randomState(), 1000u % 300u);
}

TEST(Clock, IntervalElapsedAndWrap) {
    setHeadlessClock(5000);
    // The interval counts as elapsed only once clock minus start reaches it: 5099 - 5000 = 99
    // gives 0, and 5100 - 5000 = 100 gives 1.
    EXPECT_EQ(intervalElapsed(5000, 100), 0);
    advanceHeadlessClock(99);
    EXPECT_EQ(intervalElapsed(5000, 100), 0);
    advanceHeadlessClock(1);
    EXPECT_EQ(intervalElapsed(5000, 100), 1);
    // A clock that went back below the start counts as elapsed.
    EXPECT_EQ(intervalElapsed(6000, 100), 1);
}

TEST(Overlap, TouchingEdgesCount) {
    // Each rectangle is given as four coordinates, and an edge shared at x 10 counts as overlap. A
    // gap from 10 to 12 does not, and one rectangle inside the other does.
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 10, 0, 20, 10), 1);
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 12, 0, 20, 10), 0);
    EXPECT_EQ(rectsOverlap(0, 0, 10, 10, 30, 30, 40, 40), 0);
    EXPECT_EQ(rectsOverlap(0, 0, 100, 100, 40, 40, 50, 50), 1);
}

TEST(Files, ReadWholeFileFallsBackToTheParent) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running in parallel out of each other's
    // folders.
    const fs::path root = fs::temp_directory_path() / ("pelloid-files-" + std::to_string(getpid()));
    fs::create_directories(root / "work");
    {
        std::FILE* f = std::fopen((root / "up.dat").c_str(), "wb");
        std::fputs("parent", f);
        std::fclose(f);
    }
    const fs::path before = fs::current_path();
    fs::current_path(root / "work");
    std::uint32_t size = 0;
    // The file sits only in the parent of the working directory, so finding it proves the
    // fallback. The buffer returned is freed with delete[].
    std::uint8_t* data = readWholeFile("up.dat", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "parent");
    delete[] data;
    EXPECT_EQ(readWholeFile("missing.dat"), nullptr);
    // The old working directory is restored before the tree is removed, so later tests do not run
    // inside a deleted folder.
    fs::current_path(before);
    fs::remove_all(root);
}

} // namespace
