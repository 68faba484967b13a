// The service motion's preparation: velocity clamping by kind and mode, the
// executed values by mode, and the jog in-use predicate.
#include <gtest/gtest.h>

#include "CCommandState.h"
#include "CServiceMotion.h"

namespace {

TEST(ServiceMotionTest, PrepareClampsVelocityKindsOnly)
{
    CServiceMotion service(1);
    service.Velocity(0) = CServiceMotion::VELOCITY_LIMIT + 100;
    service.Type() = 0;
    service.Prepare();
    EXPECT_EQ(service.ClampFlags(), 0U);
    EXPECT_EQ(service.GetExecutedVelocity(), 268435);
    service.Type() = 2;
    service.Prepare();
    EXPECT_EQ(service.ClampFlags(), CServiceMotion::CLAMP_VELOCITY);
    EXPECT_EQ(service.GetPreparedVelocity(0), CServiceMotion::VELOCITY_LIMIT);
    EXPECT_EQ(service.GetExecutedVelocity(), CServiceMotion::VELOCITY_LIMIT);
}

TEST(ServiceMotionTest, ExecutedValuesFollowTheMode)
{
    CServiceMotion service(1);
    service.Type() = 3;
    service.Time(1) = 700;
    service.Current(1) = -900;
    service.Velocity(1) = -1000;
    service.Mode() = 1;
    service.Prepare();
    EXPECT_EQ(service.GetExecutedTime(), 500);
    EXPECT_EQ(service.GetExecutedCurrent(), 500);
    EXPECT_EQ(service.GetExecutedVelocity(), 268435);
    EXPECT_EQ(service.GetPreparedVelocity(1), -1000);
    service.Mode() = 2;
    service.Prepare();
    EXPECT_EQ(service.GetExecutedTime(), 700);
    EXPECT_EQ(service.GetExecutedCurrent(), -900);
    EXPECT_EQ(service.GetExecutedVelocity(), -1000);
}

TEST(ServiceMotionTest, JogIsInUseOutsideTorqueUnderTheServiceSource)
{
    CCommandState state(1, false);
    CServiceMotion service(1, &state);
    struct SCase
    {
        std::uint16_t source;
        std::uint16_t op;
        bool in_use;
    };
    for (const SCase& c : {SCase{CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION, true},
                           SCase{CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE, false},
                           SCase{CCommandState::SOURCE_FIELDBUS, CCommandState::OP_VELOCITY, false}}) {
        state.ApplyCommand(c.source, c.op);
        EXPECT_EQ(service.IsJogInUse(), c.in_use);
    }
}

}  // namespace
