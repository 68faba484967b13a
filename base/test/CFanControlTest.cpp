// Fans: the duty from the temperature ramps, the deceleration limit, the
// test duty, the regeneration override, the PWM write, stall detection, the
// speed reading and the board-configuration error.
#include <gtest/gtest.h>

#include "CFans.h"
#include "CFpgaRmmFake.h"
#include "CInRush.h"
#include "CRegenControl.h"
#include "CTemperatureSensorManager.h"
#include "PowerStageBoard.h"
#include "ScopedLogCapture.h"

namespace {

using PowerStageTest::SetU8;

class CFanControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSystemInfo& info = m_board.hw.GetSystemInfo();
        PowerStageTest::DescribeSensors(info, {1, 3});
        auto& levels = info.GetPowerUpdateableParams().TempSensors();
        for (std::size_t i = 0; i < levels.GetCount(); ++i) {
            levels.GetRecord(i).LowFanSpeedTemp = 45;
            levels.GetRecord(i).FullFanSpeedTemp = 80;
        }
        ASSERT_EQ(m_sensors.CreateSensors(m_board.hw), 0);
        DescribeFans(2);
        CHwInterface::s_test_mode = 0;
    }
    // The power board's fans, each watching the power stage at location 1.
    void DescribeFans(std::uint8_t count)
    {
        CSystemInfo& info = m_board.hw.GetSystemInfo();
        ASSERT_EQ(SetU8(info.GetPowerFactoryParams(), "Fan", count), 0);
        CFanCfgUpdateableGroup& fans = info.GetPowerUpdateableParams().Fans();
        fans.SetFanCount(count);
        for (std::size_t i = 0; i < count; ++i) {
            fans.GetRecord(i).FanMinDutyCycle = 30;
            fans.GetRecord(i).FanDecelTime = 10;
            fans.GetRecord(i).FanTempSensors = 0x2;
        }
    }
    void TearDown() override { CHwInterface::s_test_mode = 0; }

    void Temperature(std::uint8_t location, std::int32_t thousandths)
    {
        m_sensors.GetRecord(location).thousandths = thousandths;
    }

    PowerStageTest::Board m_board;
    CTemperatureSensorManager m_sensors;
    CInRush m_inrush{m_board.hw};
    CRegenControl m_regen{m_board.hw, m_inrush};
};

TEST_F(CFanControlTest, DutyFollowsTheRampAndFallsByTheDecelerationStep)
{
    CFanControl fan(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
    EXPECT_EQ(fan.GetDecelerationStep(), 286);
    EXPECT_EQ(fan.GetDuty(), 8192);
    Temperature(1, 30000);
    int updates = 0;
    while (fan.GetDuty() != 2457 && updates < 50) {
        fan.UpdateDuty(0);
        ++updates;
    }
    EXPECT_EQ(updates, 21);
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 2457);
    // Up at once; halfway up the ramp lies halfway between the duties.
    Temperature(1, 90000);
    fan.UpdateDuty(0);
    EXPECT_EQ(fan.GetDuty(), 8192);
    Temperature(1, 62500);
    fan.UpdateDuty(0);
    EXPECT_EQ(fan.GetDuty(), 8192 - 286);
}

TEST_F(CFanControlTest, FanWithoutSensorsComputesZeroAndRegenerationRunsItFull)
{
    m_board.hw.GetSystemInfo().GetPowerUpdateableParams().Fans().GetRecord(0).FanTempSensors = 0;
    m_board.hw.GetSystemInfo().GetPowerUpdateableParams().Fans().GetRecord(0).FanDecelTime = 0;
    CFanControl fan(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
    fan.UpdateDuty(0);
    EXPECT_EQ(fan.GetDuty(), 0);
    fan.UpdateDuty(1);
    EXPECT_EQ(fan.GetDuty(), 8192);
    fan.SetInvertPwm(true);
    fan.UpdateDuty(1);
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 0);
}

TEST_F(CFanControlTest, RegenerationFansTakeTheOverride)
{
    // Fan 2 watches the regeneration resistor (location 3).
    m_board.hw.GetSystemInfo().GetPowerUpdateableParams().Fans().GetRecord(1).FanTempSensors = 0x8;
    CFans fans(m_board.hw, m_sensors, m_regen);
    ASSERT_EQ(fans.GetFanControls().size(), 2U);
    EXPECT_EQ(fans.GetRegenFans(), std::vector<std::uint16_t>{1});
    Temperature(1, 0);
    Temperature(3, 0);
    for (int i = 0; i < 25; ++i) {
        fans.UpdateFans();
    }
    CRegenControl::s_regen_active = 1;
    fans.UpdateFans();
    CRegenControl::s_regen_active = 0;
    EXPECT_EQ(fans.GetFanControls()[0]->GetDuty(), 2457);
    EXPECT_EQ(fans.GetFanControls()[1]->GetDuty(), 8192);
}

TEST_F(CFanControlTest, TestDutyOnlyInTestModeAndOversizedDutyIsRefused)
{
    ScopedLogCapture log;
    CFanControl fan(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
    EXPECT_EQ(fan.SetTestDuty(5000), 46);
    CHwInterface::s_test_mode = 1;
    ASSERT_EQ(fan.SetTestDuty(5000), 0);
    fan.UpdateDuty(0);
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 5000);
    EXPECT_EQ(fan.GetDuty(), 8192);
    ASSERT_EQ(fan.SetTestDuty(20000), 0);
    fan.UpdateDuty(0);
    EXPECT_TRUE(log.Contains("Fan PWM duty cycle [20000] larger than allowed [16383]"));
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 5000);
    // Back out of test mode the temperature duty returns.
    CHwInterface::s_test_mode = 0;
    Temperature(1, 90000);
    fan.UpdateDuty(0);
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 8192);
}

TEST_F(CFanControlTest, StallOnTheEleventhSlowUpdateAndSpeedInRpm)
{
    CFanControl fan(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
    // The power board reports no speed: the full duty is too much for it.
    for (int update = 1; update <= 10; ++update) {
        fan.ReadSpeed();
        ASSERT_FALSE(fan.IsStalled()) << update;
    }
    fan.ReadSpeed();
    EXPECT_TRUE(fan.IsStalled());
    ASSERT_EQ(m_board.hw.GetRmmFake().Write(CFanControl::PB_FAN_SPEED_REGISTER, 1000), 0);
    fan.ReadSpeed();
    EXPECT_FALSE(fan.IsStalled());
    EXPECT_EQ(fan.GetSpeed(), 11175870);
    // Under the power-stage test flags the fan is never stalled.
    m_board.hw.m_simulated_hardware_bits = 0x2;
    ASSERT_EQ(m_board.hw.GetRmmFake().Write(CFanControl::PB_FAN_SPEED_REGISTER, 0), 0);
    for (int update = 0; update < 12; ++update) {
        fan.ReadSpeed();
    }
    EXPECT_FALSE(fan.IsStalled());
}

// The first fan control of an index sets up the fan's PWM: its start duty
// (half with bit 0 of the control board's fan flag byte, inverted with bit
// 1), its location marked present and the fan command sent once.
TEST_F(CFanControlTest, FirstFanOfAnIndexSetsUpItsPwmFromTheFanFlags)
{
    struct Case
    {
        std::uint8_t flags;
        std::uint16_t duty;
        std::uint16_t output;
    };
    CSystemInfo& info = m_board.hw.GetSystemInfo();
    for (const Case& c : {Case{0, 8192, 8192}, Case{1, 4096, 4096}, Case{2, 8192, 0}, Case{3, 4096, 4096}}) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        ASSERT_EQ(SetU8(info.GetControlFactoryParams(), "ComplianceRating", c.flags), 0);
        CHwInterface::s_fan_pwm_configured[0] = 0;
        CHwInterface::s_fan_location_present[1] = 0;
        CHwInterface::s_fan_flag[1] = 1;
        ASSERT_EQ(m_board.hw.GetRmmFake().Write(CHwInterface::PB_FAN_COMMAND_REGISTER, 0), 0);

        CFanControl fan(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
        EXPECT_EQ(fan.GetDuty(), c.duty);
        EXPECT_EQ(CHwInterface::s_fan_duty[0], c.output);
        EXPECT_EQ(CHwInterface::s_fan_location_present[1], 1);
        EXPECT_EQ(CHwInterface::s_fan_flag[1], 0);
        std::uint32_t word = 0;
        ASSERT_EQ(m_board.hw.GetRmmFake().Read(CHwInterface::PB_STATUS_CONTROL_REGISTER, word), 0);
        EXPECT_EQ(word & 0x20U, 0x20U);
        ASSERT_EQ(m_board.hw.GetRmmFake().Read(CHwInterface::PB_FAN_COMMAND_REGISTER, word), 0);
        EXPECT_EQ(word & 0x3FFFU, c.output);

        // A second fan control of the index leaves the set-up alone.
        CHwInterface::s_fan_flag[1] = 1;
        CFanControl again(m_board.hw, m_sensors, 0, CFanControl::LOCATION_POWER);
        EXPECT_EQ(CHwInterface::s_fan_flag[1], 1);
    }
}

// The fan register has PWM fields for fans 1 and 2 only: a described third
// fan computes its duty but writes nothing, and a duty above 0 is refused.
TEST_F(CFanControlTest, AThirdFanWritesNoPwmField)
{
    ScopedLogCapture log;
    DescribeFans(3);
    // The third watches nothing and may fall at once: its duty is 0.
    SFanConfig& third = m_board.hw.GetSystemInfo().GetPowerUpdateableParams().Fans().GetRecord(2);
    third.FanTempSensors = 0;
    third.FanDecelTime = 0;
    CFans fans(m_board.hw, m_sensors, m_regen);
    ASSERT_EQ(fans.GetFanControls().size(), 3U);
    Temperature(1, 90000);
    fans.UpdateFans();
    EXPECT_EQ(fans.GetFanControls()[2]->GetDuty(), 0);
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 8192);
    EXPECT_EQ(CHwInterface::s_fan_duty[1], 8192);
    EXPECT_FALSE(log.Contains("larger than allowed"));
    // Inverted, the third fan's duty 0 becomes a PWM above its maximum of 0.
    fans.GetFanControls()[2]->SetInvertPwm(true);
    fans.UpdateFans();
    EXPECT_TRUE(log.Contains("Fan PWM duty cycle [8192] larger than allowed [0]"));
    EXPECT_EQ(CHwInterface::s_fan_duty[0], 8192);
    EXPECT_EQ(CHwInterface::s_fan_duty[1], 8192);
}

TEST_F(CFanControlTest, FansOnBothBoardsBuildNoFan)
{
    ScopedLogCapture log;
    m_board.hw.GetSystemInfo().GetControlFactoryParams().Fans().SetFanCount(1);
    const CFans fans(m_board.hw, m_sensors, m_regen);
    EXPECT_TRUE(fans.GetFanControls().empty());
    EXPECT_EQ(m_board.hw.m_board_fault_word, CFans::BOARD_FAULT_BOTH_BOARDS);
    EXPECT_TRUE(log.Contains(
        "Fan control configured for power board and control board. Power fan count 2, Control fan count 1"));
}

}  // namespace
