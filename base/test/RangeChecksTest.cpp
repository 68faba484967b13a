#include <gtest/gtest.h>

#include <cstdint>

#include "RangeChecks.h"

namespace {

TEST(RangeChecksTest, SignedAndUnsignedRanges)
{
    struct SCase
    {
        std::int64_t value;
        EStatus status;
    };
    for (const auto& c : {SCase{-5, 0}, SCase{10, 0}, SCase{11, 4}, SCase{-6, 6}}) {
        EXPECT_EQ(CheckRangeInt64(c.value, -5, 10), c.status) << c.value;
    }
    // A minimum above the maximum: below-minimum wins.
    EXPECT_EQ(CheckRangeInt64(0, 5, -5), 6);
    // Unsigned comparisons: the top of the range is above every signed value.
    EXPECT_EQ(CheckRangeUInt64(UINT64_MAX, 0, UINT64_MAX - 1), 4);
    EXPECT_EQ(CheckRangeUInt64(UINT64_MAX, 1, UINT64_MAX), 0);
    EXPECT_EQ(CheckRangeUInt64(0, 1, 2), 6);
}

TEST(RangeChecksTest, ValueFitsDataType)
{
    struct SCase
    {
        std::uint8_t code;
        std::int64_t value;
        EStatus status;
    };
    const SCase cases[] = {
        {1, -128, 0}, {1, -129, 9}, {1, 128, 9},
        {2, 255, 0}, {2, 256, 9}, {2, -1, 9},
        {3, -32768, 0}, {3, 32768, 9},
        {4, 65535, 0}, {4, 65536, 9},
        {5, INT32_MIN, 0}, {5, 2147483648LL, 9},
        {6, 4294967295LL, 0}, {6, 4294967296LL, 9}, {6, -1, 9},
        {7, INT64_MIN, 0}, {13, INT64_MAX, 0}, {0, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckValueFitsDataType(c.code, c.value), c.status) << int(c.code) << " " << c.value;
    }
}

}  // namespace
