// The motion holder: selecting the kind of motion, halting and aborting by
// kind, starting a jog, the home automove notification and the task
// exception.
#include <gtest/gtest.h>

#include "AxisPosition.h"
#include "CCommandState.h"
#include "CMotion.h"

namespace {

class MotionTest : public ::testing::Test
{
protected:
    CCommandState m_state{1, false};
    SAxisPosition m_position{};
    CMotion m_motion{1, m_state, m_position};
};

TEST_F(MotionTest, MotionTypeAtOrAboveFifteenIsRefusedAndChangesNothing)
{
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_MOTION_TASK), 0);
    m_motion.TrajectoryPosition() = 500;
    m_motion.ProfileVelocity() = 40;
    EXPECT_EQ(m_motion.SetMotionType(15), 3);
    EXPECT_EQ(m_motion.SetMotionType(255), 3);
    EXPECT_EQ(m_motion.GetMotionType(), CMotion::TYPE_MOTION_TASK);
    EXPECT_EQ(m_motion.ProfileVelocity(), 40);
    // The same type again does nothing either.
    EXPECT_EQ(m_motion.SetMotionType(CMotion::TYPE_MOTION_TASK), 0);
    EXPECT_EQ(m_motion.ProfileVelocity(), 40);
}

TEST_F(MotionTest, ChangingTheTypeEndsTheRunningMotionAndSynchronisesPositions)
{
    CMotionTask& tasks = m_motion.GetMotionTask();
    MotionTaskEntry& entry = tasks.GetTask(0);
    entry.position = 1000;
    entry.velocity = 10;
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_MOTION_TASK), 0);
    ASSERT_EQ(tasks.StartTask(0), 0);
    m_motion.TrajectoryPosition() = 250;
    m_motion.SetMotionStatus(0x1 | CMotion::STATUS_HOME_FOUND);
    m_motion.ProfileVelocity() = 40;

    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_HOMING), 0);
    EXPECT_EQ(tasks.StopActiveFlag(), 1);
    EXPECT_EQ(tasks.PendingStartTask(), CMotionTask::NO_TASK);
    EXPECT_EQ(m_motion.GetMotionStatus(), CMotion::STATUS_HOME_FOUND);
    EXPECT_EQ(m_motion.GetHomeFound(), 1);
    EXPECT_EQ(m_motion.ProfileVelocity(), 0);
    EXPECT_EQ(m_motion.GetTrajGenerator().GetPositionCommand(), 250);
    EXPECT_EQ(m_motion.GetHoming().StartPosition(), 250);
    EXPECT_EQ(m_motion.GetServiceMotion().StartPosition(), 250);
    EXPECT_EQ(m_motion.GetGearing().GetPosition(), 250);
    EXPECT_EQ(m_motion.GetInterpolation().GetSynchronisedPosition(), 250);

    m_motion.GetHoming().SetRunning(true);
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_GEARING), 0);
    EXPECT_FALSE(m_motion.GetHoming().IsRunning());
    EXPECT_EQ(m_motion.GetHoming().GetSignal(), 0);
    // Another motion type aborts a running gearing.
    m_motion.GetGearing().SetSignal(CElectronicGearing::SIGNAL_RUN);
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_NONE), 0);
    EXPECT_EQ(m_motion.GetGearing().GetSignal(), CElectronicGearing::SIGNAL_ABORT);
    (void)m_motion.GetGearing().Step();
    EXPECT_EQ(m_motion.GetGearing().GetStatus(), CElectronicGearing::STATUS_ABORTED);
}

TEST_F(MotionTest, JogIsRefusedInTorqueModeAndWhileAnotherMotionIsBusy)
{
    EXPECT_EQ(m_motion.StartJog(CMotion::OPMODE_TORQUE, 1), 10);
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_HOMING), 0);
    m_motion.BusyFlag() = 1;
    EXPECT_EQ(m_motion.StartJog(2, 1), 16);
    EXPECT_EQ(m_motion.GetMotionType(), CMotion::TYPE_HOMING);
}

TEST_F(MotionTest, JogPreparesTheServiceMotionAndHandsOver)
{
    CServiceMotion& sm = m_motion.GetServiceMotion();
    sm.JogSpeed() = 1000;
    sm.VelocityMaximum() = 600;
    sm.VelocityMinimum() = -2000;
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_MOTION_TASK), 0);
    m_motion.TrajectoryPosition() = 77;
    m_motion.SetMotionStatus(0x8 | 0x2);

    ASSERT_EQ(m_motion.StartJog(2, 1), 0);
    EXPECT_EQ(sm.GetExecutedVelocity(), 600);
    EXPECT_EQ(sm.ClampFlags() & CServiceMotion::CLAMP_VELOCITY, CServiceMotion::CLAMP_VELOCITY);
    EXPECT_EQ(sm.Type(), CServiceMotion::TYPE_JOG);
    EXPECT_EQ(sm.Signal(), CServiceMotion::SIGNAL_RUN);
    EXPECT_EQ(sm.StartPosition(), 77);
    EXPECT_EQ(m_motion.GetMotionType(), CMotion::TYPE_JOG);
    EXPECT_EQ(m_motion.GetPreviousMotionType(), CMotion::TYPE_MOTION_TASK);
    EXPECT_EQ(m_motion.GetHandover(), 1);
    EXPECT_EQ(m_motion.GetMotionStatus(), 0x2u);

    sm.ClampFlags() = 0;
    ASSERT_EQ(m_motion.StartJog(2, -1), 0);
    EXPECT_EQ(sm.GetExecutedVelocity(), -1000);
    EXPECT_EQ(sm.ClampFlags(), 0u);
}

TEST_F(MotionTest, HomeAutoMoveAboveOneIsRefusedAndOneNotifiesOnce)
{
    int calls = 0;
    m_motion.RegisterNotification([&calls](MotionNotification value, CId axis) {
        EXPECT_EQ(value, MotionNotification::HomeAutoMoveChanged);
        EXPECT_EQ(axis.Get(), 1);
        ++calls;
    });
    EXPECT_EQ(m_motion.SetHomeAutoMove(2), 4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_motion.SetHomeAutoMove(1), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_motion.GetHomeAutoMove(), 1);
}

TEST_F(MotionTest, HaltAndAbortActByMotionType)
{
    EXPECT_EQ(m_motion.HaltMotion(), 0);
    EXPECT_EQ(m_motion.AbortMotion(), 0);
    EXPECT_EQ(m_motion.GetAbortDone(), 1);

    // A motion task with nothing moving: the generator has nothing to halt.
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_MOTION_TASK), 0);
    EXPECT_EQ(m_motion.HaltMotion(), 1);
    EXPECT_EQ(m_motion.GetHaltDone(), 1);
    EXPECT_EQ(m_motion.AbortMotion(), 1);

    // Service motions: idle answers 1 on abort; a running one gets the
    // stop or abort signal.
    CServiceMotion& sm = m_motion.GetServiceMotion();
    ASSERT_EQ(m_motion.SetMotionType(5), 0);
    EXPECT_EQ(m_motion.AbortMotion(), 1);
    sm.StateWord() = 3;
    EXPECT_EQ(m_motion.HaltMotion(), 0);
    EXPECT_EQ(sm.Signal(), CServiceMotion::SIGNAL_STOP);
    EXPECT_EQ(m_motion.AbortMotion(), 0);
    EXPECT_EQ(sm.Signal(), CServiceMotion::SIGNAL_ABORT);

    // Gearing: the second halt finds the stop signal set already.
    sm.StateWord() = 0;
    ASSERT_EQ(m_motion.SetMotionType(CMotion::TYPE_GEARING), 0);
    m_motion.GetGearing().SetSignal(1);
    EXPECT_EQ(m_motion.HaltMotion(), 0);
    EXPECT_EQ(m_motion.HaltMotion(), 1);
    m_motion.SetMotionStatus(0x20 | 0x40 | 0x2);
    EXPECT_EQ(m_motion.AbortMotion(), 0);
    EXPECT_EQ(m_motion.GetMotionStatus(), 0x2u);

    ASSERT_EQ(m_motion.SetMotionType(9), 0);
    EXPECT_EQ(m_motion.HaltMotion(), 1);
    EXPECT_EQ(m_motion.AbortMotion(), 1);
}

TEST_F(MotionTest, ClearTaskExceptionClearsEveryExceptionMark)
{
    m_motion.GetMotionTask().StatusWord() = CMotionTask::STATUS_EXCEPTION | CMotionTask::STATUS_ACTIVE;
    m_motion.GetTrajGenerator().ExceptionFlag() = 1;
    m_motion.SetMotionStatus(CMotion::STATUS_TASK_EXCEPTION | CMotion::STATUS_HOME_FOUND);
    m_motion.ClearTaskException();
    EXPECT_EQ(m_motion.GetMotionTask().StatusWord(), CMotionTask::STATUS_ACTIVE);
    EXPECT_EQ(m_motion.GetTrajGenerator().ExceptionFlag(), 0);
    EXPECT_EQ(m_motion.GetMotionStatus(), CMotion::STATUS_HOME_FOUND);
    EXPECT_EQ(m_motion.GetHomeFound(), 1);
}

}  // namespace
