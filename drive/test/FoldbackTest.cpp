// Foldback set-up arithmetic, load scaling and thresholds, and the linear ramp.
#include <gtest/gtest.h>

#include "AssertException.h"
#include "CFoldbackManager.h"
#include "CHwInterface.h"
#include "FlashDataStorage.h"
#include "CLinearRamp.h"

TEST(FoldbackTest, ConstructionDerivesSaturationRecoveryAndRates)
{
    CFoldbackManager manager(1, nullptr);
    const CDriveFoldback& drive = manager.GetDriveFoldback();
    EXPECT_EQ(drive.GetSaturationCurrent(), 39483);
    EXPECT_EQ(drive.GetMinRecoveryTime(), 15007u);
    EXPECT_EQ(drive.GetRecoveryRate(), 419);
    EXPECT_EQ(drive.GetDecayRate(), 419);
    EXPECT_EQ(drive.GetIntegrator(), std::int64_t{39483} << 20);
    EXPECT_EQ(drive.GetUnclampedFoldCurrent(), 39483);

    const CMotorFoldback& motor = manager.GetMotorFoldback();
    EXPECT_EQ(motor.GetLowSquared(), 5643 * 5643);
    EXPECT_EQ(motor.GetHighSquared(), static_cast<std::int32_t>(5643.0 * 5643.0 * 1.15));
    EXPECT_EQ(motor.GetThermalFilter().GetSampleCount(), 60000u);
    EXPECT_EQ(motor.GetThermalFilter().GetState()[0], 5643 * 5643 / 2);
    // The ramp runs from the peak at C^2 to the continuous current at 1.15 C^2.
    EXPECT_DOUBLE_EQ(motor.GetFoldRamp().GetStartOutput(), 16931.0);
    EXPECT_DOUBLE_EQ(motor.GetFoldRamp().GetEndOutput(), 5643.0);
    EXPECT_LT(motor.GetFoldRamp().GetSlope(), 0.0);
}

// States kept in the data store across a power cycle are taken up by the
// axis's models; values a state cannot hold count as none.
TEST(FoldbackTest, StoredStatesOfTheAxisAreTakenUp)
{
    CHwInterface hw;
    FlashDataStorage* store = hw.GetDataStorage();
    ASSERT_NE(store, nullptr);
    store->WriteValue(CFoldbackBase::DriveStateSlot(2), 20000);
    store->WriteValue(CFoldbackBase::MotorStateSlot(2), 123456);
    {
        CFoldbackManager manager(2, store);
        EXPECT_EQ(manager.GetDriveFoldback().GetIntegrator(), std::int64_t{20000} << 20);
        EXPECT_EQ(manager.GetMotorFoldback().GetThermalFilter().GetState()[0], 123456);
    }
    {
        // Axis 1's slots are empty.
        CFoldbackManager manager(1, store);
        EXPECT_EQ(manager.GetDriveFoldback().GetIntegrator(), std::int64_t{39483} << 20);
        EXPECT_EQ(manager.GetMotorFoldback().GetThermalFilter().GetState()[0], 5643 * 5643 / 2);
    }
    store->WriteValue(CFoldbackBase::DriveStateSlot(2), std::uint64_t{1} << 40);
    CFoldbackManager manager(2, store);
    EXPECT_EQ(manager.GetDriveFoldback().GetIntegrator(), std::int64_t{39483} << 20);
}

TEST(FoldbackTest, DriveLoadFollowsFoldCurrentInSinglePrecision)
{
    struct Case
    {
        std::int32_t fold;
        std::int32_t load;
    };
    for (const Case& c : {Case{5643, 100000}, Case{16931, 0}, Case{11287, 50000}}) {
        SCOPED_TRACE(c.fold);
        CDriveFoldback drive(1, nullptr);
        drive.SetFoldCurrent(c.fold);
        drive.UpdateLoadPercent();
        EXPECT_EQ(drive.GetLoadPercent(), c.load);
    }
}

TEST(FoldbackTest, MotorLoadIsFilteredRmsOverContinuousCurrent)
{
    CMotorFoldback motor(2, nullptr);
    for (const auto& [filtered, load] : {std::pair{5643 * 5643, 100000}, std::pair{0, 0}, std::pair{-5, 0}}) {
        SCOPED_TRACE(filtered);
        motor.SetFilterOutput(filtered);
        motor.UpdateLoadPercent();
        EXPECT_NEAR(motor.GetLoadPercent(), load, 1);
    }
}

TEST(FoldbackTest, ThresholdRules)
{
    CFoldbackManager manager(1, nullptr);
    manager.GetMotorFoldback().SetPeakCurrent(12000);

    // A user fault threshold above both peaks gives the smaller peak.
    manager.SetFaultThreshold(20000);
    EXPECT_EQ(manager.GetUserFaultThreshold(), 20000);
    EXPECT_EQ(manager.GetFaultThreshold(), 12000);
    EXPECT_EQ(manager.GetDriveFoldback().GetFaultLevel(), 12000);
    EXPECT_EQ(manager.GetMotorFoldback().GetFaultLevel(), 12000);

    // A warning threshold below the fault threshold is raised to it ...
    manager.SetWarningThreshold(3000);
    EXPECT_EQ(manager.GetWarningThreshold(), 3000);
    EXPECT_EQ(manager.GetDriveFoldback().GetWarningLevel(), 12000);
    EXPECT_EQ(manager.GetMotorFoldback().GetWarningLevel(), 12000);

    // ... and one above the peaks is held to the smaller peak.
    manager.SetFaultThreshold(4000);
    manager.SetWarningThreshold(30000);
    EXPECT_EQ(manager.GetDriveFoldback().GetWarningLevel(), 12000);
    manager.SetWarningThreshold(8000);
    EXPECT_EQ(manager.GetMotorFoldback().GetWarningLevel(), 8000);
    EXPECT_EQ(manager.GetMotorFoldback().GetFaultLevel(), 4000);

    // A peak change takes the smallest of the peaks, the new peak and U.
    manager.ApplyPeakCurrent(3500);
    EXPECT_EQ(manager.GetFaultThreshold(), 3500);
    EXPECT_EQ(manager.GetDriveFoldback().GetWarningLevel(), 8000);
}

TEST(FoldbackTest, UnusableCurrentsKeepPreviousDerivedValues)
{
    struct Case
    {
        std::int32_t peak;
        std::int32_t continuous;
    };
    for (const Case& c : {Case{16931, 0}, Case{16931, -10}, Case{5000, 5000}, Case{4000, 5000}}) {
        SCOPED_TRACE(testing::Message() << c.peak << "/" << c.continuous);
        CDriveFoldback drive(1, nullptr);
        drive.SetPeakCurrent(c.peak);
        drive.SetContinuousCurrent(c.continuous);
        drive.Recalculate();
        EXPECT_EQ(drive.GetSaturationCurrent(), 39483);
        EXPECT_EQ(drive.GetMinRecoveryTime(), 15007u);
        EXPECT_EQ(drive.GetRecoveryRate(), 419);
    }
    CMotorFoldback motor(1, nullptr);
    motor.SetContinuousCurrent(0);
    motor.Recalculate();
    EXPECT_EQ(motor.GetLowSquared(), 5643 * 5643);
    EXPECT_FLOAT_EQ(motor.GetScalingSlope(), 100000.0f / 5643.0f);
}

TEST(FoldbackTest, LargeCurrentsDoNotOverflow)
{
    CDriveFoldback drive(1, nullptr);
    drive.SetPeakCurrent(2000000000);
    drive.SetContinuousCurrent(1);
    drive.Recalculate();
    EXPECT_EQ(drive.GetSaturationCurrent(), 39483);  // the result would not fit: unchanged
    CMotorFoldback motor(1, nullptr);
    motor.SetContinuousCurrent(100000);
    motor.Recalculate();
    EXPECT_EQ(motor.GetHighSquared(), INT32_MAX);
}

TEST(LinearRampTest, SlopeStatusAndAsserts)
{
    CLinearRamp ramp(5.0, 0.0, 10.0, 25.0);
    EXPECT_DOUBLE_EQ(ramp.GetSlope(), -2.0);
    EXPECT_EQ(ramp.Set(1.0, 4.0, 4.0, 2.0), 3);
    EXPECT_DOUBLE_EQ(ramp.GetSlope(), 0.0);

    struct Case
    {
        double x, a, b, c;
        int line;
    };
    for (const Case& c : {Case{0, 2, 1, 0, 24}, Case{0, 0, 1, -2147483649.0, 25}, Case{0, 0, 1, 2147483648.0, 26},
                          Case{-2147483649.0, 0, 1, 0, 27}, Case{2147483648.0, 0, 1, 0, 28}}) {
        SCOPED_TRACE(c.line);
        try {
            ramp.Set(c.x, c.a, c.b, c.c);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/include/CLinearRamp");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
}
