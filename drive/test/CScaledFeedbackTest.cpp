// The scaled view of a channel's position: its converter, direction and
// zeroing, the offset limits and the label, through its keywords.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CCommand.h"
#include "CCommandList.h"
#include "CScaledFeedback.h"

namespace {

constexpr std::uint16_t ID_P = 417;
constexpr std::uint16_t ID_PIN = 418;
constexpr std::uint16_t ID_POUT = 419;
constexpr std::uint16_t ID_OFFSET = 420;
constexpr std::uint16_t ID_DIR = 421;
constexpr std::uint16_t ID_LABEL = 422;
constexpr std::uint16_t ID_ZERO = 423;

class ScaledFeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override { m_scaled.RegisterCommands(m_list); }
    CCommand& Keyword(std::uint16_t id) { return *m_list.GetCommandInstance(id, 2); }
    std::int64_t Read(std::uint16_t id)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(Keyword(id).GetValue(value), 0);
        return static_cast<std::int64_t>(value);
    }

    std::int64_t m_position = 0;
    CScaledFeedback m_scaled{2, &m_position};
    CCommandList m_list;
};

TEST_F(ScaledFeedbackTest, DefaultsShowDegreesOfARevolution)
{
    m_position = 1LL << 31;
    EXPECT_EQ(Read(ID_P), 180000);
    m_position = -(1LL << 32);
    EXPECT_EQ(Read(ID_P), -360000);
    EXPECT_STREQ(Keyword(ID_P).GetUnits(), " [deg]");
    EXPECT_EQ(Keyword(ID_P).GetNameString(), "FB2.SCALED.P");
}

TEST_F(ScaledFeedbackTest, NegativeDirectionAndZeroStoreTheNegatedDirectedPosition)
{
    m_position = 1000;
    const std::int64_t positive = Read(ID_P);
    ASSERT_EQ(Keyword(ID_DIR).SetValue(1), 0);
    EXPECT_EQ(Read(ID_DIR), 1);
    EXPECT_EQ(Read(ID_P), -positive);
    EXPECT_EQ(Read(ID_OFFSET), 0);

    ASSERT_EQ(Keyword(ID_ZERO).SetValue(0), 0);
    EXPECT_EQ(m_scaled.GetOffset(), 1000);
    EXPECT_EQ(Read(ID_P), 0);
    // A change of direction keeps the offset.
    ASSERT_EQ(Keyword(ID_DIR).SetValue(0), 0);
    EXPECT_EQ(m_scaled.GetOffset(), 1000);
}

TEST_F(ScaledFeedbackTest, OffsetLimitFollowsTheRatioAtEachCheck)
{
    constexpr std::int64_t kLimit = 1LL << 53;
    struct Case
    {
        std::uint32_t pin;
        std::uint64_t pout;
        std::int64_t maximum;
    };
    const Case cases[] = {
        {1000, 360, kLimit / 1000 * 360},
        {360, 1000, kLimit},
        {360, 360, kLimit},
        {0xFFFFFFFFU, 1ULL << 32, kLimit},  // upper word of POUT set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        ASSERT_EQ(Keyword(ID_PIN).SetValue(c.pin), 0);
        ASSERT_EQ(Keyword(ID_POUT).SetValue(c.pout), 0);
        EXPECT_EQ(m_scaled.GetOffsetMaximum(), c.maximum);
        EXPECT_EQ(m_scaled.GetOffsetMinimum(), -c.maximum);
    }
    // PIN 1000, POUT 360: the limit is about 9.007e18 thousandths of a unit.
    ASSERT_EQ(Keyword(ID_PIN).SetValue(1000), 0);
    ASSERT_EQ(Keyword(ID_POUT).SetValue(360), 0);
    EXPECT_EQ(Keyword(ID_OFFSET).SetValue(static_cast<std::uint64_t>(9100000000000000000LL)), 4);
    EXPECT_EQ(Keyword(ID_OFFSET).SetValue(static_cast<std::uint64_t>(-9100000000000000000LL)), 6);
    EXPECT_EQ(Keyword(ID_OFFSET).SetValue(static_cast<std::uint64_t>(8900000000000000000LL)), 0);
    EXPECT_LE(m_scaled.GetOffset(), kLimit / 1000 * 360);
}

TEST_F(ScaledFeedbackTest, RatioLimitsAndLabel)
{
    EXPECT_EQ(Keyword(ID_PIN).SetValue(0), 6);
    EXPECT_EQ(Keyword(ID_POUT).SetValue(0), 6);
    EXPECT_EQ(Keyword(ID_POUT).SetValue((1ULL << 32) + 1), 4);

    const std::string sixteen = "abcdefghijklmnop";
    ASSERT_EQ(Keyword(ID_LABEL).SetValue(CCommandValue::From(sixteen.c_str())), 0);
    EXPECT_EQ(std::string(Keyword(ID_P).GetUnits()), " [" + sixteen + "]");
    EXPECT_EQ(std::string(Keyword(ID_P).GetUnits()).size(), 19U);
    const std::string seventeen = sixteen + "q";
    EXPECT_EQ(Keyword(ID_LABEL).SetValue(CCommandValue::From(seventeen.c_str())), 5);
    EXPECT_STREQ(m_scaled.GetLabel(), sixteen.c_str());
}

TEST_F(ScaledFeedbackTest, ConverterPassesValuesWhenTheRatioIsZero)
{
    m_scaled.SetPout(0);
    EXPECT_EQ(m_scaled.ToUser(12345), 12345);
    EXPECT_DOUBLE_EQ(m_scaled.GetScaleFactor(), 1.0);
    m_scaled.SetPin(0);
    EXPECT_EQ(m_scaled.ToInternal(-77), -77);
    m_scaled.SetPin(360);
    m_scaled.SetPout(1ULL << 32);
    EXPECT_EQ(m_scaled.ToInternal(180000), 1LL << 31);
}

}  // namespace
