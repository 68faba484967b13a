// The homing's state chain stepped cycle by cycle with a real trajectory
// generator: immediate homes, the final move, hard stops, a limit switch
// during the index search and the start refusals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AxisPosition.h"
#include "CCaptureChannel.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaExternalModuleMaster.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CSmartFeedbackAdapter.h"
#include "SimulatedAdapterLink.h"
#include "CTrajGenerator.h"

namespace {

constexpr int MAX_CYCLES = 5000;

class HomingTest : public ::testing::Test
{
protected:
    HomingTest()
    {
        m_homing.Move().velocity = 4U * 268436U;
        m_homing.Move().acceleration = 44740;
        m_homing.Move().deceleration = 44740;
        m_homing.SetCaptureChannel(&m_channel);
        // The board's index-pulse trigger and axis sources, as the drive
        // core builds them.
        CCaptureChannel::TriggerCode(CCaptureChannel::TRIGGER_AXIS1_ZPULSE) = CCaptureChannel::CODE_ZPULSE;
        CCaptureChannel::PositionSources() = {1, 11};
    }
    CHoming::SParameters& Block() { return m_homing.GetOwnParameters(); }
    // Starts as the axis does: samples, the search target, the start.
    EStatus Start(const CHoming::SStartInputs& inputs = {})
    {
        m_homing.TakeStartInputs(inputs);
        const bool positive = Block().direction == 1;
        m_homing.Move().target =
            m_generator.GetPositionCommand() + (positive ? CHoming::SEARCH_DISTANCE : -CHoming::SEARCH_DISTANCE);
        m_homing.SetSearchDirection(positive);
        return m_homing.StartHoming();
    }
    // One cycle; true when the homing failed.
    bool Cycle()
    {
        return m_homing.UpdateCycle(m_velocity, m_position, m_status);
    }
    // Runs cycles until the homing is no longer signalled or it failed;
    // false when it did not end within the bound.
    bool RunToEnd(const std::function<void(int)>& each = {})
    {
        for (int cycle = 0; cycle < MAX_CYCLES; ++cycle) {
            if (each) {
                each(cycle);
            }
            if (Cycle() || (cycle > 0 && m_homing.GetSignal() == 0)) {
                return true;
            }
        }
        return false;
    }

    CCaptureChannel m_channel{1};
    CTrajGenerator m_generator{1};
    SAxisPosition m_position_record;
    CHoming m_homing{1, m_generator, m_position_record};
    std::int32_t m_velocity = 0;
    std::int64_t m_position = 0;
    std::uint32_t m_status = 0;
};

TEST_F(HomingTest, ModeThirteenMarksHomedWithoutMoving)
{
    Block().mode = 13;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_homing.GetStatusBits(), 0x6U);
    EXPECT_EQ(m_velocity, 0);
    EXPECT_EQ(m_generator.GetPositionCommand(), 0);
}

TEST_F(HomingTest, ModeZeroWithoutDistanceFinishesAtHomeP)
{
    Block().mode = 0;
    Block().position = 123456;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_homing.GetStatusBits() & 0xEU, 0x6U);
    EXPECT_EQ(m_position, 123456);
    EXPECT_EQ(m_homing.AtHome(), 1);
}

TEST_F(HomingTest, ModeZeroMovesByTheDistance)
{
    Block().mode = 0;
    Block().position = 1000;
    Block().distance = 500000;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_homing.GetStatusBits() & 0xEU, 0x6U);
    EXPECT_EQ(m_position, 501000);
    EXPECT_EQ(m_homing.AtHome(), 1);
}

TEST_F(HomingTest, HardStopModeFailsWhenTheDistanceLeadsIntoTheStop)
{
    struct SCase
    {
        std::int64_t distance;
        bool fails;
    };
    for (const SCase& c : {SCase{1000, true}, SCase{0, false}}) {
        SCOPED_TRACE(c.distance);
        Block().mode = 8;
        Block().direction = 1;
        Block().distance = c.distance;
        CHoming::SStartInputs inputs;
        inputs.position_error = Block().error_threshold + 1;
        ASSERT_EQ(Start(inputs), 0);
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ((m_homing.GetStatusBits() & CHoming::STATUS_FAILED) != 0, c.fails);
        EXPECT_EQ((m_homing.GetStatusBits() & CHoming::STATUS_HOME_SET) != 0, true);
        EXPECT_EQ((m_homing.WarningLatch() & CHoming::WARNING_FAILED) != 0, c.fails);
        m_homing.WarningLatch() = 0;
    }
}

TEST_F(HomingTest, LimitSwitchDuringTheIndexSearchFails)
{
    Block().mode = 3;
    Block().direction = 1;
    ASSERT_EQ(Start(), 0);
    // The positive limit comes while searching, releases after the back-off
    // starts, and then the negative limit is met in travel.
    CHoming::SStartInputs inputs;
    int phase = 0;
    const bool ended = RunToEnd([&](int cycle) {
        if (phase == 0 && cycle == 5) {
            inputs.positive_limit = 1;
            m_homing.TakeStartInputs(inputs);
            phase = 1;
        } else if (phase == 1 && m_velocity < 0) {
            inputs.positive_limit = 0;
            m_homing.TakeStartInputs(inputs);
            phase = 2;
        } else if (phase == 2 && m_velocity < 0) {
            inputs.negative_limit = 1;
            m_homing.TakeStartInputs(inputs);
            phase = 3;
        }
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(m_homing.GetStatusBits() & 0x208U, 0x208U);
    EXPECT_EQ(m_homing.WarningLatch() & 0x220U, 0x220U);
}

TEST_F(HomingTest, IndexModeHomesAtTheCapturedPulse)
{
    Block().mode = 11;
    Block().position = 5000;
    Block().distance = 100000;
    ASSERT_EQ(Start(), 0);
    // The channel is armed on the axis's index pulse and its own position.
    EXPECT_EQ(m_channel.GetControlWord() & CCaptureChannel::CONTROL_ARM, CCaptureChannel::CONTROL_ARM);
    EXPECT_EQ(m_channel.GetTrigger(), CCaptureChannel::TRIGGER_AXIS1_ZPULSE);
    EXPECT_EQ(m_channel.GetSource(), 11);
    EXPECT_EQ(m_channel.GetRearmMode(), 1);
    ASSERT_TRUE(RunToEnd([&](int cycle) {
        if (cycle == 20) {
            m_channel.GetData().captured = 1;  // the capture module latched the pulse
        }
    }));
    EXPECT_EQ(m_homing.GetStatusBits() & 0xEU, 0x6U);
    EXPECT_EQ(m_position, 105000);
    EXPECT_EQ(m_homing.AtHome(), 1);
    // A finished homing disarms the capture.
    EXPECT_EQ(m_channel.GetControlWord() & CCaptureChannel::CONTROL_ARM, 0);
}

TEST_F(HomingTest, AdapterFeedbackArmsAndDisarmsTheAdapterCapture)
{
    // The adapter's capture control register is its register 0x1C00.
    auto hw = std::make_unique<CHwInterface>();
    CFpgaFaults faults(*hw);
    CFpgaExternalModuleMaster emm(1, 0, hw->GetGeneralPurposeFake());
    SimulatedAdapterLink link(emm);
    CSmartFeedbackAdapter adapter(link, hw->GetGeneralPurposeFake(), hw->GetCyclic(), faults, 1);
    constexpr std::uint32_t CONTROL = CSmartFeedbackAdapter::CAPTURE_WINDOW;
    link.up = true;
    link.registers[CONTROL] = 0xFFFF3D20U;
    m_homing.UseAdapter(&adapter);
    Block().mode = 11;
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(link.registers[CONTROL], 0xFFFF0213U);
    EXPECT_TRUE(adapter.IsCaptureArmed());
    EXPECT_EQ(m_channel.GetControlWord() & CCaptureChannel::CONTROL_ARM, 0);
    ASSERT_TRUE(RunToEnd([&](int cycle) {
        if (cycle == 20) {
            adapter.SetCaptureState(1);
        }
    }));
    EXPECT_EQ(m_homing.GetStatusBits() & 0xEU, 0x6U);
    EXPECT_EQ(link.registers[CONTROL], 0xFFFF0010U);
    EXPECT_FALSE(adapter.IsCaptureArmed());

    // A link that is down refuses the start with its status.
    link.up = false;
    EXPECT_EQ(Start(), 143);
}

TEST_F(HomingTest, IndexModeNeedsACaptureChannel)
{
    m_homing.SetCaptureChannel(nullptr);
    Block().mode = 11;
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(m_homing.GetSignal(), 0);
}

TEST_F(HomingTest, FaultAbortEndsTheHomingAtTheNextCycle)
{
    Block().mode = 1;
    ASSERT_EQ(Start(), 0);
    Cycle();
    m_homing.SetFaultAbort();
    EXPECT_TRUE(Cycle());
    EXPECT_EQ(m_status, CHoming::STATUS_FAILED);
    EXPECT_EQ(m_homing.WarningLatch() & CHoming::WARNING_FAILED, CHoming::WARNING_FAILED);
}

TEST_F(HomingTest, SourceAxisModeRefusesItself)
{
    Block().mode = CHoming::MODE_FROM_SOURCE_AXIS;
    m_homing.SetSourceAxis(1);
    EXPECT_EQ(Start(), CmdStatus::SourceIsItself);
    EXPECT_EQ(m_homing.GetSignal(), 0);
    m_homing.SetSourceAxis(2);
    EXPECT_EQ(Start(), 0);

    // The source axis's own block in a hard-stop mode does not suit.
    CHoming::SParameters source;
    m_homing.SetBlockLookup([&](std::uint16_t axis) { return axis == 2 ? &source : nullptr; });
    for (const std::uint16_t mode : {9, 10, 12}) {
        source.mode = mode;
        EXPECT_EQ(Start(), CmdStatus::SourceModeIncompatible) << mode;
    }
    source.mode = 8;
    EXPECT_EQ(Start(), 0);
}

TEST_F(HomingTest, StopAndAbortAnswerOneWhenNothingRuns)
{
    EXPECT_EQ(m_homing.StopHoming(), 1);
    EXPECT_EQ(m_homing.AbortHoming(), 1);
    Block().mode = 1;
    ASSERT_EQ(Start(), 0);
    Cycle();
    Cycle();
    EXPECT_EQ(m_homing.StopHoming(), 0);
    EXPECT_EQ(m_homing.GetSignal(), 2);
}

TEST_F(HomingTest, MaximumDistanceWindowArmsOnlyWithADistance)
{
    m_homing.SetMaxDistanceWindow(100);
    EXPECT_EQ(m_homing.IsMaxDistanceArmed(), 0);
    Block().max_distance = 50;
    m_homing.SetMaxDistanceWindow(100);
    EXPECT_EQ(m_homing.IsMaxDistanceArmed(), 1);
    EXPECT_EQ(Block().window_upper, 150);
    EXPECT_EQ(Block().window_lower, 50);
}

}  // namespace
