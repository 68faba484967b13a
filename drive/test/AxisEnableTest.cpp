// The axis's enable ladder, fault reactions, clearing of faults and warnings
// and controlled stops on axes built without a started drive.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CAxis.h"
#include "AxisCommandClasses.h"
#include "AxisTestBench.h"
#include "CAxisManager.h"
#include "CControl.h"
#include "CConvert.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCurrentFeedback.h"
#include "CFeedbackManager.h"
#include "CFpgaCurrentLoop.h"
#include "IPositionFeedback.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CMotionTask.h"
#include "CPowerBoard.h"
#include "CService.h"
#include "CollectingReply.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "FakePositionFeedback.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

class AxisEnableTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        // Axis 1 is driven by its built-in loop model, axis 2 by none.
        SwitchOnLoopModel(1);
        // Currents in counts of one drive-scaled ampere per ampere.
        m_hw.SetCurrentScale(1, 1.0);
        m_hw.SetCurrentScale(2, 1.0);
    }
    void TearDown() override
    {
        SetDriveFallbackMode(0, false);
        SetDriveFallbackMode(1, false);
        CConvert::Release();
    }
    CAxis& Axis(std::uint16_t number = 1) { return *m_manager.GetAxis(CId(number)); }
    bool Logged(const std::string& text)
    {
        for (const std::string& line : m_log.Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

};

TEST_F(AxisEnableTest, EnableLadder)
{
    CAxis& axis = Axis();
    ASSERT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);
    EXPECT_EQ(axis.EnableState().software_disable, 0);
    EXPECT_FALSE(axis.EnableState().disable_requested);

    // A fault reaction since the last enable needs a disable first.
    axis.RequestDisable(CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(axis.EnableState().faulted, 1);
    EXPECT_EQ(axis.GetPendingReactions(), CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CmdStatus::FaultExists);
    EXPECT_EQ(axis.SoftwareDisable(1), 0);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);

    // Without a torque block (its loop model switched off) the axis stays
    // disabled and warns; clearing the faults clears the warning.
    EXPECT_EQ(axis.SoftwareDisable(1), 0);
    ASSERT_EQ(m_tessaform.SetModelState(1, false), 0);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CmdStatus::NoTorqueBlock);
    EXPECT_TRUE(m_tessaform.GetAxisValues(0).torque_block_warning);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.ClearFaults(1, false), 0);
    EXPECT_FALSE(m_tessaform.GetAxisValues(0).torque_block_warning);
    ASSERT_EQ(m_tessaform.SetModelState(1, true), 0);
    // Axis 2 has no loop model.
    EXPECT_EQ(Axis(2).SoftwareEnable(1, true), CmdStatus::NoTorqueBlock);

    std::uint8_t& adjusted_u = axis.GetControl().GetCurrentRegulator().GetCurrentFeedback().GetStage(0).adjusted_u;
    adjusted_u = 0;
    EXPECT_EQ(axis.SoftwareEnable(1, true), CmdStatus::OffsetsNotDone);
    adjusted_u = 1;

    SetDriveFallbackMode(1, true);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CmdStatus::FallbackMode);
    SetDriveFallbackMode(1, false);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
}

// The axis's current-offset check is the adjusted flags of its phase-current
// offsets: with one power stage those of the first stage, with two
// paralleled stages those of both. Enable, ready-to-operate and keyword 1241
// (read by the "mains ready" source) answer alike.
TEST(AxisEnableOffsetTest, EnableReadyAndKeyword1241FollowTheAdjustedFlagsOfTheStagesInUse)
{
    struct Case
    {
        const char* name;
        bool parallel;
        int cleared_stage;  // -1: every flag as the nulling left it
        bool phase_v;
        bool adjusted;
    };
    const Case cases[] = {
        {"one stage, nulled", false, -1, false, true},
        {"one stage, first U missing", false, 0, false, false},
        {"one stage, first V missing", false, 0, true, false},
        {"two stages, nulled", true, -1, false, true},
        {"two stages, first U missing", true, 0, false, false},
        {"two stages, second U missing", true, 1, false, false},
        {"two stages, second V missing", true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisTestBench bench;
        bench.m_hw.GetPowerBoard().m_is_parallel_mode = c.parallel ? 1 : 0;
        bench.m_manager.CreateAxes(1, bench.m_hw, bench.m_tessaform, bench.m_service, bench.m_memory);
        bench.SwitchOnLoopModel(1);
        bench.RegisterAxisCommands(9.0);
        CAxis& axis = *bench.m_manager.GetAxis(CId(1));
        CCurrentFeedback& offsets = axis.GetControl().GetCurrentRegulator().GetCurrentFeedback();
        ASSERT_EQ(offsets.GetStageCount(), c.parallel ? 2 : 1);
        if (c.cleared_stage >= 0) {
            CCurrentFeedback::SStage& stage = offsets.GetStage(static_cast<std::uint8_t>(c.cleared_stage));
            (c.phase_v ? stage.adjusted_v : stage.adjusted_u) = 0;
        }
        CCommand* keyword = bench.m_list.GetCommandInstance(1241, 1);
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(keyword->GetInt64(), c.adjusted ? 1 : 0);
        SetDriveOperational(true);
        EXPECT_EQ(axis.IsReadyToOperate(), c.adjusted);
        SetDriveOperational(false);
        EXPECT_EQ(axis.SoftwareEnable(1, true), c.adjusted ? STATUS_SUCCESS : CmdStatus::OffsetsNotDone);
        CConvert::Release();
    }
}

TEST_F(AxisEnableTest, ActiveFaultsAreClearedOnlyWhenAsked)
{
    CAxis& axis = Axis();
    axis.GetFaultHandler().SetFaultBits(8, 0x800);
    // Enabling without clearing never reports success over a fault.
    EXPECT_EQ(axis.SoftwareEnable(1, false), CAxis::STATUS_NOT_YET);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);
}

TEST_F(AxisEnableTest, ControlledStopReactionInTorqueModeBrakes)
{
    CAxis& axis = Axis();
    ASSERT_EQ(axis.SetOperationMode(1, CCommandState::Torque), 0);
    axis.RequestDisable(CFaultHandler::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(axis.GetPendingReactions(), CFaultHandler::REACTION_DYNAMIC_BRAKE);
    ASSERT_EQ(axis.SetOperationMode(1, CCommandState::Velocity), 0);
    axis.RequestDisable(CFaultHandler::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(axis.GetPendingReactions(),
              CFaultHandler::REACTION_DYNAMIC_BRAKE | CFaultHandler::REACTION_CONTROLLED_STOP);
}

TEST_F(AxisEnableTest, ClearingNotifiesOnlyWhenThereIsSomethingToClear)
{
    CAxis& axis = Axis();
    int faults_cleared = 0;
    int warnings_cleared = 0;
    axis.RegisterNotification([&](AxisNotification value, CId) {
        faults_cleared += value == AxisNotification::FaultsCleared ? 1 : 0;
        warnings_cleared += value == AxisNotification::WarningsCleared ? 1 : 0;
        // A clear from inside a clear does nothing.
        EXPECT_EQ(axis.ClearFaults(1, true), 0);
    });
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(faults_cleared, 0);

    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);
    axis.GetControl().SetWarningBits(0x1A01);
    axis.RequestDisable(CFaultHandler::REACTION_DISABLE);
    axis.GetFaultHandler().SetFaultBits(8, 0x1000);
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(faults_cleared, 1);
    EXPECT_EQ(warnings_cleared, 1);
    // An active fault disables the axis, so the next enable passes.
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_TRUE(axis.EnableState().disable_requested);
    EXPECT_EQ(axis.GetControl().GetWarningBits(), 0x1u);

    EXPECT_EQ(axis.ClearWarnings(1), 0);
    EXPECT_EQ(warnings_cleared, 2);
}

TEST_F(AxisEnableTest, ClearingFaultsLetsTheIdleHomingDropItsFailureBits)
{
    CAxis& axis = Axis();
    CHoming& homing = axis.GetMotion().GetHoming();
    std::int32_t velocity = 0;
    std::int64_t position = 0;
    std::uint32_t status = 0;
    // A failed homing (0x8, with a failure cause 0x200) on an axis that was
    // homed before (0x2, 0x4): the idle cycle keeps the bits until faults are cleared.
    homing.Status() = 0x8 | 0x200 | 0x2 | 0x4;
    (void)homing.UpdateCycle(velocity, position, status);
    EXPECT_EQ(homing.GetStatusBits(), 0x20Eu);

    axis.RequestDisable(CFaultHandler::REACTION_DISABLE);
    ASSERT_EQ(axis.ClearFaults(1, true), 0);
    (void)homing.UpdateCycle(velocity, position, status);
    EXPECT_EQ(homing.GetStatusBits(), 0x6u);
    // The request is served once: a later failure stays until the next clear.
    homing.Status() |= 0x8;
    (void)homing.UpdateCycle(velocity, position, status);
    EXPECT_EQ(homing.GetStatusBits(), 0xEu);
}

TEST_F(AxisEnableTest, ControlledStopsByKind)
{
    CAxis& axis = Axis();
    // The control loops read the stop record the axis writes: the loops'
    // third word, taken once and kept, and the largest deceleration.
    const CControl::SStopRecord& record = axis.GetControl().GetStopRecord();
    axis.GetControl().SetStopThirdWord(7);
    EXPECT_EQ(axis.RequestControlledStop(3, 500), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 3);
    EXPECT_EQ(record.third, 7u);
    EXPECT_EQ(record.deceleration, 500u);
    axis.GetControl().SetStopThirdWord(9);
    EXPECT_EQ(axis.RequestControlledStop(1, 200), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 1);
    // A smaller deceleration keeps the larger one.
    EXPECT_EQ(axis.GetControlledStopDecelActual(), 500u);
    EXPECT_EQ(record.third, 7u);
    EXPECT_EQ(record.deceleration, 500u);
    EXPECT_EQ(axis.ClearControlledStop(1), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 3);
    EXPECT_EQ(axis.ClearControlledStop(3), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 0);

    // Kinds and clears from outside are checked, never asserted.
    EXPECT_EQ(axis.RequestControlledStop(4, 900), 3);
    EXPECT_TRUE(Logged("Unknown controlled stop source (4)"));
    EXPECT_EQ(axis.GetControlledStopDecelActual(), 500u);
    EXPECT_EQ(axis.ClearControlledStop(3), 3);
    EXPECT_EQ(axis.ClearControlledStop(0), 3);

    // Keyword 1236's fieldbus request: 256 sets the fieldbus-stop flag.
    EXPECT_EQ(axis.RequestFieldbusStop(256, 100), 0);
    EXPECT_EQ(axis.GetFieldbusStopFlag(), 1);
    EXPECT_EQ(axis.GetControlledStopType(), 2);
    EXPECT_EQ(axis.RequestFieldbusStop(1, 100), 0);
    EXPECT_EQ(axis.GetFieldbusStopFlag(), 0);
}

TEST_F(AxisEnableTest, GantrySlaveRefusesStopsWhileTheGantryIsActive)
{
    CAxis& slave = Axis(2);
    slave.GetCommandState()->ApplyCommand(CCommandState::SOURCE_GANTRY, 0);
    ASSERT_TRUE(slave.GetCommandState()->IsGantrySource());
    ASSERT_EQ(m_tessaform.GetGantryControl().SetState(3), 0);
    EXPECT_EQ(slave.RequestControlledStop(1, 10), 298);
    EXPECT_EQ(slave.RequestFieldbusStop(256, 10), 298);
    EXPECT_EQ(slave.GetFieldbusStopFlag(), 0);
    EXPECT_EQ(slave.ClearControlledStop(1), 298);
    // The hidden clear keyword reports the refusal rather than a success.
    ControlledStopClearCommand clear(&slave);
    EXPECT_EQ(clear.RunAction(1, 1, 0), 298);
    EXPECT_EQ(slave.GetControlledStopType(), 0);
    ASSERT_EQ(m_tessaform.GetGantryControl().SetState(0), 0);
    EXPECT_EQ(slave.RequestControlledStop(1, 10), 0);
}

}  // namespace

namespace {

// A position-loop feedback whose absolute and multi-turn properties a test
// chooses.
struct TestFeedback : FakePositionFeedback
{
    TestFeedback(bool is_absolute, bool is_multiturn) : FakePositionFeedback(1, 1)
    {
        absolute = is_absolute;
        multiturn = is_multiturn;
    }
};

class AxisPositionTest : public AxisEnableTest
{
protected:
    void SetUp() override
    {
        AxisEnableTest::SetUp();
        RegisterAxisCommands(9.0);
    }
    EStatus Write(std::uint16_t id, std::uint64_t value)
    {
        return m_list.GetCommandInstance(id, 1)->SetValue(value, 0, 1);
    }
    // Positions in counts, past the unit conversion.
    EStatus WriteCounts(std::uint16_t id, std::int64_t value)
    {
        return m_list.GetCommandInstance(id, 1)->SetRawValue(static_cast<std::uint64_t>(value), 0, 1);
    }
    std::uint64_t Read(std::uint16_t id)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(m_list.GetCommandInstance(id, 1)->GetValue(value), STATUS_SUCCESS);
        return value;
    }
};

TEST_F(AxisPositionTest, ModuloWrapsIntoTheBounds)
{
    CAxis& axis = Axis();
    ASSERT_EQ(WriteCounts(842, 360), 0);
    ASSERT_EQ(WriteCounts(843, 0), 0);
    ASSERT_EQ(Write(844, 1), 0);
    // The motion part takes the range and wraps its absolute task targets.
    EXPECT_EQ(axis.GetMotion().GetModuloRange(), 360);
    EXPECT_TRUE(axis.GetMotion().GetMotionTask().IsModulo());
    for (const auto& [in, out] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {359, 359}, {360, 0}, {725, 5}, {-1, 359}, {-360, 0}, {-725, 355}, {0, 0}}) {
        EXPECT_EQ(axis.ApplyModulo(in), out) << in;
    }
    // The cyclic step wraps the block-model position and reports far-out ones.
    m_tessaform.GetAxisValues(0).raw_position = 725;
    EXPECT_EQ(axis.UpdatePositionFeedback(), 0);
    EXPECT_EQ(axis.GetModuloPosition(), 5);
    m_tessaform.GetAxisValues(0).raw_position = INT64_MIN;
    EXPECT_EQ(axis.UpdatePositionFeedback(), 2);
    // Equal bounds give no range: nothing wraps.
    ASSERT_EQ(WriteCounts(843, 360), 0);
    EXPECT_EQ(axis.ApplyModulo(725), 725);
    EXPECT_EQ(axis.ApplyModulo(-1), -1);
    EXPECT_EQ(axis.GetMotion().GetModuloRange(), 0);
    EXPECT_FALSE(axis.GetMotion().GetMotionTask().IsModulo());
    // Modulo off: no range for the motion part, whatever the bounds.
    ASSERT_EQ(WriteCounts(843, 0), 0);
    ASSERT_EQ(Write(844, 0), 0);
    EXPECT_EQ(axis.GetMotion().GetModuloRange(), 0);
    EXPECT_FALSE(axis.GetMotion().GetMotionTask().IsModulo());
}

TEST_F(AxisPositionTest, UserHomingOffsetStaysWithinItsLimit)
{
    CAxis& axis = Axis();
    for (const std::int64_t offset : {150, -150}) {
        axis.GetPosition().user_homing_offset = offset;
        ASSERT_EQ(WriteCounts(551, 100), 0);
        EXPECT_EQ(axis.GetPosition().user_homing_offset, offset > 0 ? 100 : -100);
    }
}

TEST_F(AxisPositionTest, AxisPositionAppliesDirectionAndOffsets)
{
    CAxis& axis = Axis();
    TestFeedback feedback(false, false);
    axis.SetPlFeedback(&feedback);
    feedback.position = 1000;
    axis.GetPosition().user_offset = 10;
    axis.GetPosition().home_offset = 5;
    axis.GetPosition().user_homing_offset = 7;
    (void)axis.UpdatePositionFeedback();
    EXPECT_EQ(axis.GetAxisPosition(), 1015);
    ASSERT_EQ(Write(1335, 1), 0);
    (void)axis.UpdatePositionFeedback();
    EXPECT_EQ(axis.GetAxisPosition(), -985);
    // The user homing offset counts once the homing in charge has homed:
    // its status word, not the motion part's, decides.
    axis.GetMotion().SetHomed();
    (void)axis.UpdatePositionFeedback();
    EXPECT_EQ(axis.GetAxisPosition(), -985);
    axis.GetMotion().GetHoming().Status() |= CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
    (void)axis.UpdatePositionFeedback();
    EXPECT_EQ(axis.GetAxisPosition(), -978);
}

TEST_F(AxisPositionTest, StoredHomingOffsetIsRestoredOnlyForFeedbacksThatKeepIt)
{
    CAxis& axis = Axis();
    TestFeedback multiturn(true, true);
    axis.SetPlFeedback(&multiturn);
    m_hw.WriteHomingOffset(1, 1234);
    m_tessaform.GetAxisValues(0).raw_position = 77;
    (void)axis.UpdatePositionFeedback();
    EXPECT_TRUE(axis.RestoreHomingOffset());
    EXPECT_TRUE(Logged("Axis1: Restored homing offset"));
    EXPECT_EQ(axis.GetPosition().home_offset, 1234);
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & 0x6, 0x6u);
    EXPECT_EQ(axis.GetMotion().GetPositionCommand(), 77);

    // A single-turn absolute feedback keeps no offset unless asked to.
    TestFeedback single(true, false);
    axis.SetPlFeedback(&single);
    ASSERT_EQ(Write(553, 0), 0);
    EXPECT_FALSE(axis.RestoreHomingOffset());
    EXPECT_TRUE(Logged("Axis1: Cleared homing offset"));
    EXPECT_FALSE(m_hw.IsHomingOffsetValid(1));
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);

    // Kept, but nothing stored.
    ASSERT_EQ(Write(553, 1), 0);
    EXPECT_FALSE(axis.RestoreHomingOffset());
    EXPECT_TRUE(Logged("Axis1: No homing offset in FRAM"));
}

TEST_F(AxisPositionTest, HomedDecisionFollowsTheModesAndTheStore)
{
    CAxis& axis = Axis();
    TestFeedback multiturn(true, true);
    axis.SetPlFeedback(&multiturn);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    ASSERT_EQ(Write(552, 1), 0);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
    ASSERT_EQ(Write(552, 0), 0);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    m_hw.WriteHomingOffset(1, 5);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
}

// AXIS1.MOTIONSTAT.HOMEFOUND follows every write of the motion status word:
// a homed decision taken back because a motion-task activation is in
// progress leaves it at 0.
TEST_F(AxisPositionTest, HomeFoundFollowsAHomedDecisionTakenBack)
{
    constexpr std::uint16_t ID_HOMEFOUND = 1257;
    constexpr std::uint16_t ID_MULTITURNMODE = 552;
    CAxis& axis = Axis();
    TestFeedback multiturn(true, true);
    axis.SetPlFeedback(&multiturn);
    ASSERT_EQ(Write(ID_MULTITURNMODE, 1), 0);
    ASSERT_EQ(Read(ID_HOMEFOUND), 1u);
    MotionTaskEntry& entry = axis.GetMotion().GetMotionTask().GetTask(3);
    entry.position = 1000;
    entry.velocity = 40;
    ASSERT_EQ(axis.GetMotion().GetMotionTask().StartTask(3), 0);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0u);
    EXPECT_EQ(Read(ID_HOMEFOUND), 0u);
}

}  // namespace

namespace {

using AxisCurrentTest = AxisPositionTest;

TEST_F(AxisCurrentTest, CurrentCountsRoundHalfAwayFromZero)
{
    EXPECT_EQ(CAxis::CurrentCounts(1000, 1.0), 16931);
    EXPECT_EQ(CAxis::CurrentCounts(-1000, 1.0), -16931);
    EXPECT_EQ(CAxis::CurrentCounts(1000, 2.0), 8466);  // 8465.5
    EXPECT_EQ(CAxis::CurrentCounts(-1000, 2.0), -8466);
    EXPECT_EQ(CAxis::CurrentCounts(1000, 0.0), 0);
    CAxis& axis = Axis();
    const CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    axis.UpdateCurrentScaling();
    EXPECT_EQ(regulator.GetPeakCurrent(), CAxis::CurrentCounts(axis.GetMotorParameters().GetPeakCurrent(), 1.0));
    // A motor-parameter change updates the regulator's counts.
    axis.GetMotorParameters().SetPeakCurrent(1000);
    EXPECT_EQ(regulator.GetPeakCurrent(), 16931);
    axis.GetMotorParameters().SetContinuousCurrent(2000);
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 33862);
}

TEST_F(AxisCurrentTest, DynamicBrakeLimitIsClampedOrRefused)
{
    CAxis& axis = Axis();
    CMotorParameters& motor = axis.GetMotorParameters();
    const std::uint32_t drive_peak = axis.GetDrivePeakCurrent();
    ASSERT_GT(drive_peak, 2000u);
    motor.SetPeakCurrent(2000);
    EXPECT_EQ(axis.SetDbiLimit(2500), 0);
    EXPECT_EQ(axis.GetDbiLimitCeiling(), 2000u);
    std::uint64_t value = 0;
    ASSERT_EQ(m_list.GetCommandInstance(1295, 1)->GetRawValue(value), 0);
    EXPECT_EQ(value, 2000u);

    motor.SetDynamicBrakeUser(true);
    EXPECT_EQ(axis.SetDbiLimit(2500), 4);
    EXPECT_TRUE(Logged("AXIS#.DBILIMIT value is too large: axis id = 1, AXIS#.DBILIMIT = 2500"));
    EXPECT_EQ(axis.SetDbiLimit(1500), 0);

    // During an NV load only the drive's peak current bounds it.
    axis.OnNvNotification(0);
    EXPECT_EQ(axis.GetDbiLimitCeiling(), drive_peak);
    EXPECT_EQ(axis.SetDbiLimit(drive_peak), 0);
    axis.OnNvNotification(2);
    EXPECT_EQ(axis.GetDbiLimitCeiling(), 2000u);
}

TEST_F(AxisCurrentTest, AutomaticDynamicBrakeLimitFollowsTheContinuousCurrent)
{
    CAxis& axis = Axis();
    CMotorParameters& motor = axis.GetMotorParameters();
    CCommand& dbilimit = *m_list.GetCommandInstance(1295, 1);
    const auto value = [&] {
        std::uint64_t raw = 0;
        EXPECT_EQ(dbilimit.GetRawValue(raw), 0);
        return raw;
    };
    const auto flags = [&] { return dbilimit.GetFlags() & (ATT_READONLY | ATT_NV); };
    ASSERT_EQ(motor.SetContinuousCurrent(1500), 0);
    EXPECT_EQ(value(), 1500u);
    EXPECT_EQ(flags(), ATT_READONLY);

    // Taken over by the user: writable and saved, and ICONT no longer moves it.
    ASSERT_EQ(motor.SetDisAutoSet(CMotorParameters::PARAMETER_DBILIMIT, true), 0);
    EXPECT_EQ(flags(), ATT_NV);
    ASSERT_EQ(dbilimit.SetValue(1800, 0, 1), 0);
    ASSERT_EQ(motor.SetContinuousCurrent(1200), 0);
    EXPECT_EQ(value(), 1800u);

    // Given back: the automatic value again, which the peak current bounds.
    FakePositionFeedback feedback(30, 1);
    ASSERT_EQ(axis.SetIlFeedback(&feedback), 0);
    ASSERT_EQ(motor.SetContinuousCurrent(3000), 0);
    ASSERT_EQ(motor.SetDisAutoSet(CMotorParameters::PARAMETER_DBILIMIT, false), 0);
    EXPECT_EQ(value(), 2000u);
    EXPECT_EQ(flags(), ATT_READONLY);

    // A reset to the defaults ends with the drive's default current (below
    // the drive's peak current, which now bounds it).
    ASSERT_EQ(motor.SetPeakCurrent(axis.GetDrivePeakCurrent()), 0);
    axis.OnNvNotification(3);
    EXPECT_EQ(value(), axis.GetDriveDefaultCurrent());
}

TEST_F(AxisCurrentTest, DisableModeEngagesOrReleasesTheDynamicBrake)
{
    const CFpgaCurrentLoop& loop = m_hw.GetCurrentLoop(0);
    constexpr std::uint16_t ID_DISMODE = 1297;
    ASSERT_EQ(Write(ID_DISMODE, 1), 0);
    EXPECT_EQ(loop.GetCachedEnableWord() & 3u, 3u);
    EXPECT_TRUE(loop.IsEnabled());
    ASSERT_EQ(Write(ID_DISMODE, 2), 0);
    EXPECT_EQ(loop.GetCachedEnableWord() & 3u, 0u);
    EXPECT_FALSE(loop.IsEnabled());
    // A pending disable reaction keeps the loop off in a braking mode too.
    Axis().RequestDisable(CFaultHandler::REACTION_DISABLE);
    ASSERT_EQ(Write(ID_DISMODE, 3), 0);
    EXPECT_EQ(loop.GetCachedEnableWord() & 3u, 0u);
}

TEST_F(AxisCurrentTest, LinearMotorAddsPitchToTheRequiredParameters)
{
    CAxis& axis = Axis();
    CollectingReply reply(4096);
    ASSERT_EQ(axis.GetRequiredParameters().PrintRequiredList(reply, 1), 0);
    EXPECT_EQ(reply.Text(), "AXIS1.MOTOR.IPEAK unconfigured\r\nAXIS1.MOTOR.ICONT unconfigured\r\n"
                            "AXIS1.MOTOR.POLES unconfigured\r\nAXIS1.MOTOR.LDLL unconfigured\r\n"
                            "AXIS1.MOTOR.LQLL unconfigured\r\n");
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(1), 0);
    EXPECT_EQ(axis.GetRequiredParameters().GetSupported(), CAxis::REQUIRED_LINEAR);
    EXPECT_EQ(axis.GetRequiredParameters().GetUnconfigured(), CAxis::REQUIRED_LINEAR);
    reply.Reset();
    ASSERT_EQ(axis.GetRequiredParameters().PrintRequiredList(reply, 1), 0);
    EXPECT_NE(reply.Text().find("AXIS1.MOTOR.PITCH unconfigured\r\n"), std::string::npos) << reply.Text();
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(0), 0);
    EXPECT_EQ(axis.GetRequiredParameters().GetSupported(), 0xCBu);

    axis.GetRequiredParameters().SetSupported(0);
    reply.Reset();
    ASSERT_EQ(axis.GetRequiredParameters().PrintRequiredList(reply, 1), 0);
    EXPECT_EQ(reply.Text(), "No parameters required");
}

TEST_F(AxisCurrentTest, MotorChangesReachCommutationFoldbackTorqueBlockAndSpeedLimit)
{
    CAxis& axis = Axis();
    CMotorParameters& motor = axis.GetMotorParameters();
    const CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    ASSERT_EQ(motor.SetPhase(16384), 0);
    EXPECT_EQ(regulator.GetCommutation().GetOffset(), 16384);
    ASSERT_EQ(motor.SetCtf0(20000), 0);
    EXPECT_EQ(regulator.GetFoldbackManager().GetMotorFoldback().GetThermalFilter().GetSampleCount(),
              7957u);  // 7957.7 samples

    // The load parameter goes only to a valid torque block that is ready:
    // none while the loop model is off; the block takes the motor's load
    // when the model is switched on again.
    CTessaformDrive::SAxisValues& values = m_tessaform.GetAxisValues(0);
    ASSERT_EQ(m_tessaform.SetModelState(1, false), 0);
    EXPECT_FALSE(values.torque_block_valid);
    ASSERT_EQ(motor.SetKt(1000), 0);
    ASSERT_EQ(motor.SetInertia(5000), 0);
    EXPECT_EQ(values.torque_block_load, 0.0);
    ASSERT_EQ(m_tessaform.SetModelState(1, true), 0);
    EXPECT_TRUE(values.torque_block_valid);
    EXPECT_TRUE(values.torque_block_ready);
    EXPECT_DOUBLE_EQ(values.torque_block_load, 5.0 * 0.09424777960769379);
    ASSERT_EQ(motor.SetInertia(4000), 0);
    EXPECT_DOUBLE_EQ(values.torque_block_load, 4.0 * 0.09424777960769379);
    ASSERT_EQ(motor.SetKt(0), 0);
    EXPECT_EQ(values.torque_block_load, 0.0);

    // The speed limit is the smaller of 1.2 x VMAX and the threshold.
    CControl& control = axis.GetControl();
    ASSERT_EQ(motor.SetVMax(2000), 0);
    EXPECT_EQ(control.GetSpeedLimit(), 10737418);
    ASSERT_EQ(motor.SetVMax(4000), 0);
    EXPECT_EQ(control.GetSpeedLimit(), 0xF5C28F);
    EXPECT_EQ(control.GetVelocityThreshold(), 0xF5C28F);

    // A batch from the feedback memory with a new VMAX moves the threshold
    // while it is at its default, and only then.
    for (const std::uint16_t vmax : {2000, 3000}) {
        SCOPED_TRACE(vmax);
        motor.GetNotifier().BeginGroup();
        ASSERT_EQ(motor.SetVMax(vmax), 0);
        motor.GetNotifier().Notify(CMotorParameters::Bit(CMotorParameters::BIT_FROM_FEEDBACK_MEMORY));
        motor.GetNotifier().EndGroup();
        EXPECT_EQ(control.GetVelocityThreshold(), 8948 * 1200);
    }
    EXPECT_EQ(control.GetSpeedLimit(), 8948 * 1200);
    // The motor's limit alone, in single precision: 3600000 x 4.4739... for
    // a rotary motor, 3.6e9 x 268.435456 / 32000 for a linear one.
    control.SetVelocityThreshold(INT32_MAX);
    ASSERT_EQ(motor.SetVMax(3000), 0);
    EXPECT_EQ(control.GetSpeedLimit(), 16106128);
    ASSERT_EQ(motor.SetMotorType(CMotorParameters::MOTOR_TYPE_LINEAR), 0);
    EXPECT_EQ(control.GetSpeedLimit(), 30198988);
    ASSERT_EQ(motor.SetMotorType(0), 0);

    // Switching AUTOSET locks and frees the dynamic-brake current limit.
    CCommand* dbilimit = m_list.GetCommandInstance(1295, 1);
    ASSERT_NE(dbilimit, nullptr);
    ASSERT_EQ(motor.SetAutoSet(true), 0);
    EXPECT_NE(dbilimit->GetFlags() & ATT_READONLY, 0u);
    ASSERT_EQ(motor.SetAutoSet(false), 0);
    EXPECT_EQ(dbilimit->GetFlags() & ATT_READONLY, 0u);
    EXPECT_NE(dbilimit->GetFlags() & ATT_NV, 0u);
}

TEST_F(AxisCurrentTest, NvLoadDeliversTheMotorChangesAtItsEnd)
{
    CAxis& axis = Axis();
    const CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    axis.GetMotorParameters().SetPeakCurrent(2000);
    ASSERT_EQ(regulator.GetPeakCurrent(), 33862);
    axis.OnNvNotification(0);
    axis.GetMotorParameters().SetPeakCurrent(1000);
    axis.GetMotorParameters().SetContinuousCurrent(500);
    axis.OnNvNotification(1);
    EXPECT_EQ(regulator.GetPeakCurrent(), 33862);
    axis.OnNvNotification(2);
    EXPECT_EQ(regulator.GetPeakCurrent(), 16931);
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(), 8466);
}

}  // namespace

namespace {

class GantryTest : public AxisEnableTest
{
protected:
    void SetUp() override
    {
        AxisEnableTest::SetUp();
        SwitchOnLoopModel(2);
        m_manager.SetTessaformDrive(&m_tessaform);
        m_manager.SetJobQueue(&m_list);
        RegisterAxisCommands(9.0);
        m_manager.AttachCommandBlockChecks(m_list);
        m_manager.SetUpGantryPair();
    }
    EStatus Write(std::uint16_t id, std::uint16_t axis, std::uint64_t value)
    {
        return m_list.GetCommandInstance(id, axis)->SetValue(value, 0, 1);
    }
    std::uint8_t State() { return m_tessaform.GetGantryControl().GetState(); }
    EStatus WriteAs(std::uint16_t id, std::uint16_t axis, std::uint64_t value, std::uint16_t requester)
    {
        return m_list.GetCommandInstance(id, axis)->SetValue(value, 0, requester);
    }
    // The axis's homing status word says homed (home set and done), or no
    // longer.
    void SetHomingHomed(std::uint16_t number, bool homed)
    {
        constexpr std::uint32_t bits = CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
        std::uint32_t& status = Axis(number).GetMotion().GetHoming().Status();
        status = homed ? (status | bits) : (status & ~bits);
    }
    // Both axes homed with the slave on the gantry source: state 3.
    void Couple()
    {
        ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
        SetHomingHomed(1, true);
        SetHomingHomed(2, true);
        m_manager.UpdateGantryState();
        ASSERT_EQ(State(), 3);
    }
};

TEST_F(GantryTest, StateFollowsTheSlaveSourceAndTheHoming)
{
    int notifications = 0;
    m_tessaform.GetGantryControl().RegisterNotification([&](GantryNotification) { ++notifications; });
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
    EXPECT_EQ(State(), 0);
    m_manager.UpdateGantryState();
    EXPECT_EQ(State(), 1);
    EXPECT_NE(Axis(2).GetMotionProtection().GetMask() & CMotionProtection::OWNER_GANTRY, 0);
    SetHomingHomed(1, true);
    m_manager.UpdateGantryState();
    EXPECT_EQ(State(), 1);
    SetHomingHomed(2, true);
    m_manager.UpdateGantryState();
    EXPECT_EQ(State(), 3);
    m_manager.UpdateGantryState();
    EXPECT_EQ(notifications, 2);  // 1, then 3; the second 3 sends nothing

    // Active: the slave is owned and the master's brake lookup covers both axes.
    EXPECT_NE(Axis(2).GetMotionProtection().GetMask() & CMotionProtection::OWNER_GANTRY, 0);
    EXPECT_EQ(Axis(1).GetBrakeViewSize(), 4u);
    EXPECT_EQ(Axis(1).GetObserverView().size(), 2u);
    EXPECT_EQ(m_manager.FindAxisOfBrakeControl(Axis(2).GetBrakeControl(1)), std::optional<std::uint16_t>(1));

    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 0), 0);
    m_manager.UpdateGantryState();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Axis(2).GetMotionProtection().GetMask() & CMotionProtection::OWNER_GANTRY, 0);
    EXPECT_EQ(Axis(1).GetBrakeViewSize(), 2u);
    EXPECT_EQ(Axis(1).GetObserverView().size(), 1u);
    EXPECT_EQ(m_manager.FindAxisOfBrakeControl(Axis(2).GetBrakeControl(1)), std::optional<std::uint16_t>(2));
}

// While the pair is active the master's disable mode is in force on both
// axes: its braking mode reaches the slave's current loop through the
// master's observer view, and the slave's own mode is not applied.
TEST_F(GantryTest, ActivePairBrakesWithTheMastersDisableMode)
{
    constexpr std::uint16_t ID_DISMODE = 1297;
    const CFpgaCurrentLoop& master_loop = m_hw.GetCurrentLoop(0);
    const CFpgaCurrentLoop& slave_loop = m_hw.GetCurrentLoop(1);
    ASSERT_EQ(Write(ID_DISMODE, 1, 2), 0);
    ASSERT_EQ(Write(ID_DISMODE, 2, 2), 0);
    Couple();
    ASSERT_EQ(Write(ID_DISMODE, 2, 1), 0);
    EXPECT_FALSE(slave_loop.IsEnabled());
    ASSERT_EQ(Write(ID_DISMODE, 1, 3), 0);
    EXPECT_TRUE(master_loop.IsEnabled());
    EXPECT_TRUE(slave_loop.IsEnabled());
    // Independent again: each axis applies its own mode to its own loop.
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 0), 0);
    m_manager.UpdateGantryState();
    ASSERT_EQ(State(), 0);
    ASSERT_EQ(Write(ID_DISMODE, 1, 2), 0);
    EXPECT_FALSE(master_loop.IsEnabled());
    EXPECT_TRUE(slave_loop.IsEnabled());
}

// Keyword 1236 records whether its requester is 256, on both axes of an
// active pair; the slave refuses it and keeps its flag.
TEST_F(GantryTest, FieldbusStopRecordsItsRequesterOnBothAxesOfAnActivePair)
{
    constexpr std::uint16_t ID_FIELDBUS_STOP = 1236;
    ASSERT_EQ(WriteAs(ID_FIELDBUS_STOP, 1, 1000, 256), 0);
    EXPECT_EQ(Axis(1).GetFieldbusStopFlag(), 1);
    EXPECT_EQ(Axis(2).GetFieldbusStopFlag(), 0);
    EXPECT_EQ(Axis(1).GetControlledStopType(), 2);
    ASSERT_EQ(WriteAs(ID_FIELDBUS_STOP, 1, 1000, 2), 0);
    EXPECT_EQ(Axis(1).GetFieldbusStopFlag(), 0);
    Couple();
    ASSERT_EQ(WriteAs(ID_FIELDBUS_STOP, 1, 1000, 256), 0);
    EXPECT_EQ(Axis(1).GetFieldbusStopFlag(), 1);
    EXPECT_EQ(Axis(2).GetFieldbusStopFlag(), 1);
    ASSERT_EQ(WriteAs(ID_FIELDBUS_STOP, 1, 1000, 2), 0);
    EXPECT_EQ(Axis(2).GetFieldbusStopFlag(), 0);
    EXPECT_EQ(WriteAs(ID_FIELDBUS_STOP, 2, 1000, 256), 298);
    EXPECT_EQ(Axis(2).GetFieldbusStopFlag(), 0);
}

// "AXIS1.HOME.SET" of an active pair homes both axes, the slave at the
// master's home position unless GANTRY.HOME.REQUIRED asks for its own;
// "AXIS1.HOME.CLEAR" clears both.
TEST_F(GantryTest, HomeSetOnTheMasterHomesBothAxes)
{
    Axis(1).GetMotion().GetHoming().GetOwnParameters().position = 4000;
    Axis(2).GetMotion().GetHoming().GetOwnParameters().position = 7000;
    Couple();
    ASSERT_EQ(Write(CAxisManager::ID_HOME_SET, 1, 0), 0);
    for (std::uint16_t n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Axis(n).GetMotion().GetPositionCommand(), 4000);
        EXPECT_EQ(Axis(n).GetPosition().home_offset, 4000);
        EXPECT_EQ(Axis(n).GetMotion().GetHoming().GetStatusBits(), 0x6u);
    }
    ASSERT_EQ(m_tessaform.GetGantryControl().SetHomeRequired(1), 0);
    ASSERT_EQ(Write(CAxisManager::ID_HOME_SET, 1, 0), 0);
    EXPECT_EQ(Axis(2).GetMotion().GetPositionCommand(), 7000);
    ASSERT_EQ(Write(CAxisManager::ID_HOME_CLEAR, 1, 0), 0);
    for (std::uint16_t n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Axis(n).GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0u);
        EXPECT_EQ(Axis(n).GetMotion().GetHoming().GetStatusBits(), 0u);
        EXPECT_EQ(Axis(n).GetRequests().Count(), 0u);
    }
}

// In homing mode 19 axis 2's position follows the homing of its source axis:
// the user homing offset counts once axis 1 is homed, whatever axis 2's own
// motion status says.
TEST_F(GantryTest, UserHomingOffsetFollowsTheHomingInCharge)
{
    CAxis& slave = Axis(2);
    slave.GetPosition().user_homing_offset = 7;
    // (This bench's system description has one axis: the keyword's limits
    // would not offer mode 19.)
    ASSERT_EQ(m_manager.SetHomingMode(19, CId(2)), 0);
    slave.GetMotion().SetHomed();
    (void)slave.UpdatePositionFeedback();
    EXPECT_EQ(slave.GetAxisPosition(), 0);
    ASSERT_EQ(Write(CAxisManager::ID_HOME_SET, 1, 0), 0);
    (void)slave.UpdatePositionFeedback();
    EXPECT_EQ(slave.GetAxisPosition(), 7);
    ASSERT_EQ(Write(CAxisManager::ID_HOME_CLEAR, 1, 0), 0);
    (void)slave.UpdatePositionFeedback();
    EXPECT_EQ(slave.GetAxisPosition(), 0);
}

// The pair counts an axis as homed by its homing status word alone: the
// motion status word's homed bits (set, for instance, by a restored homing
// offset) neither activate the pair nor spare an enable its homing event.
TEST_F(GantryTest, PairTakesTheHomedStateFromTheHomingStatusWord)
{
    const CCircularBuffer<std::uint32_t>& events = *m_manager.GetGantryEvents();
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
    struct SCase
    {
        const char* name;
        bool motion_homed;
        bool homing_homed;
        std::uint8_t state;
        bool enable_queues_homing;
    };
    for (const SCase& c : {SCase{"motion status word homed", true, false, 1, true},
                           SCase{"homing status word homed", false, true, 3, false}}) {
        SCOPED_TRACE(c.name);
        for (const std::uint16_t n : {1, 2}) {
            if (c.motion_homed) {
                Axis(n).GetMotion().SetHomed();
            } else {
                Axis(n).GetMotion().ClearHomed();
            }
            SetHomingHomed(n, c.homing_homed);
        }
        m_manager.UpdateGantryState();
        EXPECT_EQ(State(), c.state);
        // (Below the queue's capacity, a new event shows in the count.)
        const std::size_t before = events.Count();
        ASSERT_LT(before, 4u);
        ASSERT_EQ(m_manager.EnableGantryPair(1, true), 0);
        EXPECT_EQ(events.Count() > before, c.enable_queues_homing);
    }
}

TEST_F(GantryTest, SourceSwitchIsRefusedWhileAnAxisIsEnabled)
{
    Axis(1).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    EXPECT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 11);
    Axis(1).GetControl().GetCurrentRegulator().GetPowerStageState().enabled = false;
    EXPECT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
}

TEST_F(GantryTest, PairEnableStopsAtAnAbortingSlaveAndKeepsTheNewestEvents)
{
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
    Axis(2).GetMotion().SetAborting(true);
    ASSERT_EQ(Axis(1).EnableState().software_disable, 1);
    EXPECT_EQ(m_manager.EnableGantryPair(1, true), CmdStatus::Aborting);
    EXPECT_EQ(Axis(1).EnableState().software_disable, 0);
    EXPECT_EQ(Axis(2).EnableState().software_disable, 1);
    Axis(2).GetMotion().SetAborting(false);
    // Every enable of an unhomed pair queues a homing event; a full queue
    // drops its oldest entry instead of stopping the drive.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m_manager.EnableGantryPair(1, true), 0);
    }
    EXPECT_EQ(Axis(2).EnableState().software_disable, 0);
    const CCircularBuffer<std::uint32_t>& events = *m_manager.GetGantryEvents();
    EXPECT_EQ(events.Count(), 4u);
    for (std::size_t i = 0; i < events.Count(); ++i) {
        EXPECT_EQ(events.At(i), CAxisManager::GANTRY_EVENT_HOME_PAIR);
    }
}

TEST_F(GantryTest, HandlersRecomputeTheStateQueueEventsAndResyncTheSlave)
{
    CGantryControl& gantry = m_tessaform.GetGantryControl();
    const CCircularBuffer<std::uint32_t>& events = *m_manager.GetGantryEvents();
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
    const std::size_t queued = events.Count();
    SetHomingHomed(1, true);
    SetHomingHomed(2, true);
    m_tessaform.GetAxisValues(1).raw_position = 300;
    (void)Axis(2).UpdatePositionFeedback();
    Axis(2).GantryPositionOffset() = 100;

    // The slave's value 1 queues an event and ends the bypass; the master's 0
    // and 2 recompute the state, the slave's do not.
    gantry.SetBypass(1);
    m_manager.OnAxisNotification(1, CId(2));
    EXPECT_EQ(gantry.GetBypass(), 0);
    EXPECT_EQ(events.Count(), std::min<std::size_t>(queued + 1, 4));
    m_manager.OnAxisNotification(0, CId(2));
    m_manager.OnAxisNotification(1, CId(1));
    EXPECT_EQ(State(), 0);
    m_manager.OnAxisNotification(2, CId(1));
    EXPECT_EQ(State(), 3);
    // Coupled: the slave's commands follow its feedback less its offset.
    EXPECT_EQ(Axis(2).GetMotion().GetPositionCommand(), 200);
    EXPECT_EQ(Axis(2).GetControl().PositionCommandMode(), 4);

    // The slave follows the master's home automove while it has the gantry source.
    Axis(1).GetMotion().SetHomeAutoMove(1);
    m_manager.OnMotionNotification(0, CId(1));
    EXPECT_EQ(Axis(2).GetMotion().GantryAutoMove(), 1);
    // A homing about to start ends the bypass and recomputes.
    gantry.SetBypass(1);
    SetHomingHomed(2, false);
    m_manager.OnMotionNotification(1, CId(2));
    EXPECT_EQ(gantry.GetBypass(), 0);
    EXPECT_EQ(State(), 1);
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 0), 0);
    m_manager.OnMotionNotification(1, CId(2));
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Axis(2).GetMotion().GantryAutoMove(), 0);
    m_manager.OnMotionNotification(2, CId(2));
    EXPECT_EQ(events.At(events.Count() - 1), CAxisManager::GANTRY_EVENT_CHANGE);
}

TEST_F(GantryTest, PairStopAnswersTheMastersRefusal)
{
    ASSERT_EQ(Write(CAxisManager::ID_CMDSOURCE, 2, 4), 0);
    Axis(1).GetMotionProtection().SetMask(2);
    EXPECT_EQ(m_manager.StopGantryPair(1), 106);
    EXPECT_EQ(m_manager.StopAllAxes(1), 106);
}

}  // namespace
