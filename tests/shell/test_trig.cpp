// The whole-degree trigonometry tables, their lookups and the polar steps.
#include "shell/trig.h"

#include <gtest/gtest.h>

namespace {

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override { buildTrigTables(); }
};

TEST_F(TablesTest, HoldTheShortPiTruncatedValues) {
    struct Row {
        int degrees, sin, cos;
    };
    for (const Row& r : {Row{0, 0, 1024}, Row{1, 17, 1023}, Row{30, 511, 886}, Row{45, 724, 724},
                         Row{60, 886, 512}, Row{90, 1023, 0}, Row{180, 0, -1023},
                         Row{270, -1023, 0}, Row{360, 0, 1023}}) {
        EXPECT_EQ(trigTable.sinTable[r.degrees], r.sin) << r.degrees;
        EXPECT_EQ(trigTable.cosTable[r.degrees], r.cos) << r.degrees;
    }
}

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

TEST_F(TablesTest, PolarTruncatesTowardZero) {
    EXPECT_EQ(polarX(100, 180, 10), 91);
    EXPECT_EQ(polarY(100, 270, 10), 91);
    EXPECT_EQ(polarX(100, 0, 10), 110);
}

} // namespace
