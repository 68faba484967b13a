#include <gtest/gtest.h>

#include <cstdint>

#include "ConstantTables.h"

TEST(ConstantTablesTest, ReciprocalsApproximateTheQuotient)
{
    const auto& table = DivisorReciprocalTable();
    EXPECT_EQ(table[0].multiplier, 1u << 30);
    EXPECT_EQ(table[0].shift, 30);
    EXPECT_EQ(table[2].multiplier, 0x55555555u);
    EXPECT_EQ(table[2].shift, 32);
    EXPECT_EQ(table[4].multiplier, 0x66666666u);  // 2^33 / 5
    EXPECT_EQ(table[4].shift, 33);
    EXPECT_EQ(table[1023].multiplier, 1u << 30);
    EXPECT_EQ(table[1023].shift, 40);
    // The multiplier is rounded down: for x below 2^30 the product is the
    // quotient or one less, never more.
    for (std::uint32_t n = 1; n <= 1024; ++n) {
        const SDivisorReciprocal& r = table[n - 1];
        for (std::uint64_t x : {std::uint64_t{n - 1}, std::uint64_t{1000 * n + 7}, std::uint64_t{(1u << 30) - 1}}) {
            const std::uint64_t q = (x * r.multiplier) >> r.shift;
            ASSERT_TRUE(q == x / n || q + 1 == x / n) << "x " << x << " n " << n;
        }
    }
}

TEST(ConstantTablesTest, TrigonometricTables)
{
    const auto& atan = ArctangentTable();
    EXPECT_EQ(atan[0], 0);
    EXPECT_EQ(atan[8], 8192);  // atan(1) = pi / 4 → a quarter of 32767.5
    EXPECT_EQ(atan[32], 13829);
    EXPECT_EQ(SineTable()[0], 0);
    EXPECT_EQ(SineTable()[64], 16383);
    EXPECT_EQ(SineTable()[192], -16383);
    EXPECT_EQ(CosineTable()[0], 16383);
    EXPECT_EQ(CosineTable()[128], -16383);
    EXPECT_EQ(SineTable()[32], 11585);  // 16383 / sqrt(2) = 11584.5 → away from zero
}
