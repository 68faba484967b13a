// Board temperature sensors: the conversions by type, the debounced flags,
// and the manager's sensor table, levels and log lines from the board
// descriptions.
#include <gtest/gtest.h>

#include <map>

#include "CADCInterface.h"
#include "CCommandList.h"
#include "CTemperatureSensor.h"
#include "CTemperatureSensorManager.h"
#include "CmdStatus.h"
#include "PowerStageBoard.h"
#include "ScopedLogCapture.h"

namespace {

using PowerStageTest::SetU8;

CCommand* TemperatureSensorFind(const CCommandList& list, const char* name)
{
    auto found = list.FindCommand(name);
    return found.HasValue() ? found.Value() : nullptr;
}

class FakeAdc : public CADCInterface
{
public:
    EStatus GetChannel(std::uint32_t channel, std::uint32_t& value) override
    {
        value = values[channel];
        return fail ? CmdStatus::InvalidIndex : STATUS_SUCCESS;
    }
    std::uint16_t GetReferenceMillivolts() override { return 3300; }
    void UpdateAllChannels() override {}
    std::uint32_t GetChannelCount() override { return 8; }

    std::map<std::uint32_t, std::uint32_t> values;
    bool fail = false;
};

TEST(CTemperatureSensorTest, ConversionsByType)
{
    FakeAdc adc;
    const CTemperatureSensor ntc(1, 100, 90, 1, &adc, 4, 0, 0, 3375, 5000);
    EXPECT_EQ(ntc.Convert(5000), 3198);
    EXPECT_EQ(ntc.Convert(10000), 996);
    // A shorted NTC reads hot, clamped to 127 degrees.
    EXPECT_EQ(ntc.Convert(1), CTemperatureSensor::Q7_MAX);

    const CTemperatureSensor direct(0, 100, 90, 0, &adc, 0, 0, 0, 0, 0);
    EXPECT_EQ(direct.Convert(200), 127 * 128);
    EXPECT_EQ(direct.Convert(25), 25 * 128);

    // Cubic: degrees = x - 10 (a1 1, a0 -10).
    const CTemperatureSensor cubic(4, 100, 90, 1, &adc, 4, 0, 0, 1.0, -10.0);
    EXPECT_EQ(cubic.GetExponent(), 23);
    EXPECT_EQ(cubic.Convert(50), 40 * 128);
    EXPECT_EQ(cubic.Convert(0), -10 * 128);

    const CTemperatureSensor unknown(7, 100, 90, 1, &adc, 4, 0, 0, 0, 0);
    EXPECT_EQ(unknown.Convert(0), 127 * 128);
}

TEST(CTemperatureSensorTest, DividerAtOrAboveReferenceReadsColdestInsteadOfDividingByZero)
{
    FakeAdc adc;
    const CTemperatureSensor divider(2, 100, 90, 1, &adc, 4, 0, 1000, 3375, 5000);
    EXPECT_EQ(divider.Convert(3300), CTemperatureSensor::Q7_MIN);
    EXPECT_EQ(divider.Convert(4000), CTemperatureSensor::Q7_MIN);
    // Half the reference over 1000 ohms: 1000 ohms, about 74.4 degrees.
    EXPECT_NEAR(divider.Convert(1650) / 128.0, 74.4, 0.1);
}

TEST(CTemperatureSensorTest, FlagsNeedFourNetUpdatesAndFailedReadsKeepTheTemperature)
{
    FakeAdc adc;
    CTemperatureSensor sensor(0, 100, 90, 1, &adc, 4, 0, 0, 0, 0);
    adc.values[4] = 101;
    for (int update = 1; update <= 3; ++update) {
        EXPECT_EQ(sensor.Update(), 101 * 128);
        EXPECT_FALSE(sensor.IsOverTemperatureFault()) << update;
        EXPECT_TRUE(sensor.IsOverTemperatureDetected());
    }
    (void)sensor.Update();
    EXPECT_TRUE(sensor.IsOverTemperatureFault());
    EXPECT_TRUE(sensor.IsOverTemperatureWarning());
    // Ten updates saturate the count; it takes seven below the level to drop
    // under the threshold again.
    for (int update = 0; update < 10; ++update) {
        (void)sensor.Update();
    }
    adc.values[4] = 50;
    for (int update = 1; update <= 6; ++update) {
        (void)sensor.Update();
        EXPECT_TRUE(sensor.IsOverTemperatureFault()) << update;
    }
    (void)sensor.Update();
    EXPECT_FALSE(sensor.IsOverTemperatureFault());

    adc.fail = true;
    adc.values[4] = 0;
    EXPECT_EQ(sensor.Update(), 50 * 128);
}

TEST(CTemperatureSensorTest, UnderTemperatureBelowMinusTwentyAndZero)
{
    FakeAdc adc;
    CTemperatureSensor sensor(4, 100, 90, 1, &adc, 4, 0, 0, 1.0, -30.0);
    adc.values[4] = 5;  // -25 degrees
    for (int update = 0; update < 4; ++update) {
        (void)sensor.Update();
    }
    EXPECT_TRUE(sensor.IsUnderTemperatureFault());
    EXPECT_TRUE(sensor.IsUnderTemperatureWarning());
    EXPECT_EQ(sensor.GetDegrees(), -25);
}

class CTemperatureSensorManagerTest : public ::testing::Test
{
protected:
    void Describe(const std::vector<std::uint8_t>& power_ids, std::uint8_t type = 4)
    {
        PowerStageTest::DescribeSensors(m_board.hw.GetSystemInfo(), power_ids, type);
        CControlFactoryParams& control = m_board.hw.GetSystemInfo().GetControlFactoryParams();
        ASSERT_EQ(SetU8(control, "TemperatureFault", 100), 0);
        ASSERT_EQ(SetU8(control, "TemperatureWarning", 85), 0);
    }

    PowerStageTest::Board m_board;
    CTemperatureSensorManager m_manager;
};

TEST_F(CTemperatureSensorManagerTest, LevelsFromTheDescriptionsAndAbsentLocations)
{
    Describe({1, 2});
    ASSERT_EQ(m_manager.CreateSensors(m_board.hw), 0);
    EXPECT_EQ(m_manager.GetOverTemperatureFaultLevel(0), 100000);   // control board TemperatureFault
    EXPECT_EQ(m_manager.GetOverTemperatureWarningLevel(0), 85000);  // control board TemperatureWarning
    EXPECT_EQ(m_manager.GetOverTemperatureFaultLevel(1), 100000);   // updateable FaultTemp default
    EXPECT_EQ(m_manager.GetUnderTemperatureFaultLevel(1), -20000);
    // Nothing at the regeneration location.
    EXPECT_FALSE(m_manager.HasRegenSensor());
    EXPECT_EQ(m_manager.GetOverTemperatureFaultLevel(3), 0);
    EXPECT_EQ(m_manager.GetUnderTemperatureFaultLevel(3), 0);
    EXPECT_EQ(m_manager.GetTemperature(3), -128);
    EXPECT_TRUE(m_manager.IsOverTemperatureFault(3));
    EXPECT_TRUE(m_manager.IsUnderTemperatureWarning(3));
    EXPECT_FALSE(m_manager.IsOverTemperatureFault(1));
}

TEST_F(CTemperatureSensorManagerTest, SecondPowerSensorOfASingleAxisDriveFeedsAxisOne)
{
    Describe({1, 2});
    ASSERT_EQ(m_manager.CreateSensors(m_board.hw), 0);
    EXPECT_TRUE(m_manager.HasTwoPowerSensors());
    m_manager.GetRecord(1).thousandths = 40000;
    m_manager.GetRecord(2).thousandths = 55000;
    EXPECT_EQ(m_manager.GetAxisTemperature(1), 55000);

    CCommandList list;
    m_manager.RegisterCommands(list);
    m_manager.RegisterSecondPowerSensorCommands(list);
    m_manager.RegisterHardwareCommands(list);
    EXPECT_EQ(TemperatureSensorFind(list, "AXIS2.TEMP"), nullptr);
    ASSERT_NE(TemperatureSensorFind(list, "AXIS1.TEMP2"), nullptr);
    std::uint64_t value = 0;
    ASSERT_EQ(TemperatureSensorFind(list, "AXIS1.TEMP2")->GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int32_t>(value), 55000);
    // Without a regeneration sensor its keywords are marked not present.
    CCommand* regen = TemperatureSensorFind(list, "REGEN.TEMP");
    ASSERT_NE(regen, nullptr);
    EXPECT_EQ(regen->GetValue(value), CmdStatus::SubIndexDoesNotExist);
}

TEST_F(CTemperatureSensorManagerTest, RegenerationSensorMovesHardwareTemperatureThree)
{
    Describe({1, 3});
    ASSERT_EQ(m_manager.CreateSensors(m_board.hw), 0);
    EXPECT_TRUE(m_manager.HasRegenSensor());
    EXPECT_FALSE(m_manager.HasTwoPowerSensors());
    m_manager.GetRecord(3).thousandths = 33000;
    CCommandList list;
    m_manager.RegisterCommands(list);
    m_manager.RegisterHardwareCommands(list);
    std::uint64_t value = 0;
    ASSERT_EQ(TemperatureSensorFind(list, "REGEN.TEMP")->GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int32_t>(value), 33000);
    ASSERT_EQ(TemperatureSensorFind(list, "HW.TEMP3")->GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int32_t>(value), 33000);
}

TEST_F(CTemperatureSensorManagerTest, DescriptionErrorsFailCreationWithTheirLines)
{
    ScopedLogCapture log;
    {
        Describe({});
        EXPECT_EQ(m_manager.CreateSensors(m_board.hw), 1);
        EXPECT_TRUE(log.Contains("Power board temperature sensor configuration not created"));
    }
    {
        Describe({1}, 5);
        EXPECT_EQ(m_manager.CreateSensors(m_board.hw), 1);
        EXPECT_TRUE(log.Contains("Failed creating power board temperature sensor object for id 1"));
    }
    {
        Describe({6});
        EXPECT_EQ(m_manager.CreateSensors(m_board.hw), 1);
        EXPECT_TRUE(log.Contains("Unsupported/unknown TemperatureSensorLocation 6"));
    }
    {
        // A location without updateable levels takes 100 and 90.
        Describe({1});
        m_board.hw.GetSystemInfo().GetPowerUpdateableParams().TempSensors().InitFromFactory(0, {});
        EXPECT_EQ(m_manager.CreateSensors(m_board.hw), 0);
        EXPECT_TRUE(log.Contains("Invalid location = 1"));
        EXPECT_EQ(m_manager.GetOverTemperatureWarningLevel(1), 90000);
    }
    // The power-stage test flags skip the power board's sensors.
    Describe({});
    m_board.hw.m_simulated_hardware_bits = 0x1;
    EXPECT_EQ(m_manager.CreateSensors(m_board.hw), 0);
}

}  // namespace
