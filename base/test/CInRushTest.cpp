// The inrush relay: thresholds scaled to the AC nominal, closing once the
// averaged bus has risen and settled, opening below the switch-off threshold,
// on an implausible reading and after the power-loss open sequence.
#include <gtest/gtest.h>

#include "CInRush.h"
#include "PowerStageBoard.h"

namespace {

using PowerStageTest::SetU16;

class CInRushTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SetU16(m_board.hw.GetSystemInfo().GetPowerFactoryParams(), "VBusAcNominal", 230), 0);
        // The regeneration-on voltage follows the present AC nominal.
        m_board.hw.GetSystemInfo().SetMainsVoltage(230);
    }

    // Steps until the relay closes (at most 32 steps); the step count.
    int CloseWith(std::uint16_t v)
    {
        for (int step = 1; step <= 32; ++step) {
            m_inrush.Step(v);
            if (m_inrush.IsRelayClosed()) {
                return step;
            }
        }
        return 0;
    }

    PowerStageTest::Board m_board;
    CInRush m_inrush{m_board.hw};
};

TEST_F(CInRushTest, ThresholdsFollowTheAcNominal)
{
    m_inrush.SetNominalThresholds(100, 85);
    struct Case
    {
        std::uint16_t ac;
        std::uint16_t on;
        std::uint16_t off;
    };
    // Half the nominal halves the switch-on threshold and keeps the
    // hysteresis; a tiny nominal stops at the floors 2 and 1.
    for (const Case& c : {Case{230, 100, 85}, Case{115, 50, 35}, Case{10, 4, 1}, Case{0, 2, 1}}) {
        SCOPED_TRACE(c.ac);
        m_inrush.SetSwitchOnThreshold(999);
        m_inrush.RescaleToAcNominal(c.ac);
        EXPECT_EQ(m_inrush.GetSwitchOnThreshold(), c.on);
        EXPECT_EQ(m_inrush.GetSwitchOffThreshold(), c.off);
    }
}

TEST_F(CInRushTest, WithoutBoardNominalTheNominalThresholdsApply)
{
    ASSERT_EQ(SetU16(m_board.hw.GetSystemInfo().GetPowerFactoryParams(), "VBusAcNominal", 0xFFFF), 0);
    m_inrush.SetNominalThresholds(100, 85);
    m_inrush.RescaleToAcNominal(50);
    EXPECT_EQ(m_inrush.GetSwitchOnThreshold(), 100);
    EXPECT_EQ(m_inrush.GetSwitchOffThreshold(), 85);
}

TEST_F(CInRushTest, RelayClosesAboveSwitchOnAndOpensBelowSwitchOff)
{
    m_inrush.SetNominalThresholds(100, 85);
    EXPECT_EQ(m_inrush.GetInrushActive(), 1);
    // The 16-sample average of 300 V passes 100 V on the 6th step.
    EXPECT_EQ(CloseWith(300), 6);
    EXPECT_EQ(m_inrush.GetInrushActive(), 0);
    EXPECT_TRUE(m_inrush.IsRegenAllowed());
    // The average falls below 85 V: 16 samples of 80 V open the relay.
    int opened_after = 0;
    for (int step = 1; step <= 16 && opened_after == 0; ++step) {
        m_inrush.Step(80);
        opened_after = m_inrush.IsRelayClosed() ? 0 : step;
    }
    EXPECT_GT(opened_after, 0);
    EXPECT_EQ(m_inrush.GetInrushActive(), 1);
}

TEST_F(CInRushTest, BusAboveRegenerationThresholdKeepsRelayOpenAndFlagsIt)
{
    // The regeneration-on voltage is 380 V; a bus that settles above it
    // before the switch-on threshold is passed never closes the relay.
    m_inrush.SetNominalThresholds(390, 385);
    EXPECT_EQ(CloseWith(450), 0);
    EXPECT_TRUE(m_inrush.IsInitialBusAboveRegen());
    EXPECT_EQ(m_inrush.GetInrushActive(), 1);
}

TEST_F(CInRushTest, ImplausibleReadingOpensAtOnce)
{
    m_inrush.SetNominalThresholds(100, 85);
    ASSERT_GT(CloseWith(300), 0);
    m_inrush.Step(465);
    EXPECT_FALSE(m_inrush.IsRelayClosed());
}

TEST_F(CInRushTest, PowerLossOpensAfterSixtyTwoStepsAndHoldsUntilReleased)
{
    m_inrush.SetNominalThresholds(100, 85);
    ASSERT_GT(CloseWith(300), 0);
    m_inrush.SetPowerLossRequest(true);
    for (int step = 1; step <= 63; ++step) {
        m_inrush.Step(300);
        ASSERT_TRUE(m_inrush.IsRelayClosed()) << step;
    }
    m_inrush.Step(300);
    EXPECT_FALSE(m_inrush.IsRelayClosed());
    EXPECT_TRUE(m_inrush.IsForcedOpen());
    m_inrush.SetPowerLossRequest(false);
    // Held open for 250 further steps, then released.
    for (int step = 1; step <= 250; ++step) {
        m_inrush.Step(300);
        ASSERT_TRUE(m_inrush.IsForcedOpen()) << step;
    }
    m_inrush.Step(300);
    EXPECT_FALSE(m_inrush.IsForcedOpen());
    EXPECT_EQ(m_inrush.GetOpenSequenceState(), 0);
}

TEST_F(CInRushTest, TestOpenRequestHoldsRelayOpenWhileSet)
{
    m_inrush.SetNominalThresholds(100, 85);
    ASSERT_GT(CloseWith(300), 0);
    m_inrush.SetTestOpenRequest(true);
    m_inrush.Step(300);
    EXPECT_FALSE(m_inrush.IsRelayClosed());
    m_inrush.Step(300);
    EXPECT_FALSE(m_inrush.IsRelayClosed());
    m_inrush.SetTestOpenRequest(false);
    m_inrush.Step(300);
    EXPECT_FALSE(m_inrush.IsForcedOpen());
    EXPECT_GT(CloseWith(300), 0);
}

}  // namespace
