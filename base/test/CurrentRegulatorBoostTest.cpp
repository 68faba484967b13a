// The motor-temperature boost of the current regulator's continuous current.
#include <gtest/gtest.h>

#include "CCurrentRegulator.h"
#include "CFoldbackManager.h"
#include "OneAxisService.h"
#include "ScopedLogCapture.h"

namespace {

// The continuous current is raised while the motor is cool and given back
// once it is warm again; each switch happens once.
TEST(CurrentRegulatorBoostTest, CoolMotorRaisesTheContinuousCurrentUpToThePeak)
{
    ScopedLogCapture log;
    svctest::OneAxisService one;
    CCurrentRegulator& regulator = one.Axis().GetControl().GetCurrentRegulator();
    regulator.SetPeakCurrent(12000);
    regulator.SetActiveContinuousCurrent(8000);
    const auto& motor_foldback = regulator.GetFoldbackManager().GetMotorFoldback();

    regulator.UpdateTemperatureBoost(80, 20, 100, false);  // not operational
    regulator.UpdateTemperatureBoost(80, 0, 100, true);    // no boost set
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 8000);
    regulator.UpdateTemperatureBoost(81, 20, 100, true);  // not cool enough
    EXPECT_FALSE(regulator.IsBoostActive());

    regulator.UpdateTemperatureBoost(80, 20, 100, true);
    EXPECT_TRUE(regulator.IsBoostActive());
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 9600);
    EXPECT_EQ(motor_foldback.GetContinuousCurrent(), 9600);
    regulator.UpdateTemperatureBoost(10, 20, 100, true);  // already boosted
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 9600);
    regulator.UpdateTemperatureBoost(100, 20, 100, true);  // at the threshold: stays
    EXPECT_TRUE(regulator.IsBoostActive());
    regulator.UpdateTemperatureBoost(101, 20, 100, true);
    EXPECT_FALSE(regulator.IsBoostActive());
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 8000);
    EXPECT_EQ(motor_foldback.GetContinuousCurrent(), 8000);

    // Capped at the peak current.
    regulator.UpdateTemperatureBoost(0, 50, 100, true);
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 12000);
    // A new continuous current ends the boost.
    regulator.SetActiveContinuousCurrent(7000);
    EXPECT_FALSE(regulator.IsBoostActive());
}

}  // namespace
