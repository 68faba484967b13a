// The supervision as the drive's start-up leaves it: sensors created before
// the threads start, the board's values applied after, and the bus reading's
// range checked once.
#include <gtest/gtest.h>

#include "CDriveCore.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kModel = "VRX7T-OPE-2V03S-A100-0000";

TEST(SupervisionStartTest, BoardValuesAppliedAndTheBusReadingCheckedOnce)
{
    // Nothing delivers a bus reading: 0 V, within the measurable range.
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, kModel); });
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

}  // namespace
