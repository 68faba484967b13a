// The bus-voltage watch: warning and fault hysteresis, the debounce counts,
// the start-up window and the calibration byte codec.
#include <gtest/gtest.h>

#include <cstdint>

#include "CBusVoltage.h"
#include "CHwInterface.h"
#include "PowerStageBoard.h"

namespace {

class CBusVoltageTest : public ::testing::Test
{
protected:
    PowerStageTest::Board m_board;
    CBusVoltage m_bus{m_board.hw, m_board.users};
};

struct SStepResult
{
    std::uint32_t fault = 0;
    std::uint32_t warning = 0;
};

SStepResult StepAt(CBusVoltage& bus, std::int16_t v, bool relay_closed = true, bool ov_check = true)
{
    SStepResult r;
    bus.Step(v, relay_closed, r.fault, r.warning, ov_check);
    return r;
}

TEST_F(CBusVoltageTest, OverVoltageWarningHoldsDownToOneThirtySecondBelowThreshold)
{
    CBusVoltage& bus = m_bus;
    bus.SetOverVoltageWarningThreshold(800);
    EXPECT_EQ(StepAt(bus, 800).warning & CBusVoltage::WARNING_OVER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 801).warning & CBusVoltage::WARNING_OVER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 775).warning & CBusVoltage::WARNING_OVER_VOLTAGE, 0U);
    EXPECT_EQ(StepAt(bus, 774).warning & CBusVoltage::WARNING_OVER_VOLTAGE, 0U);
    EXPECT_EQ(StepAt(bus, 790).warning & CBusVoltage::WARNING_OVER_VOLTAGE, 0U);
    // A threshold of 0 switches the warning off and drops an active one.
    StepAt(bus, 801);
    bus.SetOverVoltageWarningThreshold(0);
    EXPECT_EQ(StepAt(bus, 1000).warning, 0U);
}

TEST_F(CBusVoltageTest, OverVoltageFaultOnlyWithCheckEnabledAndCountsFollowShift)
{
    CBusVoltage& bus = m_bus;
    bus.SetOverVoltageFaultThreshold(420);
    EXPECT_EQ(bus.GetOverVoltageFaultCounts(), (420U << 20) / 16516U);
    EXPECT_EQ(StepAt(bus, 420).fault & CBusVoltage::FAULT_OVER_VOLTAGE, 0U);
    EXPECT_EQ(StepAt(bus, 421, true, false).fault & CBusVoltage::FAULT_OVER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 421).fault & CBusVoltage::FAULT_OVER_VOLTAGE, 0U);
    // The counts take the hardware interface's shift (19 for VBusScale 2).
    m_board.hw.UpdateFixedPointScaling(2);
    bus.SetOverVoltageFaultThreshold(400);
    EXPECT_EQ(bus.GetOverVoltageFaultCounts(), (400U << 19) / 16516U);
    m_board.hw.UpdateFixedPointScaling(1);
}

TEST_F(CBusVoltageTest, UnderVoltageWarningOnTwentyFifthStepAfterStartupWindow)
{
    CBusVoltage& bus = m_bus;
    bus.SetUnderVoltageWarningThreshold(100);
    bus.SetUnderVoltageFaultThreshold(0);
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(StepAt(bus, 99).warning & CBusVoltage::WARNING_UNDER_VOLTAGE, 0U) << "step " << i;
    }
    EXPECT_NE(StepAt(bus, 99).warning & CBusVoltage::WARNING_UNDER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 99).warning & CBusVoltage::WARNING_UNDER_VOLTAGE, 0U);
    EXPECT_EQ(StepAt(bus, 100).warning & CBusVoltage::WARNING_UNDER_VOLTAGE, 0U);
}

TEST_F(CBusVoltageTest, StartupWindowSuppressesUnderVoltageUntilReadingOrTimeout)
{
    CBusVoltage& bus = m_bus;
    bus.SetUnderVoltageWarningThreshold(100);
    // A reading of 0 keeps the window open for 1000 steps.
    for (int i = 0; i < 1000; ++i) {
        const SStepResult r = StepAt(bus, 0, false);
        ASSERT_EQ(r.fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U) << "step " << i;
    }
    EXPECT_TRUE(bus.IsStartupWindowOpen());
    StepAt(bus, 0, false);
    EXPECT_FALSE(bus.IsStartupWindowOpen());
    EXPECT_NE(StepAt(bus, 0, false).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
}

TEST_F(CBusVoltageTest, UnderVoltageFaultHysteresisAndModes)
{
    CBusVoltage& bus = m_bus;
    bus.SetUnderVoltageFaultThreshold(150);
    bus.SetUnderVoltageMode(CBusVoltage::UnderVoltageMode::Always);
    StepAt(bus, 300);  // ends the start-up window
    EXPECT_EQ(StepAt(bus, 153).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 149).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    EXPECT_NE(StepAt(bus, 153).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    EXPECT_EQ(StepAt(bus, 156).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    // An open relay inside the band is an under-voltage too.
    EXPECT_NE(StepAt(bus, 153, false).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    StepAt(bus, 300);

    // Mode 1 checks only while no axis-related disable source is set.
    bus.SetUnderVoltageMode(CBusVoltage::UnderVoltageMode::WhileEnabled);
    EXPECT_EQ(StepAt(bus, 100).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
    bus.SetCommonDisableSources(0x000A);
    EXPECT_NE(StepAt(bus, 100).fault & CBusVoltage::FAULT_UNDER_VOLTAGE, 0U);
}

TEST_F(CBusVoltageTest, MotorVoltageFaultOnEleventhStepAndReadingOutOfRange)
{
    // The filtered value of a steady 8 V is 1 from the first step on (the
    // 8-sample average rounds 8/8), above a limit of 0.
    CBusVoltage& steady = m_bus;
    steady.SetOverVoltageWarningThreshold(0);
    steady.SetMotorVoltageLimit(0);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(StepAt(steady, 8).fault & CBusVoltage::FAULT_MOTOR_VOLTAGE, 0U) << "step " << i;
    }
    EXPECT_NE(StepAt(steady, 8).fault & CBusVoltage::FAULT_MOTOR_VOLTAGE, 0U);
    // A step at or below the limit restarts the count.
    steady.SetMotorVoltageLimit(100);
    EXPECT_EQ(StepAt(steady, 8).fault & CBusVoltage::FAULT_MOTOR_VOLTAGE, 0U);
    steady.SetMotorVoltageLimit(0);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(StepAt(steady, 8).fault & CBusVoltage::FAULT_MOTOR_VOLTAGE, 0U) << "step " << i;
    }
    EXPECT_NE(StepAt(steady, 8).fault & CBusVoltage::FAULT_MOTOR_VOLTAGE, 0U);

    steady.SetReadingOutOfRange(true);
    EXPECT_NE(StepAt(steady, 0).fault & CBusVoltage::FAULT_READING_OUT_OF_RANGE, 0U);
}

TEST_F(CBusVoltageTest, OperatingRangeBetweenFaultThresholds)
{
    CBusVoltage& bus = m_bus;
    bus.SetOverVoltageFaultThreshold(420);
    bus.SetUnderVoltageFaultThreshold(150);
    StepAt(bus, 150);
    EXPECT_TRUE(bus.IsInOperatingRange());
    StepAt(bus, 421);
    EXPECT_FALSE(bus.IsInOperatingRange());
    StepAt(bus, 149);
    EXPECT_FALSE(bus.IsInOperatingRange());
}

TEST_F(CBusVoltageTest, CalibrationBytes)
{
    struct SGain
    {
        std::uint32_t gain;
        std::uint8_t byte;
    };
    for (const SGain& c : {SGain{100000, 0x00}, SGain{106401, 0x7F}, SGain{93549, 0x80}}) {
        EXPECT_EQ(CBusVoltage::EncodeGain(c.gain), c.byte) << c.gain;
    }
    EXPECT_EQ(CBusVoltage::DecodeGain(0x7F), 106401U);
    EXPECT_EQ(CBusVoltage::DecodeGain(0x00), 100000U);

    struct SOffset
    {
        std::int32_t millivolts;
        std::uint8_t byte;
    };
    for (const SOffset& c : {SOffset{0, 0x00}, SOffset{1000, 0x04}, SOffset{-1000, 0xFC}, SOffset{32000, 0x7F}}) {
        EXPECT_EQ(CBusVoltage::EncodeOffset(c.millivolts, 1), c.byte) << c.millivolts;
    }
    EXPECT_EQ(CBusVoltage::DecodeOffset(0x7F, 1), 32006);
    EXPECT_EQ(CBusVoltage::DecodeOffset(0x04, 2), 2016);
}

TEST_F(CBusVoltageTest, StartupReadingRangeFollowsTheBusScale)
{
    struct Case
    {
        std::uint16_t reading;
        std::uint16_t scale;
        bool beyond;
    };
    const Case cases[] = {{465, 1, false}, {466, 1, true}, {930, 2, false}, {931, 2, true},
                          // Only the low 14 bits of the reading count.
                          {0x4000 + 100, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(CBusVoltage::IsReadingBeyondRange(c.reading, c.scale), c.beyond);
    }
    // The flag raises fault 2000 at every step.
    CBusVoltage& bus = m_bus;
    bus.SetReadingOutOfRange(true);
    EXPECT_NE(StepAt(bus, 300).fault & CBusVoltage::FAULT_READING_OUT_OF_RANGE, 0U);
}

}  // namespace
