// The axis's command operations on axes built without a started drive, with
// the power stage's enable flag set where a ladder needs an enabled axis:
// service and phase current commands, jogs, service-motion, motion-task,
// homing and gearing starts, the stop and the CiA 402 homing methods.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CFeedbackManager.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "DebugVariableCheck.h"
#include "FakePositionFeedback.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

class AxisOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_manager.SetTessaformDrive(&m_tessaform);
        m_manager.SetJobQueue(&m_list);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        m_manager.RegisterCommands(m_list, m_feedbacks, nullptr);
        m_manager.AttachCommandBlockChecks(m_list);
        m_manager.SetUpGantryPair();
    }
    void TearDown() override { CConvert::Release(); }
    CAxis& Axis(std::uint16_t number = 1) { return *m_manager.GetAxis(CId(number)); }
    // Enables the axis as far as the ladders look: power stage on, active
    // disable state 6, a peak current of 20000 counts.
    void Enable(std::uint16_t number = 1)
    {
        CAxis& axis = Axis(number);
        axis.GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
        axis.EnableState().m_u8_active_disable_state = 6;
        axis.GetControl().GetCurrentRegulator().SetPeakCurrent(20000);
    }
    void Command(std::uint16_t source_bit, std::uint16_t op_bit, std::uint16_t number = 1)
    {
        Axis(number).GetCommandState()->ApplyCommand(source_bit, op_bit);
    }
    CCommand& Keyword(std::uint16_t id, std::uint16_t instance = 1)
    {
        CCommand* command = m_list.GetCommandInstance(id, instance);
        EXPECT_NE(command, nullptr) << id;
        return *command;
    }

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    CService m_service;
    PooledMemoryResource m_memory{0};
    CCommandHandler m_list;
    CFeedbackManager m_feedbacks;
    // Kept beyond the axes that point at them.
    std::deque<FakePositionFeedback> m_pl_feedbacks;
    CAxisManager m_manager;
};

TEST_F(AxisOperationsTest, DisabledAxisRefusesEveryGuardedCommand)
{
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 100), 12);
    EXPECT_EQ(Axis().SetDCurrentCommand(100), 12);
    EXPECT_EQ(Axis().StartServiceMotion(1), 12);
    EXPECT_EQ(Axis().JogAtVelocity(1, 100), 12);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    EXPECT_EQ(Axis().SetServiceVelocityCommand(1, 100), 12);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    EXPECT_EQ(Axis().StartAxisHoming(1), 12);
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_NONE);
}

TEST_F(AxisOperationsTest, ServiceCurrentCommandChecksModeSourceAndLimits)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 100), 10);
    Command(CCommandState::SOURCE_ANALOG, CCommandState::OP_TORQUE);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 100), 26);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 20001), 4);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, -20001), 6);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 0);
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 1234), 0);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 1234);
    // A controlled stop or an active disable in progress comes first.
    Axis().EnableState().m_u8_active_disable_state = 3;
    EXPECT_EQ(Axis().SetServiceCurrentCommand(1, 1), 30);
}

TEST_F(AxisOperationsTest, DCurrentCommandStaysWithinTheDAxisLimits)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    CCurrentRegulator& regulator = Axis().GetControl().GetCurrentRegulator();
    // A peak of 10000 counts gives d-axis limits of +-9500 (0.95 of it): a
    // command between them and the peak is refused.
    regulator.SetPeakCurrent(10000);
    struct SCase
    {
        std::int32_t command;
        EStatus status;
    };
    for (const SCase& c : {SCase{9800, 4}, SCase{-9800, 6}, SCase{9501, 4}, SCase{-9501, 6}, SCase{9500, 0},
                           SCase{-9500, 0}}) {
        SCOPED_TRACE(c.command);
        regulator.SetDCurrentCommand(7);
        EXPECT_EQ(Axis().SetDCurrentCommand(c.command), c.status);
        EXPECT_EQ(regulator.GetDCurrentCommand(), c.status == 0 ? c.command : 7);
    }

    // Narrower stored d limits narrow the check on their own side.
    regulator.SetPositiveDCurrentLimit(4000);
    regulator.SetNegativeDCurrentLimit(-2000);
    EXPECT_EQ(Axis().SetDCurrentCommand(3801), 4);
    EXPECT_EQ(Axis().SetDCurrentCommand(3800), 0);
    EXPECT_EQ(Axis().SetDCurrentCommand(-1901), 6);
    EXPECT_EQ(Axis().SetDCurrentCommand(-1900), 0);

    // The phase-current command hands its d part to the same check: v alone
    // of +-1000 gives a d part of +-816.
    regulator.SetPositiveDCurrentLimit(800);
    regulator.SetNegativeDCurrentLimit(-800);
    Axis().GetControl().SetCurrentCommandMode(1);
    Axis().PhaseCurrentU() = 0;
    Axis().PhaseCurrentV() = 1000;
    EXPECT_EQ(Axis().SetPhaseCurrentCommand(1), 4);
    Axis().PhaseCurrentV() = -1000;
    EXPECT_EQ(Axis().SetPhaseCurrentCommand(1), 6);
    EXPECT_EQ(regulator.GetDCurrentCommand(), -1900);
}

TEST_F(AxisOperationsTest, PhaseCurrentCommandGivesAngleAndCurrents)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    Axis().GetControl().SetCurrentCommandMode(1);
    struct SCase
    {
        std::int32_t u;
        std::int32_t v;
        std::uint16_t angle;
    };
    for (const SCase& c : {SCase{0, 0, 0}, SCase{0, 1000, 0x4000}, SCase{0, -1000, 0xC000}}) {
        SCOPED_TRACE(c.v);
        Axis().PhaseCurrentU() = c.u;
        Axis().PhaseCurrentV() = c.v;
        ASSERT_EQ(Axis().SetPhaseCurrentCommand(1), 0);
        EXPECT_EQ(Axis().GetCommandAngleValue(), c.angle);
        EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 0);
    }
    EXPECT_EQ(Axis().GetControl().GetCurrentRegulator().GetDCurrentCommand(), -816);

    // u alone: alpha 707; the opposite current lies half a turn away.
    Axis().PhaseCurrentU() = 1000;
    Axis().PhaseCurrentV() = 0;
    ASSERT_EQ(Axis().SetPhaseCurrentCommand(1), 0);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 707);
    const std::uint16_t angle = Axis().GetCommandAngleValue();
    Axis().PhaseCurrentU() = -1000;
    ASSERT_EQ(Axis().SetPhaseCurrentCommand(1), 0);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), -707);
    EXPECT_EQ(Axis().GetCommandAngleValue(), static_cast<std::uint16_t>(angle + 0x8000));

    // Ratios that land on entries 15, 23 and 26 of the drive's arctangent
    // table (a quarter turn is 32767.5 / 4 there): alpha 707 with beta 1326,
    // 2033 and 2298.
    struct SEntry
    {
        std::int32_t v;
        std::uint16_t angle;
    };
    for (const SEntry& c : {SEntry{1124, 11273}, SEntry{1990, 12892}, SEntry{2314, 13270}}) {
        SCOPED_TRACE(c.v);
        Axis().PhaseCurrentU() = 1000;
        Axis().PhaseCurrentV() = c.v;
        ASSERT_EQ(Axis().SetPhaseCurrentCommand(1), 0);
        EXPECT_EQ(Axis().GetCommandAngleValue(), c.angle);
    }

    // The alpha part is scaled in double precision: u -7134 and v -50000
    // give -5044.4998 (in single precision -5044.5, rounded to -5045). The
    // beta part then lies beyond the d-axis limit.
    Axis().PhaseCurrentU() = -7134;
    Axis().PhaseCurrentV() = -50000;
    EXPECT_EQ(Axis().SetPhaseCurrentCommand(1), 6);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), -5044);

    Axis().GetControl().SetCurrentCommandMode(0);
    EXPECT_EQ(Axis().SetPhaseCurrentCommand(1), 345);
}

TEST_F(AxisOperationsTest, JogsTakeTheirSpeedAndDirection)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    CServiceMotion& service = Axis().GetMotion().GetServiceMotion();
    // Keyword 1219: a multiple of four of the floor quarter.
    ASSERT_EQ(Keyword(1219).SetValue(static_cast<std::uint64_t>(std::int64_t{-7}), 0, 1), 0);
    EXPECT_EQ(service.JogSpeed(), 8);
    EXPECT_EQ(service.Direction(), -1);
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_JOG);
    ASSERT_EQ(Keyword(1219).SetValue(7, 0, 1), 0);
    EXPECT_EQ(service.JogSpeed(), 4);
    EXPECT_EQ(service.Direction(), 1);

    // JOG.MOVEP from the fieldbus channel under the Fieldbus source starts
    // although the ladder answers 26; from the service channel it does not.
    Command(CCommandState::SOURCE_FIELDBUS, CCommandState::OP_POSITION);
    EXPECT_EQ(Axis().JogNegative(1), 26);
    EXPECT_EQ(service.Direction(), 1);
    EXPECT_EQ(Axis().JogNegative(2), 0);
    EXPECT_EQ(service.Direction(), -1);
}

// A jog start runs the service motion: the jog's velocity becomes the running
// profile's velocity, the executed time starts at 0, and until the run ends
// the service velocity command and a service-motion start answer busy.
TEST_F(AxisOperationsTest, JogRunsTheServiceMotionSoOtherServiceStartsAnswerBusy)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    CServiceMotion& service = Axis().GetMotion().GetServiceMotion();
    CCommand& velocity_command = Keyword(730);  // AXIS1.VL.CMDU
    CCommand& service_move = Keyword(886);      // AXIS1.SM.MOVE
    CCommand& jog_negative = Keyword(874);      // AXIS1.JOG.MOVEN
    ASSERT_EQ(velocity_command.SetRawValue(100, 0, 1), 0);
    service.JogSpeed() = 4000;

    ASSERT_EQ(jog_negative.SetValue(0, 0, 1), 0);
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_JOG);
    EXPECT_EQ(service.GetExecutedVelocity(), -4000);
    EXPECT_EQ(service.GetExecutedTime(), 0);
    EXPECT_EQ(velocity_command.SetRawValue(200, 0, 1), 16);
    EXPECT_EQ(Axis().GetControl().GetServiceVelocityCommand(), 100);
    EXPECT_EQ(service_move.SetValue(0, 0, 1), 16);

    // The cyclic execution clears the running flag when the jog ends.
    service.Running() = 0;
    EXPECT_EQ(velocity_command.SetRawValue(200, 0, 1), 0);
}

TEST_F(AxisOperationsTest, ServiceMotionTypeFollowsModeAndSmMode)
{
    Enable();
    struct SCase
    {
        std::uint16_t op;
        std::uint16_t sm_mode;
        std::uint8_t type;
        std::uint8_t kind;
    };
    for (const SCase& c : {SCase{CCommandState::OP_POSITION, 1, 8, 5}, SCase{CCommandState::OP_TORQUE, 2, 3, 0},
                           SCase{CCommandState::OP_VELOCITY, 0, 5, 2}}) {
        SCOPED_TRACE(c.type);
        Command(CCommandState::SOURCE_SERVICE, c.op);
        CServiceMotion& service = Axis().GetMotion().GetServiceMotion();
        service.Running() = 0;
        service.Mode() = c.sm_mode;
        ASSERT_EQ(Axis().StartServiceMotion(1), 0);
        EXPECT_EQ(Axis().GetMotion().GetMotionType(), c.type);
        EXPECT_EQ(service.Type(), c.kind);
        EXPECT_EQ(service.Running(), 1);
        EXPECT_EQ(service.Signal(), CServiceMotion::SIGNAL_RUN);
        // A second start while it runs is refused.
        EXPECT_EQ(Axis().StartServiceMotion(1), 16);
    }
}

TEST_F(AxisOperationsTest, MotionTaskOnAnUnhomedAxisWarns)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    EXPECT_EQ(Axis().StartMotionTask(1, 0), 10);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    EXPECT_EQ(Axis().StartMotionTask(2, 0), 26);
    EXPECT_EQ(Axis().GetWarningBits() & 0x1U, 0U);
    EXPECT_EQ(Axis().StartMotionTask(1, 0), 15);
    EXPECT_EQ(Axis().GetWarningBits() & 0x1U, 0x1U);
}

TEST_F(AxisOperationsTest, HomingStartLadderAndPeakCurrent)
{
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    EXPECT_EQ(Axis().StartAxisHoming(1), 10);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    EXPECT_EQ(Axis().StartAxisHoming(1), 12);
    Enable();
    EXPECT_EQ(Axis().StartAxisHoming(2), 26);

    CHoming& homing = Axis().GetMotion().GetHoming();
    homing.GetOwnParameters().mode = 8;
    homing.GetOwnParameters().peak_current = 0;
    EXPECT_EQ(Axis().StartAxisHoming(1), 0);
    EXPECT_EQ(Axis().GetFaultBits() & 0x4000U, 0x4000U);
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_NONE);
    EXPECT_EQ(homing.GetSignal(), 0);

    // Mode 1 starts: the search move toward HOME.DIR is armed, an axis
    // homed before (HOME.SET) counts as homed no more, and the homing takes
    // the position loop's error signal of the moment.
    homing.GetOwnParameters().mode = 1;
    homing.Status() = CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
    Axis().GetMotion().SetHomed();
    Axis().GetControl().GetControlLoops().GetSignals().position_error = -123456789;
    ASSERT_EQ(Axis().StartAxisHoming(1), 0);
    EXPECT_EQ(homing.GetStartInputs().position_error, -123456789);
    EXPECT_EQ(homing.GetStatusBits() & 0x6U, 0U);
    EXPECT_EQ(Axis().GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0U);
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_HOMING);
    EXPECT_EQ(homing.GetSignal(), 1);
    EXPECT_EQ(homing.Move().target, CHoming::SEARCH_DISTANCE);
    EXPECT_EQ(homing.Move().velocity, 4U * 268436U);
}

// A gantry slave's homing starts from what the master's homing took at its
// own start: the master's position error, single-turn angle and limit
// switches, not the slave's.
TEST_F(AxisOperationsTest, GantrySlaveHomingTakesTheMastersStartInputs)
{
    for (const std::uint16_t number : {1, 2}) {
        Enable(number);
        Axis(number).GetMotion().GetHoming().GetOwnParameters().mode = 1;
    }
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION, 1);
    FakePositionFeedback& feedback = m_pl_feedbacks.emplace_back(30, 1);
    feedback.position = 0x123456789;
    Axis(1).SetPlFeedback(&feedback);
    Axis(1).GetControl().GetControlLoops().GetSignals().position_error = 4321;
    Axis(2).GetControl().GetControlLoops().GetSignals().position_error = -99;
    ASSERT_EQ(Axis(1).StartAxisHoming(1), 0);

    Command(CCommandState::SOURCE_GANTRY, CCommandState::OP_POSITION, 2);
    ASSERT_EQ(Axis(2).StartAxisHoming(1), 0);
    const CHoming::SStartInputs taken = Axis(2).GetMotion().GetHoming().GetStartInputs();
    EXPECT_EQ(taken.position_error, 4321);
    EXPECT_EQ(taken.single_turn_angle, 0x23456789U);
    EXPECT_EQ(Axis(2).GetMotion().GetHoming().GetOwnParameters().single_turn_angle, 0x23456789U);
}

TEST_F(AxisOperationsTest, GearingStartNeedsPositionModeAndTheGearingSource)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    EXPECT_EQ(Axis().StartGearing(), 26);
    Command(CCommandState::SOURCE_GEARING, CCommandState::OP_VELOCITY);
    EXPECT_EQ(Axis().StartGearing(), 10);
    Command(CCommandState::SOURCE_GEARING, CCommandState::OP_POSITION);
    ASSERT_EQ(Axis().StartGearing(), 0);
    CElectronicGearing& gearing = Axis().GetMotion().GetGearing();
    EXPECT_EQ(gearing.GetSignal(), CElectronicGearing::SIGNAL_RUN);
    EXPECT_EQ(gearing.GetResetFlag(), 1);
    gearing.SetStatus(CElectronicGearing::STATUS_SYNCHRONIZED);
    EXPECT_EQ(Axis().StartGearing(), 1);
}

TEST_F(AxisOperationsTest, StopResetsTheActiveCommandAndSurvivesAMissingSafetyCard)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_TORQUE);
    ASSERT_EQ(Axis().SetServiceCurrentCommand(1, 500), 0);
    m_hw.m_safety_option_word = 1;
    EXPECT_EQ(Axis().CheckStopBlocked(1), 0);
    EXPECT_EQ(Axis().StopAxisMotion(1), 0);
    EXPECT_EQ(Axis().GetControl().GetServiceCurrentCommand(), 0);
    m_hw.m_safety_option_word = 0;

    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    ASSERT_EQ(Axis().SetServiceVelocityCommand(1, 300), 0);
    EXPECT_EQ(Axis().StopAxisMotion(1), 0);
    EXPECT_EQ(Axis().GetControl().GetServiceVelocityCommand(), 0);

    // Velocity from the fieldbus: the control loops' fieldbus velocity reset
    // zeroes the fieldbus command.
    Command(CCommandState::SOURCE_FIELDBUS, CCommandState::OP_VELOCITY);
    Axis().GetControl().SetFieldbusVelocityCommand(500, 1);
    ASSERT_EQ(Axis().GetControl().GetFieldbusVelocityCommand(), 500);
    EXPECT_EQ(Axis().StopAxisMotion(1), 0);
    EXPECT_EQ(Axis().GetControl().GetFieldbusVelocityCommand(), 0);
}

// Axes built while debug-variable registration is on.
class AxisOperationsDebugTest : public AxisOperationsTest
{
protected:
    void SetUp() override
    {
        CDebugVariable::Reset();
        CDebugVariable::EnableRegistration();
        AxisOperationsTest::SetUp();
    }
    void TearDown() override
    {
        AxisOperationsTest::TearDown();
        CDebugVariable::Reset();
    }
};

TEST_F(AxisOperationsDebugTest, BrakeTestTorqueModeSetsTheControlLoopsModeBytes)
{
    auto mode_bytes = [] {
        return std::pair{RegisteredDebugValue("CControl", "rampState", CDebugVariable::TYPE_U8),
                         RegisteredDebugValue("CControl", "specialMode", CDebugVariable::TYPE_U8)};
    };
    ASSERT_EQ(mode_bytes(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    EXPECT_EQ(Keyword(1246).RunAction(1, 0, 0), 0);
    EXPECT_EQ(mode_bytes(), (std::pair<std::uint64_t, std::uint64_t>{0, 4}));
    // A second request while the mode is on is refused and changes nothing.
    EXPECT_EQ(Keyword(1246).RunAction(1, 0, 0), 10);
    EXPECT_EQ(mode_bytes(), (std::pair<std::uint64_t, std::uint64_t>{0, 4}));
    EXPECT_EQ(Keyword(1247).RunAction(1, 0, 0), 0);
    EXPECT_EQ(mode_bytes(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST_F(AxisOperationsTest, HomingMethodsMapToModeAndDirection)
{
    CHoming& homing = Axis().GetMotion().GetHoming();
    struct SCase
    {
        std::int8_t method;
        std::uint16_t type;
        EStatus status;
        std::uint16_t mode;
        std::uint16_t direction;
    };
    for (const SCase& c : {SCase{33, 30, 0, 7, 0}, SCase{33, 200, 0, 7, 0}, SCase{34, 10, 0, 11, 1},
                           SCase{-2, 10, 0, 8, 1}, SCase{5, 10, 3, 8, 1}}) {
        SCOPED_TRACE(int(c.method));
        Axis().SetPlFeedback(&m_pl_feedbacks.emplace_back(c.type, 1));
        EXPECT_EQ(Axis().SetDs402HomingMethod(c.method), c.status);
        EXPECT_EQ(homing.GetOwnParameters().mode, c.mode);
        EXPECT_EQ(homing.GetOwnParameters().direction, c.direction);
    }
}

// With AXIS1.DIR 1 (direction factor -1) the zero-angle home positions take
// the negative sign: the single-turn angle counts backwards, and the
// turn added or taken away follows from it (HOME.DIR stays 1).
TEST_F(AxisOperationsTest, ZeroAngleHomesTakeTheSignOfTheAxisDirection)
{
    constexpr std::int64_t TURN = std::int64_t{1} << 32;
    constexpr std::int64_t HALF_TURN = std::int64_t{1} << 31;
    constexpr std::int64_t ANGLE = 0x90000000;
    constexpr std::uint16_t ID_DIR = 1335;
    ASSERT_EQ(Keyword(ID_DIR).SetValue(1, 0, 1), 0);
    FakePositionFeedback& feedback = m_pl_feedbacks.emplace_back(30, 1);
    feedback.position = 3 * TURN + ANGLE;
    Axis().SetPlFeedback(&feedback);
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    Enable();
    CHoming& homing = Axis().GetMotion().GetHoming();
    CHoming::SParameters& block = homing.GetOwnParameters();
    CTessaformDrive::SAxisValues& inputs = m_tessaform.GetAxisValues(0);
    // What changes once the search runs: the limit switch releases, the
    // home switch turns active, the hard stop is met.
    const auto limit_released = [&] {
        CHoming::SStartInputs now = homing.GetStartInputs();
        now.positive_limit = 0;
        homing.TakeStartInputs(now);
    };
    const auto switch_active = [&] { block.home_switch_active = 1; };
    const auto hard_stop = [&] {
        CHoming::SStartInputs now = homing.GetStartInputs();
        now.position_error = block.error_threshold + 1;
        homing.TakeStartInputs(now);
    };
    struct SCase
    {
        std::uint16_t mode;
        bool start_on_limit;
        std::function<void()> then;
        std::int64_t offset;
    };
    const SCase cases[] = {
        {2, true, limit_released, TURN - ANGLE},      // behind the limit's release
        {5, false, switch_active, -ANGLE},            // ahead of the home switch
        {7, false, {}, -ANGLE},                       // ahead of the start
        {9, false, hard_stop, TURN - ANGLE},          // behind the hard stop
        {15, false, {}, -(ANGLE % HALF_TURN)},        // ahead, in half turns
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        block.mode = c.mode;
        block.position = 1000;
        inputs.positive_limit = c.start_on_limit ? 1 : 0;
        ASSERT_EQ(Axis().StartAxisHoming(1), 0);
        for (int cycle = 0; cycle < 10 && (homing.GetStatusBits() & CHoming::STATUS_HOME_SET) == 0; ++cycle) {
            std::int32_t velocity = 0;
            std::int64_t position = 0;
            std::uint32_t status = 0;
            ASSERT_FALSE(homing.UpdateCycle(velocity, position, status));
            if (cycle == 0 && c.then) {
                c.then();
            }
        }
        ASSERT_NE(homing.GetStatusBits() & CHoming::STATUS_HOME_SET, 0u);
        EXPECT_EQ(block.single_turn_angle, static_cast<std::uint32_t>(ANGLE));
        EXPECT_EQ(block.angle_offset, c.offset);
        (void)Axis().GetMotion().AbortMotion();
        inputs.positive_limit = 0;
    }
}

// Axis 2 in homing mode 19 homes on axis 1's parameter block: its zero-angle
// home takes the single-turn angle the gantry start put there (the angle of
// axis 1's feedback), not the one its own block kept from an earlier homing.
TEST_F(AxisOperationsTest, SourceAxisModeZeroAngleHomeTakesTheSourceBlocksAngle)
{
    constexpr std::int64_t TURN = std::int64_t{1} << 32;
    constexpr std::int64_t HALF_TURN = std::int64_t{1} << 31;
    constexpr std::int64_t ANGLE = 0x30000000;
    for (const std::uint16_t number : {1, 2}) {
        Enable(number);
    }
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION, 1);
    Command(CCommandState::SOURCE_GANTRY, CCommandState::OP_POSITION, 2);
    FakePositionFeedback& feedback = m_pl_feedbacks.emplace_back(30, 1);
    feedback.position = 5 * TURN + ANGLE;
    Axis(1).SetPlFeedback(&feedback);
    CHoming& homing = Axis(2).GetMotion().GetHoming();
    homing.GetOwnParameters().single_turn_angle = 0x12345;
    ASSERT_EQ(m_manager.SetHomingMode(CHoming::MODE_FROM_SOURCE_AXIS, CId(2)), 0);
    CHoming::SParameters& source_block = Axis(1).GetMotion().GetHoming().GetOwnParameters();
    ASSERT_EQ(&homing.GetActiveParameters(), &source_block);
    struct SCase
    {
        std::uint16_t mode;
        std::int64_t offset;
    };
    const SCase cases[] = {
        {7, ANGLE - TURN},        // ahead of the start, in turns
        {15, ANGLE - HALF_TURN},  // ahead of the start, in half turns
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(m_manager.SetHomingMode(c.mode, CId(1)), 0);
        source_block.position = 1000;
        // The pair's homing: the master first, then the slave on the
        // master's start inputs.
        ASSERT_EQ(m_manager.StartHoming(1, CId(1)), 0);
        ASSERT_EQ(Axis(2).GetMotion().GetMotionType(), CMotion::TYPE_HOMING);
        for (int cycle = 0; cycle < 10 && (homing.GetStatusBits() & CHoming::STATUS_HOME_SET) == 0; ++cycle) {
            std::int32_t velocity = 0;
            std::int64_t position = 0;
            std::uint32_t status = 0;
            ASSERT_FALSE(homing.UpdateCycle(velocity, position, status));
        }
        ASSERT_NE(homing.GetStatusBits() & CHoming::STATUS_HOME_SET, 0u);
        EXPECT_EQ(source_block.single_turn_angle, static_cast<std::uint32_t>(ANGLE));
        EXPECT_EQ(source_block.angle_offset, c.offset);
        EXPECT_EQ(Axis(2).GetMotion().GetTrajGenerator().GetPositionCommand(), 1000 + c.offset);
        for (const std::uint16_t number : {1, 2}) {
            (void)Axis(number).GetMotion().AbortMotion();
        }
    }
}

TEST_F(AxisOperationsTest, MotionKeywordsStoreTheirInternalForms)
{
    const auto write = [&](std::uint16_t id, std::int64_t value) {
        CCommandRequest request;
        request.operation = CmdOperation::WriteInternal;
        request.value = static_cast<std::uint64_t>(value);
        request.requester = 1;
        return Keyword(id).Execute(request);
    };
    const auto read = [&](std::uint16_t id) {
        CCommandRequest request;
        request.operation = CmdOperation::ReadInternal;
        request.requester = 1;
        EXPECT_EQ(Keyword(id).Execute(request), 0);
        return static_cast<std::int64_t>(request.value);
    };
    // AXIS1.SM.V1 keeps four times the value.
    ASSERT_EQ(write(883, std::int64_t{1} << 27), 0);
    EXPECT_EQ(Axis().GetMotion().GetServiceMotion().Velocity(0), std::int64_t{1} << 29);
    EXPECT_EQ(read(883), std::int64_t{1} << 27);

    // Keyword 555 sets both homing rates and reads the larger.
    CHoming::SParameters& block = Axis().GetMotion().GetHoming().GetOwnParameters();
    ASSERT_EQ(write(555, 5000), 0);
    EXPECT_EQ(block.acceleration, 5000U);
    EXPECT_EQ(block.deceleration, 5000U);
    block.deceleration = 7000;
    EXPECT_EQ(read(555), 7000);

    // HOME.CREEPFACTOR 100 is the full feed rate, 50 half of it.
    ASSERT_EQ(write(546, 100), 0);
    EXPECT_EQ(block.creep_factor, 65535);
    ASSERT_EQ(write(546, 50), 0);
    EXPECT_EQ(block.creep_factor, 32768);
    EXPECT_EQ(read(546), 50);

    // Keyword 351 moves the gearing at its next run step only.
    CElectronicGearing& gearing = Axis().GetMotion().GetGearing();
    gearing.Arm();
    (void)gearing.Step();
    ASSERT_EQ(write(351, 1000), 0);
    EXPECT_EQ(gearing.GetPosition(), 0);
    (void)gearing.Step();
    EXPECT_EQ(gearing.GetTarget(), 1000);
    EXPECT_EQ(gearing.GetPosition(), 1000);
}

TEST_F(AxisOperationsTest, GantryHomingStartReachesTheManager)
{
    CGantryControl& gantry = m_tessaform.GetGantryControl();
    gantry.SetBypass(1);
    Axis(2).GetMotion().Notify(MotionNotification::GantryHomingStart, CId(2));
    EXPECT_EQ(gantry.GetBypass(), 0);
}

TEST_F(AxisOperationsTest, AutomaticHomingStartsOnceAfterEnable)
{
    Enable();
    Command(CCommandState::SOURCE_SERVICE, CCommandState::OP_POSITION);
    Axis().GetMotion().GetHoming().GetOwnParameters().mode = 13;
    Axis().CheckAutoHoming();
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_HOMING);
    EXPECT_EQ(Axis().GetMotion().GetHoming().GetSignal(), 1);
    EXPECT_EQ(Axis().GetMotionProtection().GetMask() & 0x4U, 0U);
    // The started-once latch holds off a second start.
    Axis().GetMotion().SetMotionType(CMotion::TYPE_NONE);
    Axis().CheckAutoHoming();
    EXPECT_EQ(Axis().GetMotion().GetMotionType(), CMotion::TYPE_NONE);
}

}  // namespace
