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
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kPwmLimitingStartTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

TEST(PwmLimitingStartTest, TemperaturesFollowThePowerStageSensorOfEachAxis)
{
    struct Case
    {
        std::vector<std::int32_t> readings;
        std::uint8_t axis1_on, axis1_off, axis2_on, axis2_off;
    };
    const Case cases[] = {
        {{}, 60, 55, 60, 55},          // no sensor: the failed read gives 25 C
        {{40}, 60, 55, 60, 55},        // below 60 C
        {{80}, 75, 70, 75, 70},        // one sensor serves both axes
        {{80, 59}, 75, 70, 60, 55},    // axis 2 has its own sensor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings.size());
        ScopedLogCapture log;
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&](CDriveCore& core) {
            DescribeDrive(core, files, kPwmLimitingStartTwoAxisModel);
            for (const std::int32_t reading : c.readings) {
                CSupervision::STemperatureSensor sensor;
                sensor.reading = reading;
                core.GetSupervision().TemperatureSensors().push_back(sensor);
            }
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
