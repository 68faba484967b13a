// The motion task table driven cycle by cycle: refused starts, the start
// conditions, chaining with wait times, modulo targets, blended transitions
// and the capture channel claims of the tasks.
#include <gtest/gtest.h>

#include "CCaptureChannel.h"
#include "CMotionTask.h"

namespace {

namespace CW = MotionTaskControlWord;

class MotionTaskTest : public ::testing::Test
{
protected:
    MotionTaskEntry& Task(std::uint8_t number, std::int64_t position, std::int32_t velocity, std::uint32_t control = 0)
    {
        MotionTaskEntry& entry = m_tasks.GetTask(number);
        entry.position = position;
        entry.velocity = velocity;
        entry.control = control;
        entry.acceleration = 1;
        entry.deceleration = 1;
        return entry;
    }
    void Chain(std::uint8_t from, std::uint8_t to, std::uint32_t transition, std::uint16_t wait_time = 0)
    {
        MotionTaskEntry& entry = m_tasks.GetTask(from);
        entry.control |= CW::NEXT_VALID | transition;
        entry.next = to;
        entry.wait_time = wait_time;
    }
    std::uint32_t Cycle()
    {
        m_tasks.UpdateCycle(m_velocity, m_position, m_status);
        return m_status;
    }

    CTrajGenerator m_generator{1};
    CMotionTask m_tasks{1, m_generator};
    std::int32_t m_velocity = 0;
    std::int64_t m_position = 0;
    std::uint32_t m_status = 0;
};

TEST_F(MotionTaskTest, RefusedStartsAnswerTheirStatusAndMarkTheFailure)
{
    struct SCase
    {
        const char* what;
        std::int32_t velocity;
        std::uint32_t control;
        EStatus expected;
        std::uint32_t error;
    };
    const SCase cases[] = {
        {"velocity 0", 0, 0, 37, CMotionTask::ERROR_ACTIVATION_FAILED},
        {"type code 2", 40, 2, 1, CMotionTask::ERROR_ACTIVATION_FAILED | CMotionTask::ERROR_INVALID_CONTROL},
        {"type code 9", 40, 9, 1, CMotionTask::ERROR_ACTIVATION_FAILED | CMotionTask::ERROR_INVALID_CONTROL},
        {"reserved bit", 40, 0x800, 35, CMotionTask::ERROR_ACTIVATION_FAILED},
        {"transition 0x80", 40, 0x80, 1, CMotionTask::ERROR_ACTIVATION_FAILED | CMotionTask::ERROR_INVALID_CONTROL},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_tasks.StatusWord() = 0;
        m_tasks.TaskErrorWord() = 0;
        Task(3, 100, c.velocity, c.control);
        EXPECT_EQ(m_tasks.StartTask(3), c.expected);
        EXPECT_EQ(m_tasks.StatusWord(), CMotionTask::STATUS_START_FAILED);
        EXPECT_EQ(m_tasks.TaskErrorWord(), c.error);
        EXPECT_EQ(m_tasks.PendingStartTask(), CMotionTask::NO_TASK);
    }
    EXPECT_EQ(m_tasks.StartTask(35), 4);
    EXPECT_FALSE(m_generator.HasNewMove());
}

TEST_F(MotionTaskTest, TaskThatMayOnlyFollowIsIgnoredWithoutActiveTask)
{
    Task(4, 100, 40, CW::NON_ZERO_START_VELOCITY);
    EXPECT_EQ(m_tasks.StartTask(4), 0);
    EXPECT_EQ(m_tasks.PendingStartTask(), CMotionTask::NO_TASK);
    EXPECT_EQ(m_tasks.StatusWord(), 0u);
    EXPECT_EQ(m_tasks.GetCurrentTask().number, 0);
    EXPECT_FALSE(m_generator.HasNewMove());
}

TEST_F(MotionTaskTest, TaskRunsToItsTargetAndEndsInPosition)
{
    Task(2, 1000, 10);
    ASSERT_EQ(m_tasks.StartTask(2), 0);
    EXPECT_EQ(m_tasks.PendingStartTask(), 2);
    Cycle();
    EXPECT_EQ(m_tasks.GetRunningTask(), 2);
    EXPECT_EQ(m_status & CMotionTask::STATUS_ACTIVE, CMotionTask::STATUS_ACTIVE);
    bool final_phase = false;
    for (int i = 0; i < 1000 && (m_status & CMotionTask::STATUS_IN_POSITION) == 0; ++i) {
        final_phase = (Cycle() & CMotionTask::STATUS_FINAL) != 0 || final_phase;
    }
    EXPECT_TRUE(final_phase);
    EXPECT_EQ(m_status, CMotionTask::STATUS_IN_POSITION);
    EXPECT_EQ(m_position, 1000);
    EXPECT_EQ(m_tasks.GetRunningTask(), -1);
    EXPECT_TRUE(m_tasks.StopTask());
}

TEST_F(MotionTaskTest, WaitTimeStartsTheFollowingTaskElevenCyclesAfterTheSwitchPoint)
{
    Task(0, 100, 10);
    Chain(0, 1, 0x020, 3);
    Task(1, 50, 10, 3);  // relative to the previous target
    ASSERT_EQ(m_tasks.StartTask(0), 0);
    int switch_cycle = -1;
    int start_cycle = -1;
    for (int cycle = 0; cycle < 500 && start_cycle < 0; ++cycle) {
        Cycle();
        if (switch_cycle < 0 && m_generator.GetState() == CTrajGenerator::STATE_REACHED) {
            switch_cycle = cycle;
        }
        if (m_tasks.GetCurrentTask().number == 1) {
            start_cycle = cycle;
        }
    }
    ASSERT_GE(switch_cycle, 0);
    EXPECT_EQ(start_cycle - switch_cycle, 11);
    EXPECT_EQ(m_tasks.GetTaskTarget(), 150);
    // The following task runs to its own target.
    for (int i = 0; i < 1000 && (m_status & CMotionTask::STATUS_IN_POSITION) == 0; ++i) {
        Cycle();
    }
    EXPECT_EQ(m_position, 150);
    EXPECT_EQ(m_tasks.GetRunningTaskNumber(), 1);
}

TEST_F(MotionTaskTest, ModuloTargetsFollowTheDirectionMode)
{
    m_tasks.SetModulo(true, 0, 3600);
    struct SCase
    {
        std::uint8_t mode;
        std::int64_t target;
        std::int64_t current;
        std::int64_t expected;
    };
    const SCase cases[] = {
        {3, 1800, 0, 1800},  {3, 1801, 0, -1799}, {1, 100, 200, 3700},  {2, 300, 200, -3300},
        {0, 100, 7250, 7300}, {3, 100, -50, 100},  {1, 3599, -1, -1}, {3, 0, -3601, -3600},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " target " << c.target << " from " << c.current);
        m_tasks.ModuloDirection() = c.mode;
        std::int64_t placed = 0;
        ASSERT_TRUE(m_tasks.ComputeModuloTarget(c.target, c.current, placed));
        EXPECT_EQ(placed, c.expected);
    }
    std::int64_t placed = 1;
    EXPECT_FALSE(m_tasks.ComputeModuloTarget(3600, 0, placed));
    EXPECT_FALSE(m_tasks.ComputeModuloTarget(-1, 0, placed));
}

TEST_F(MotionTaskTest, AbsoluteTargetsOutsideModuloRangeOrSoftwareLimitsAreRefused)
{
    m_tasks.SetModulo(true, 0, 3600);
    Task(6, 3600, 40);
    EXPECT_EQ(m_tasks.StartTask(6), 44);
    EXPECT_EQ(m_tasks.TaskErrorWord(), CMotionTask::ERROR_MODULO_RANGE | CMotionTask::ERROR_ACTIVATION_FAILED);

    m_tasks.SetModulo(false, 0, 0);
    m_tasks.SetSoftwareLimits(true, -1000, 1000);
    m_tasks.TaskErrorWord() = 0;
    Task(6, 1000, 40);
    EXPECT_EQ(m_tasks.StartTask(6), 45);
    EXPECT_EQ(m_tasks.TaskErrorWord() & CMotionTask::ERROR_SOFTWARE_LIMITS, CMotionTask::ERROR_SOFTWARE_LIMITS);
    Task(6, 999, 40);
    EXPECT_EQ(m_tasks.StartTask(6), 0);
}

TEST_F(MotionTaskTest, BlendTowardATargetBehindBecomesAStopWithoutWait)
{
    Task(0, 100, 40);
    Chain(0, 1, 0x200, 7);
    Task(1, 50, 40);
    ASSERT_EQ(m_tasks.StartTask(0), 0);
    EXPECT_EQ(m_tasks.GetCurrentTask().control & CW::TRANSITION_MASK, 0x020u);
    EXPECT_EQ(m_tasks.GetCurrentTask().wait_time, 0);
    EXPECT_EQ(m_generator.StoredMove().blend, 0u);
    // The table entry keeps its blend.
    EXPECT_EQ(m_tasks.GetTask(0).control & CW::TRANSITION_MASK, 0x200u);

    // Toward a target ahead the blend stays and the generator passes the
    // first target at speed.
    Task(1, 200, 40);
    ASSERT_EQ(m_tasks.StartTask(0), 0);
    EXPECT_EQ(m_tasks.GetCurrentTask().control & CW::TRANSITION_MASK, 0x200u);
    EXPECT_EQ(m_generator.StoredMove().blend, CTrajGenerator::BLEND_BIT);
}

TEST_F(MotionTaskTest, BlendedChainSwitchesAtTheTargetAndEndsOnTheSecondTarget)
{
    Task(0, 400, 20);
    Chain(0, 1, 0x200);
    Task(1, 800, 20);
    ASSERT_EQ(m_tasks.StartTask(0), 0);
    std::int32_t lowest_after_switch = 20;
    bool switched = false;
    for (int i = 0; i < 2000 && (m_status & CMotionTask::STATUS_IN_POSITION) == 0; ++i) {
        Cycle();
        switched = switched || m_tasks.GetCurrentTask().number == 1;
        if (switched && m_position < 600) {
            lowest_after_switch = std::min(lowest_after_switch, m_velocity);
        }
    }
    EXPECT_TRUE(switched);
    EXPECT_EQ(lowest_after_switch, 20);
    EXPECT_EQ(m_position, 800);
}

TEST_F(MotionTaskTest, StopTaskEndsTheMoveAndFollowingFailureHalts)
{
    Task(0, 100, 10);
    Chain(0, 1, 0x000);
    Task(1, 500, 0);  // empty: the following start fails
    ASSERT_EQ(m_tasks.StartTask(0), 0);
    for (int i = 0; i < 500 && (m_status & CMotionTask::STATUS_START_FAILED) == 0; ++i) {
        Cycle();
    }
    EXPECT_EQ(m_status & CMotionTask::STATUS_START_FAILED, CMotionTask::STATUS_START_FAILED);
    EXPECT_EQ(m_tasks.TaskErrorWord() & CMotionTask::ERROR_FOLLOWING_FAILED, CMotionTask::ERROR_FOLLOWING_FAILED);
    EXPECT_EQ(m_tasks.StopActiveFlag(), 1);
    EXPECT_EQ(m_position, 100);
}

TEST_F(MotionTaskTest, ClearingResetsEntriesAndClearAllKeepsTheReservedTasks)
{
    for (std::uint8_t n : {5, 31, 32, 33, 34}) {
        Task(n, 7, 40, CW::NEXT_VALID | 0x020);
    }
    EXPECT_EQ(m_tasks.ClearTask(5), 0);
    EXPECT_EQ(m_tasks.GetNext(5), -1);
    EXPECT_EQ(m_tasks.GetTask(5).acceleration, 44740u);
    EXPECT_EQ(m_tasks.GetTask(5).next, 255);
    EXPECT_EQ(m_tasks.ClearTask(35), 4);
    EXPECT_EQ(m_tasks.ClearAllTasks(), 0);
    EXPECT_TRUE(m_tasks.IsTaskEmpty(31));
    for (std::uint8_t n : {32, 33, 34}) {
        EXPECT_EQ(m_tasks.GetTask(n).velocity, 40) << int(n);
        EXPECT_EQ(m_tasks.GetTask(n).position, 7) << int(n);
    }
    // A fresh table: next task -1, accelerations 44740.
    CTrajGenerator generator(2);
    CMotionTask fresh(2, generator);
    EXPECT_EQ(fresh.GetNext(0), -1);
    EXPECT_EQ(fresh.GetTask(34).deceleration, 44740u);
}

TEST_F(MotionTaskTest, CaptureClaimFollowsTheTypeCode)
{
    CCaptureChannel first(1);
    CCaptureChannel second(2);
    m_tasks.SetCaptureChannels(&first, &second);

    // An empty task (velocity 0) cannot start: it claims nothing until its
    // velocity is written, and lets go when it is 0 again.
    m_tasks.SetType(9, 3);
    EXPECT_EQ(m_tasks.SetCaptureChannel(9, 2), 0);
    EXPECT_FALSE(second.IsReserved());
    m_tasks.SetVelocity(9, 100);
    EXPECT_TRUE(second.IsReserved());
    m_tasks.SetVelocity(9, 0);
    EXPECT_FALSE(second.IsReserved());

    for (std::uint16_t task = 0; task < 4; ++task) {
        m_tasks.SetVelocity(task, 100);
    }
    m_tasks.SetType(0, 3);  // type code 5: relative to the captured position
    EXPECT_EQ(m_tasks.GetTask(0).control & CW::TYPE_MASK, 5u);
    EXPECT_EQ(m_tasks.SetCaptureChannel(0, 2), 0);
    EXPECT_TRUE(second.IsReserved());
    m_tasks.SetType(1, 3);
    EXPECT_EQ(m_tasks.SetCaptureChannel(1, 2), 285);
    EXPECT_EQ(m_tasks.GetTask(1).capture, 0);

    // Any other type code reserves and releases again in the same write.
    EXPECT_EQ(m_tasks.SetCaptureChannel(2, 1), 0);
    EXPECT_FALSE(first.IsReserved());
    EXPECT_EQ(m_tasks.SetCaptureChannel(3, 1), 0);
    m_tasks.SetType(2, 3);
    EXPECT_TRUE(first.IsReserved());

    // Releasing and a task that needs an enabled channel.
    EXPECT_EQ(m_tasks.SetCaptureChannel(0, 0), 0);
    EXPECT_FALSE(second.IsReserved());
    Task(4, 10, 40, 5);
    EXPECT_EQ(m_tasks.StartTask(4), 0);
}

TEST_F(MotionTaskTest, FieldbusControlWordIsTakenOverInTheNextCycle)
{
    Task(32, 300, 10);
    ASSERT_EQ(m_tasks.StartTask(32), 0);
    Cycle();
    EXPECT_EQ(m_tasks.SetFieldbusControlWord(CW::NEXT_VALID | 0x300), 0);
    EXPECT_EQ(m_tasks.GetCurrentTask().next, 32);
    Cycle();
    EXPECT_EQ(m_tasks.GetCurrentTask().control & CW::TRANSITION_MASK, 0x300u);
    EXPECT_EQ(m_generator.BlendFlags() & CTrajGenerator::BLEND_BIT, CTrajGenerator::BLEND_BIT);
    EXPECT_EQ(m_generator.StoredMove().blend & CTrajGenerator::BLEND_BIT, CTrajGenerator::BLEND_BIT);
}

}  // namespace
