// The gearing step by signal: the run with remainders once synchronized,
// the acceleration into synchronism, the stop ramp, the abort request and
// the add position.
#include <gtest/gtest.h>

#include <vector>

#include "CElectronicGearing.h"

namespace {

TEST(ElectronicGearingTest, SynchronizedRunCarriesTheRemainder)
{
    CElectronicGearing gearing(1);
    gearing.InputCount() = 3;
    gearing.OutputCount() = 1;
    gearing.Arm();
    EXPECT_EQ(gearing.Step().status, CElectronicGearing::STATUS_NOT_SYNCHRONIZED);
    gearing.SetStatus(CElectronicGearing::STATUS_SYNCHRONIZED);
    std::vector<std::int32_t> velocities;
    for (int i = 0; i < 6; ++i) {
        gearing.SetInputIncrement(-1);
        velocities.push_back(gearing.Step().velocity);
    }
    EXPECT_EQ(velocities, (std::vector<std::int32_t>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(gearing.GetPosition(), 2);
}

TEST(ElectronicGearingTest, AcceleratesUntilItReachesTheMasterSpeed)
{
    CElectronicGearing gearing(1);
    gearing.Acceleration() = 30;
    gearing.Arm();
    (void)gearing.Step();
    std::vector<std::int32_t> velocities;
    CElectronicGearing::SStepResult result;
    for (int i = 0; i < 5; ++i) {
        gearing.SetInputIncrement(-100);
        result = gearing.Step();
        velocities.push_back(result.velocity);
    }
    EXPECT_EQ(velocities, (std::vector<std::int32_t>{30, 60, 90, 100, 100}));
    EXPECT_EQ(result.status, CElectronicGearing::STATUS_SYNCHRONIZED);
}

TEST(ElectronicGearingTest, StopRampsDownByTheDeceleration)
{
    CElectronicGearing gearing(1);
    gearing.Velocity() = 100;
    gearing.Deceleration() = 30;
    gearing.Stop();
    struct SExpected
    {
        std::int32_t velocity;
        std::uint16_t status;
    };
    for (const SExpected& e : {SExpected{70, 4}, SExpected{40, 4}, SExpected{10, 4}, SExpected{0, 5}}) {
        const CElectronicGearing::SStepResult result = gearing.Step();
        EXPECT_EQ(result.velocity, e.velocity);
        EXPECT_EQ(result.status, e.status);
    }
    EXPECT_EQ(gearing.GetSignal(), CElectronicGearing::SIGNAL_IDLE);
    EXPECT_EQ(gearing.GetPosition(), 120);
}

TEST(ElectronicGearingTest, AbortRequestNeedsARunningGearing)
{
    CElectronicGearing gearing(1);
    EXPECT_EQ(gearing.RequestAbort(), 1);
    EXPECT_EQ(gearing.GetSignal(), CElectronicGearing::SIGNAL_IDLE);
    gearing.Arm();
    EXPECT_EQ(gearing.RequestAbort(), 0);
    EXPECT_EQ(gearing.Step().status, CElectronicGearing::STATUS_ABORTED);
    gearing.Arm();
    gearing.SetStatus(CElectronicGearing::STATUS_ABORTED);
    EXPECT_EQ(gearing.RequestAbort(), 1);
}

TEST(ElectronicGearingTest, AddPositionAppliesAtTheNextRunStep)
{
    CElectronicGearing gearing(1);
    gearing.Arm();
    (void)gearing.Step();
    gearing.SetAddPosition(1000);
    EXPECT_EQ(gearing.GetTarget(), 0);
    EXPECT_EQ(gearing.GetPosition(), 0);
    (void)gearing.Step();
    EXPECT_EQ(gearing.GetTarget(), 1000);
    EXPECT_EQ(gearing.GetPosition(), 1000);
    (void)gearing.Step();
    EXPECT_EQ(gearing.GetPosition(), 1000);
}

}  // namespace
