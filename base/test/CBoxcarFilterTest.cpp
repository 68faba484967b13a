#include <gtest/gtest.h>

#include <vector>

#include "Tessaform/CBoxcarFilter.h"

using Tessaform::CBoxcarFilter;
using Tessaform::RoundFilterFrequency;

TEST(CBoxcarFilter, LengthFollowsTheRoundedFrequency)
{
    struct Case
    {
        double frequency;
        double rounded;
        std::uint16_t length;
    };
    const Case cases[] = {{1000.0, 1000.0, 4}, {300.0, 250.0, 16}, {1.0, 1.953125, 2048}, {0.0, 0.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(RoundFilterFrequency(4000.0, c.frequency), c.rounded);
        CBoxcarFilter filter;
        EXPECT_EQ(filter.SetFrequency(c.frequency, 0), 0);
        EXPECT_EQ(filter.GetFrequency(), c.rounded);
        EXPECT_EQ(filter.GetLength(), c.length);
        EXPECT_EQ(filter.GetChangeMark(), 1);
    }
}

TEST(CBoxcarFilter, ConstructedAsLengthOneAtFourThousand)
{
    CBoxcarFilter filter;
    EXPECT_EQ(filter.GetSampleRate(), 4000);
    EXPECT_EQ(filter.GetLength(), 1);
    EXPECT_EQ(filter.Output(), 0);
    std::int64_t average = 0;
    EXPECT_EQ(filter.Update(-9223372036854775807LL - 1, average), 0);
    EXPECT_EQ(average, -9223372036854775807LL - 1);
}

TEST(CBoxcarFilter, ConstantInputAveragesToItself)
{
    CBoxcarFilter filter;
    ASSERT_EQ(filter.SetFrequency(1000.0, 12), 0);
    EXPECT_EQ(filter.Output(), 12);
    for (int i = 0; i < 9; ++i) {
        std::int64_t average = 0;
        const std::uint16_t position = filter.Update(12, average);
        EXPECT_EQ(average, 12);
        EXPECT_EQ(position, (i + 1) % 4);
    }
}

TEST(CBoxcarFilter, FractionsAreCarriedToLaterOutputs)
{
    CBoxcarFilter filter;
    ASSERT_EQ(filter.SetFrequency(1000.0, 0), 0);
    std::vector<std::int64_t> averages;
    for (int i = 0; i < 5; ++i) {
        std::int64_t average = 0;
        filter.Update(1, average);
        averages.push_back(average);
    }
    EXPECT_EQ(averages, (std::vector<std::int64_t>{0, 0, 1, 1, 1}));

    // Over many outputs the carried fractions add up to the exact mean.
    CBoxcarFilter odd;
    ASSERT_EQ(odd.SetFrequency(1.0, 0), 0);
    std::int64_t total = 0;
    for (int i = 0; i < 2048 * 4; ++i) {
        std::int64_t average = 0;
        odd.Update(i % 2048 == 0 ? 2047 : 0, average);
        if (i >= 2048) {
            total += average;
        }
    }
    EXPECT_EQ(total, 2047 * 3);
}

TEST(CBoxcarFilter, NegativeSamplesAndReset)
{
    CBoxcarFilter filter;
    filter.SetSampleRate(4000);
    ASSERT_EQ(filter.SetFrequency(2000.0, -3), 0);
    ASSERT_EQ(filter.GetLength(), 2);
    EXPECT_EQ(filter.Output(), -3);
    for (int i = 0; i < 3; ++i) {
        std::int64_t average = 0;
        filter.Update(-4, average);
        EXPECT_EQ(average, -4);
    }
    filter.SetChangeMark(2);
    filter.Reset();
    EXPECT_EQ(filter.Output(), 0);
    EXPECT_EQ(filter.GetChangeMark(), 1);
    EXPECT_EQ(filter.GetPosition(), 0);
    EXPECT_EQ(filter.Configure(7), 0);
    EXPECT_EQ(filter.GetLength(), 2);
    EXPECT_EQ(filter.Output(), 7);
}
