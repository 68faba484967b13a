// The supervision as the drive's start-up leaves it: sensors created before
// the threads start, the board's values applied after, the bus reading's
// range checked once, and the drive's axes as the supervision reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CDriveCore.h"
#include "CFieldWeakening.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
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
