// The supervision as the drive's start-up leaves it: sensors created before
// the threads start, the board's values applied after, the bus reading's
// range checked once, and the drive's axes as the supervision reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CDriveCore.h"
#include "CFieldWeakening.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CTemperatureSensor.h"
#include "CTemperatureSensorManager.h"
#include "DebugVariableCheck.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kSupervisionStartModel = "VRX7T-OPE-2V03S-A100-0000";

TEST(SupervisionStartTest, BoardValuesAppliedAndTheBusReadingCheckedOnce)
{
    // Nothing delivers a bus reading: 0 V, within the measurable range.
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, kSupervisionStartModel); });
    drive.Core().Shutdown();
    CSupervision& supervision = drive.Core().GetSupervision();
    EXPECT_FALSE(supervision.GetBusVoltage().IsReadingOutOfRange());
    EXPECT_EQ(supervision.GetBusVoltage().GetOverVoltageFaultThreshold(), 420);
    const std::int32_t limit =
        drive.Core().GetHwInterface().GetSystemInfo().GetPowerUpdateableParams().GetBusCapRmsCurrentLimit();
    EXPECT_EQ(supervision.GetBusCapacitorOverload().GetLimit(), limit * 1024 / 1000);
    // The sensors were created before the threads started.
    EXPECT_NE(supervision.GetTemperatureSensorManager().GetSensor(0), nullptr);
    EXPECT_NE(supervision.GetTemperatureSensorManager().GetSensor(1), nullptr);
}

// A drive in simulation mode starts every sensor it creates at 25 degrees:
// in the sensor (1/128 degree, its debug variable too) and in the manager's
// record. Without simulation mode both keep their start values.
TEST(SupervisionStartTest, SimulationModeStartsEverySensorAtTwentyFiveDegrees)
{
    for (const bool simulation : {true, false}) {
        SCOPED_TRACE(simulation);
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, kSupervisionStartModel); }, {},
                               [simulation](CDriveCore& core) { core.SetSimulationMode(simulation); });
        drive.Core().Shutdown();
        CTemperatureSensorManager& sensors = drive.Core().GetSupervision().GetTemperatureSensorManager();
        ASSERT_EQ(sensors.GetSensors().size(), 2U);
        for (const auto& [location, sensor] : sensors.GetSensors()) {
            SCOPED_TRACE(static_cast<int>(location));
            EXPECT_EQ(sensor->GetTemperature(), simulation ? 3200 : CTemperatureSensor::Q7_MIN);
            EXPECT_EQ(sensors.GetTemperature(location), simulation ? 25000 : 0);
            EXPECT_EQ(sensors.GetRecord(location).degrees, simulation ? 25 : -128);
            const std::string debug_class = location == 1 ? "CTemperatureSensor"
                                                          : "CTemperatureSensor" + std::to_string(location);
            EXPECT_EQ(static_cast<std::int16_t>(
                          RegisteredDebugValue(debug_class.c_str(), "m_temperature", CDebugVariable::TYPE_S16)),
                      sensor->GetTemperature());
        }
    }
}

// What the supervision hands the drive's axes reaches them: the inrush
// flag, the axis's supply-fault mask and the nominal mains voltage, with
// which the field weakening recomputes its gain (or switches off at 0 V).
TEST(SupervisionStartTest, TheSupervisedAxesAreTheDrivesAxes)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, kSupervisionStartModel); });
    drive.Core().Shutdown();
    CSupervisedAxes axes(drive.Core().GetAxisManager());
    CAxis& axis = *drive.Core().GetAxisManager().GetAxis(CId(1));

    EXPECT_EQ(axis.GetInrushActive(), 1);
    axes.SetInrushActive(1, 0);
    EXPECT_EQ(axis.GetInrushActive(), 0);

    EXPECT_FALSE(axes.IsSupplyFaultMasked(1));
    axis.SetSupplyFaultMask(1);
    EXPECT_TRUE(axes.IsSupplyFaultMasked(1));

    CFieldWeakening& weakening = axis.GetControl().GetCurrentRegulator().GetFieldWeakening();
    weakening.SetMotorModel(0.1f, 0.002f);
    weakening.SetFeatureEnable(true);
    axes.SetFieldWeakeningBusVoltage(1, 120.0f);
    const double a = static_cast<double>(120.0f * 0.002f * 16000.0f);
    EXPECT_FLOAT_EQ(weakening.GetIntegratorGain(),
                    static_cast<float>(std::sqrt(1.5) * 2.0 * std::numbers::pi * 15.0 * static_cast<double>(0.1f) / a));
    EXPECT_TRUE(weakening.IsFeatureEnabled());
    axes.SetFieldWeakeningBusVoltage(1, 0.0f);
    EXPECT_FALSE(weakening.IsFeatureEnabled());
}

}  // namespace
