// The motor temperature of an axis built without a started drive: the
// conversion to degrees, debouncing of the fault and warning conditions with
// rising and falling sensors, the open circuit, and the temperature source.
#include <gtest/gtest.h>

#include <deque>

#include "CAxis.h"
#include "AxisTestBench.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CMotorTemp.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "FakePositionFeedback.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

// A feedback channel with a temperature sensor: the reading is set by the
// test, and it counts the readings started through it.
class FakeSensor : public FakePositionFeedback
{
public:
    explicit FakeSensor(std::uint8_t number = 9) : FakePositionFeedback(1, number) {}
    void GetMotorTemperature(std::int32_t& value, bool& valid, bool& supported) override
    {
        value = static_cast<std::int32_t>(m_ohms);
        valid = m_valid;
        supported = m_not_ready;
    }
    EStatus AcquireSfa() override
    {
        ++m_readings;
        return STATUS_SUCCESS;
    }
    void ReleaseSfa() override { --m_readings; }

    std::uint32_t m_ohms = 0;
    bool m_valid = true;
    bool m_not_ready = false;
    // Started minus stopped readings.
    int m_readings = 0;
};

class MotorTempTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory);
        RegisterAxisCommands(9.0);
    }
    void TearDown() override
    {
        SetDriveOperational(false);
        CConvert::Release();
    }

    CMotorTemp& Temp() { return m_manager.GetAxis(CId(1))->GetMotorTemp(); }
    CMotorParameters& Motor() { return m_manager.GetAxis(CId(1))->GetMotorParameters(); }
    std::uint64_t Read(std::uint16_t id)
    {
        std::uint64_t value = 0;
        CCommand* command = m_list.GetCommandInstance(id, 1);
        EXPECT_NE(command, nullptr) << id;
        if (command != nullptr) {
            EXPECT_EQ(command->GetValue(value), 0);
        }
        return value;
    }
    void UpdateTimes(int times)
    {
        for (int i = 0; i < times; ++i) {
            Temp().Update(&m_sensor);
        }
    }

    // A sensor channel registered with the feedback manager.
    FakeSensor& AddSensor(std::uint8_t number)
    {
        FakeSensor& sensor = m_sensors.emplace_back(number);
        m_feedbacks.RegisterFeedback(sensor);
        return sensor;
    }

    FakeSensor m_sensor;
    std::deque<FakeSensor> m_sensors;
};

TEST_F(MotorTempTest, DegreesFollowTheSensorTypesConversion)
{
    const struct
    {
        std::uint8_t rtype;
        std::uint32_t ohms;
        std::int16_t degrees;
    } cases[] = {{2, 1000, 20}, {8, 1000, 4}, {0, 1000, -32768}, {2, 0, -139}, {3, 2000, 212}, {4, 500, -69}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rtype));
        Motor().SetRType(c.rtype);
        m_sensor.m_ohms = c.ohms;
        Temp().Update(&m_sensor);
        EXPECT_EQ(Read(CMotorTemp::ID_TEMP), c.ohms);
        EXPECT_EQ(static_cast<std::int16_t>(Read(CMotorTemp::ID_TEMPC)), c.degrees);
    }
    // No sensor: the reading is 0.
    Motor().SetRType(CMotorTemp::RTYPE_NO_SENSOR);
    Temp().Update(&m_sensor);
    EXPECT_EQ(Temp().GetResistance(), 0u);
}

TEST_F(MotorTempTest, AFallingSensorFaultsOnTheEleventhUpdate)
{
    Motor().SetRType(CMotorTemp::RTYPE_FALLING);
    Motor().SetTempFault(600);
    m_sensor.m_ohms = 500;
    UpdateTimes(10);
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetFaultWord(), CMotorTemp::FAULT_OVER_TEMPERATURE);
    // The fault bit stays when the condition goes.
    m_sensor.m_ohms = 700;
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetFaultWord(), CMotorTemp::FAULT_OVER_TEMPERATURE);
}

TEST_F(MotorTempTest, ALastingWarningStaysAndGoesWithItsCondition)
{
    Motor().SetRType(2);
    Motor().SetTempWarn(1000);
    m_sensor.m_ohms = 1001;
    UpdateTimes(300);
    EXPECT_EQ(Temp().GetWarningWord(), CMotorTemp::WARNING_OVER_TEMPERATURE);
    EXPECT_EQ(Temp().GetFaultWord(), 0u);  // fault resistance 0: off
    m_sensor.m_ohms = 1000;
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetWarningWord(), 0u);

    // An invalid reading or no source breaks the run of conditions.
    m_sensor.m_ohms = 5000;
    UpdateTimes(10);
    Temp().Update(nullptr);
    UpdateTimes(10);
    EXPECT_EQ(Temp().GetWarningWord(), 0u);
    m_sensor.m_valid = false;
    UpdateTimes(20);
    EXPECT_EQ(Temp().GetWarningWord(), 0u);
}

TEST_F(MotorTempTest, StepsWithoutAReadingFaultOnlyWithAFaultResistance)
{
    Motor().SetRType(2);
    // Without a fault resistance missing readings are not counted.
    for (int step = 0; step < 20; ++step) {
        Temp().Step(nullptr, false);
    }
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    EXPECT_EQ(Temp().GetMissingReadings(), 0u);

    Motor().SetTempFault(2000);
    for (int step = 0; step < 10; ++step) {
        Temp().Step(nullptr, false);
    }
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    // A reading in between starts the count again; it is taken as read.
    m_sensor.m_ohms = 1000;
    Temp().Step(&m_sensor, true);
    EXPECT_EQ(Temp().GetResistance(), 1000u);
    EXPECT_EQ(Temp().GetMissingReadings(), 0u);
    for (int step = 0; step < 10; ++step) {
        Temp().Step(nullptr, false);
    }
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    // The 11th step in a row without one raises the fault; the count rests.
    Temp().Step(nullptr, false);
    EXPECT_EQ(Temp().GetFaultWord(), CMotorTemp::FAULT_OVER_TEMPERATURE);
    EXPECT_EQ(Temp().GetMissingReadings(), 10u);
}

TEST_F(MotorTempTest, AnOpenCircuitCountsOnlyOnceTheDriveHasStarted)
{
    Motor().SetRType(2);
    m_sensor.m_ohms = 0xFFFFFFFF;
    m_sensor.m_valid = false;
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    SetDriveOperational(true);
    m_sensor.m_not_ready = true;
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetFaultWord(), 0u);
    m_sensor.m_not_ready = false;
    UpdateTimes(1);
    EXPECT_EQ(Temp().GetFaultWord(), CMotorTemp::FAULT_OPEN_CIRCUIT);
}

TEST_F(MotorTempTest, TheSourceMovesTheReadingForFeedbackTemperatureMotors)
{
    const std::vector<std::uint8_t>& allowed = Temp().GetAllowedSources();
    ASSERT_GE(allowed.size(), 2u);
    ASSERT_NE(m_list.GetCommandInstance(CMotorTemp::ID_TEMPSOURCE, 1), nullptr);
    EXPECT_EQ(Read(CMotorTemp::ID_TEMPSOURCE), allowed[0]);
    EXPECT_EQ(Temp().SetTemperatureSource(9), 9);

    // Other motor types only store the source.
    EXPECT_EQ(Temp().SetTemperatureSource(allowed[1]), 0);
    EXPECT_FALSE(Temp().IsMonitoringStarted());
    EXPECT_EQ(Temp().SetTemperatureSource(allowed[0]), 0);

    FakeSensor& first = AddSensor(allowed[0]);
    ASSERT_EQ(Motor().SetMotorType(2), 0);  // the present source starts reading
    EXPECT_EQ(first.m_readings, 1);
    EXPECT_TRUE(Temp().IsMonitoringStarted());
    EXPECT_EQ(Temp().SetTemperatureSource(allowed[1]), 60);  // no such feedback
    EXPECT_EQ(first.m_readings, 0);
    EXPECT_FALSE(Temp().IsMonitoringStarted());
    FakeSensor& second = AddSensor(allowed[1]);
    EXPECT_EQ(Temp().SetTemperatureSource(allowed[0]), 0);
    EXPECT_EQ(first.m_readings, 1);
    EXPECT_EQ(second.m_readings, 0);
    ASSERT_EQ(Motor().SetMotorType(10), 0);  // still a feedback-temperature motor
    EXPECT_EQ(first.m_readings, 1);
    ASSERT_EQ(Motor().SetMotorType(0), 0);
    EXPECT_EQ(first.m_readings, 0);
}

}  // namespace
