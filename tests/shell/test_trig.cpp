// The whole-degree trigonometry tables, their lookups and the polar steps.
#include "services/trig.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST_F(TablesTest, EveryEntryIsTheShortPiRuleTruncated) {
    // sin and cos of i x 3.14159 / 180 radians, times 1024, truncated toward zero. Taken in the
    // widest floating type: every exact value lies at least 1e-9 from a whole 1024th, far more
    // than any machine's error, so the truncation is the rule's on every machine.
    for (int i = 0; i <= 360; ++i) {
        const long double radians = i * 3.14159L / 180;
        EXPECT_EQ(trigTable.sinTable[i], static_cast<std::int32_t>(std::sin(radians) * 1024))
            << "sine table entry " << i << " is sin(" << i << " x 3.14159 / 180) x 1024";
        EXPECT_EQ(trigTable.cosTable[i], static_cast<std::int32_t>(std::cos(radians) * 1024))
            << "cosine table entry " << i << " is cos(" << i << " x 3.14159 / 180) x 1024";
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
