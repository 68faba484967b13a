// Regeneration control: the voltage band in counts scaled to the AC nominal,
// the band keywords' order checks, power levels and filter gains, the ramp
// and the regeneration test's refusals.
#include <gtest/gtest.h>

#include "CInRush.h"
#include "CRegenControl.h"
#include "CmdStatus.h"
#include "PowerStageBoard.h"

namespace {

using PowerStageTest::SetU16;
using PowerStageTest::SetU8;

class CRegenControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SetU16(Info().GetPowerFactoryParams(), "VBusAcNominal", 240), 0);
        Info().SetMainsVoltage(240);
    }
    CSystemInfo& Info() { return m_board.hw.GetSystemInfo(); }

    PowerStageTest::Board m_board;
    CInRush m_inrush{m_board.hw};
    CRegenControl m_regen{m_board.hw, m_inrush};
};

TEST_F(CRegenControlTest, BandInCountsFollowsTheAcNominal)
{
    struct Case
    {
        std::uint16_t mains;
        std::uint16_t low_volts;
        std::uint16_t high_volts;
    };
    for (const Case& c : {Case{240, 380, 400}, Case{120, 190, 210}, Case{1, 35, 55}}) {
        SCOPED_TRACE(c.mains);
        Info().SetMainsVoltage(c.mains);
        m_regen.UpdateThresholds();
        EXPECT_EQ(m_regen.ToVolts(CRegenControl::m_u16_low_threshold), c.low_volts);
        EXPECT_EQ(m_regen.ToVolts(CRegenControl::m_u16_high_threshold), c.high_volts);
    }
    Info().SetMainsVoltage(240);
    m_regen.UpdateThresholds();
    EXPECT_EQ(CRegenControl::m_u16_low_threshold, 24125);
    EXPECT_EQ(CRegenControl::m_u16_high_threshold, 25395);
    EXPECT_EQ(m_regen.FullScaleVolts(), 516);
}

TEST_F(CRegenControlTest, BandKeywordsKeepLowBelowHigh)
{
    m_regen.UpdateThresholds();
    EXPECT_EQ(m_regen.SetVoltsLow(400), CmdStatus::AboveMaximum);
    EXPECT_EQ(m_regen.SetVoltsLow(410), CmdStatus::AboveMaximum);
    EXPECT_EQ(m_regen.SetVoltsHigh(380), CmdStatus::BelowMinimum);
    EXPECT_EQ(m_regen.SetVoltsHigh(370), CmdStatus::BelowMinimum);
    EXPECT_EQ(m_regen.SetVoltsLow(370), 0);
    EXPECT_EQ(m_regen.ToVolts(CRegenControl::m_u16_low_threshold), 370);
    // A change of the AC nominal recomputes the band from the board.
    m_regen.UpdateThresholds();
    EXPECT_EQ(m_regen.ToVolts(CRegenControl::m_u16_low_threshold), 380);
}

TEST_F(CRegenControlTest, PowerLevelsAndFilterGains)
{
    m_regen.UpdateThresholds();
    EXPECT_EQ(CRegenControl::m_u16_watt_fault_level, 0);
    EXPECT_EQ(CRegenControl::m_u16_watt_warning_level, 0);
    EXPECT_EQ(CRegenControl::m_u16_75W_percent_fault_level, 0);
    EXPECT_EQ(CRegenControl::m_u16_watt_full_fan_speed_level, 0);
    // RegenTime 100 tenths: 10 s.
    EXPECT_NEAR(CRegenControl::m_u32_lowpass_alpha_gain, 1.1 / 10000 * 2147483648.0, 1.0);
    EXPECT_EQ(CRegenControl::m_u32_lowpass_alpha_gain + CRegenControl::m_u32_lowpass_beta_gain, 0x80000000U);

    m_regen.SetType(CRegenControl::RegenType::External);
    ASSERT_EQ(m_regen.SetExternalWatts(1000), 0);
    EXPECT_EQ(CRegenControl::m_u16_watt_fault_level, 1000);
    EXPECT_EQ(CRegenControl::m_u16_watt_warning_level, 875);
    EXPECT_EQ(CRegenControl::m_u16_75W_percent_fault_level, 750);
    EXPECT_EQ(CRegenControl::m_u16_watt_full_fan_speed_level, 500);

    // A heat-up time of 0 saturates the gain.
    m_regen.SetType(CRegenControl::RegenType::Internal);
    ASSERT_EQ(SetU16(Info().GetPowerUpdateableParams(), "RegenTime", 0), 0);
    m_regen.UpdateParameters();
    EXPECT_EQ(CRegenControl::m_u32_lowpass_alpha_gain, 0x80000000U);
    EXPECT_EQ(CRegenControl::m_u32_lowpass_beta_gain, 0U);
}

TEST_F(CRegenControlTest, RampRunsFromZeroAtLowToLargestDutyAtHigh)
{
    m_regen.UpdateThresholds();
    const std::int64_t a = CRegenControl::m_u16_duty_cycle_a_coefficient;
    const std::int64_t b = CRegenControl::m_s32_duty_cycle_b_coefficient;
    const std::int64_t d = CRegenControl::m_u16_max_duty_cycle;
    ASSERT_GT(d, 0);
    EXPECT_LE(d, 8192);
    EXPECT_EQ((a * CRegenControl::m_u16_high_threshold + b) / 512, d);
    EXPECT_NEAR(static_cast<double>(a * CRegenControl::m_u16_low_threshold + b) / 512, 0.0, 1.0);
}

TEST_F(CRegenControlTest, ExternalPowerLimitByBoard)
{
    struct Case
    {
        std::uint16_t ext;
        std::uint8_t type;
        std::uint16_t limit;
    };
    for (const Case& c : {Case{3000, 2, 3000}, Case{0, 1, 5000}, Case{0, 2, 2500}, Case{0, 3, 0}}) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(SetU16(Info().GetPowerFactoryParams(), "ExtRegenPower", c.ext), 0);
        ASSERT_EQ(SetU8(Info().GetPowerFactoryParams(), "Type", c.type), 0);
        EXPECT_EQ(m_regen.MaxExternalWatts(), c.limit);
        EXPECT_EQ(m_regen.SetExternalWatts(static_cast<std::uint16_t>(c.limit + 1)), CmdStatus::AboveMaximum);
    }
}

TEST_F(CRegenControlTest, TestRefusesWithEnabledAxisShortCircuitOrRelayState)
{
    m_regen.SetChangeGuard([] { return CmdStatus::AxisEnabled; });
    EXPECT_EQ(m_regen.StartTest(), 11);
    EXPECT_EQ(m_regen.GetTestStatus(), CRegenControl::RegenTestStatus::NotStarted);
    m_regen.SetChangeGuard([] { return EStatus{0}; });
    m_regen.SetShortCircuitLatched(true);
    EXPECT_EQ(m_regen.StartTest(), 344);
    m_regen.SetShortCircuitLatched(false);
    EXPECT_EQ(m_regen.StartTest(), 158);

    // A closed relay opens only in the inrush step: the request is withdrawn.
    m_inrush.SetNominalThresholds(100, 85);
    for (int step = 0; step < 16 && !m_inrush.IsRelayClosed(); ++step) {
        m_inrush.Step(300);
    }
    ASSERT_TRUE(m_inrush.IsRelayClosed());
    EXPECT_EQ(m_regen.StartTest(), 157);
    m_inrush.Step(300);
    EXPECT_TRUE(m_inrush.IsRelayClosed());
}

}  // namespace
