// The PWM limiting temperatures that the drive's start sets from each axis's
// power-stage temperature sensor. Drive state is read after the threads end.
#include <gtest/gtest.h>

#include <vector>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CDriveCore.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "GenerateHardwareDescription.h"
#include "CPwmFrequencyControl.h"
#include "CTemperatureSensorManager.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "PowerStageBoard.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kPwmLimitingStartTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

// The board's power-stage sensors are those of the case; their records
// hold the case's readings before the start (nothing else updates them).
TEST(PwmLimitingStartTest, TemperaturesFollowThePowerStageSensorOfEachAxis)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> stages;  // power-board sensor locations
        std::int32_t stage1, stage2;       // degrees
        std::uint8_t axis1_on, axis1_off, axis2_on, axis2_off;
    };
    const Case cases[] = {
        {"no power-stage sensor: the failed read gives 25 C", {}, 80, 80, 60, 55, 60, 55},
        {"below 60 C", {1}, 40, 80, 60, 55, 60, 55},
        {"one sensor serves both axes", {1}, 80, 40, 75, 70, 75, 70},
        {"axis 2 has its own sensor", {1, 2}, 80, 59, 75, 70, 60, 55},
        {"axis 1 reads its own sensor only", {1, 2}, 59, 80, 60, 55, 75, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&](CDriveCore& core) { DescribeDrive(core, files, kPwmLimitingStartTwoAxisModel); },
                               {},
                               [&](CDriveCore& core) {
                                   PowerStageTest::DescribeSensors(core.GetHwInterface().GetSystemInfo(), c.stages);
                                   CTemperatureSensorManager& sensors =
                                       core.GetSupervision().GetTemperatureSensorManager();
                                   sensors.GetRecord(1).thousandths = c.stage1 * 1000;
                                   sensors.GetRecord(2).thousandths = c.stage2 * 1000;
                               });
        drive.Core().Shutdown();
        const std::uint8_t expected[2][2] = {{c.axis1_on, c.axis1_off}, {c.axis2_on, c.axis2_off}};
        for (std::uint16_t number = 1; number <= 2; ++number) {
            SCOPED_TRACE(number);
            CPwmFrequencyControl& pwm = drive.Core()
                                            .GetAxisManager()
                                            .GetAxis(CId(number))
                                            ->GetControl()
                                            .GetCurrentRegulator()
                                            .GetPwmFrequencyControl();
            EXPECT_EQ(pwm.GetLimitingOnTemperature(), expected[number - 1][0]);
            EXPECT_EQ(pwm.GetLimitingOffTemperature(), expected[number - 1][1]);
        }
    }
}

}  // namespace
