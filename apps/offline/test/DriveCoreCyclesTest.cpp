// The drive core's cyclic updates on a started two-axis drive whose threads
// were ended (no cycle of this program calls them): the fault cycle's
// drive-level words and sources, the end of an axis's fault cycle, the
// monitoring's safe-brake conditions and gearing start, and the motion
// cycle's steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommandHandler.h"
#include "CCommandState.h"
#include "CDriveCore.h"
#include "CFeedbackManager.h"
#include "CFieldbus.h"
#include "CFpgaFaults.h"
#include "CInRush.h"
#include "CPowerBoard.h"
#include "CHwInterface.h"
#include "CIoConnection.h"
#include "CMotionProtection.h"
#include "CService.h"
#include "CSupervision.h"
#include "CTessaformDrive.h"
#include "DescribedTelnetDrive.h"
#include "DriveOperational.h"
#include "IPositionFeedback.h"
#include "ScopedLogCapture.h"

namespace {

constexpr const char* kDriveCoreCyclesModel = "VRX7T-SPE-2V03D-A100-0000";

class DriveCoreCyclesTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void SetUp() override
    {
        StartDescribed(kDriveCoreCyclesModel);
        m_core = &Halt();
    }
    void TearDown() override
    {
        CFpgaFaults::RegisterImage().fill(0);
        ResetDriveFaults();
        StopDescribed();
    }
    CAxis& Axis(std::uint8_t number) { return *m_core->GetAxisManager().GetAxis(CId(number)); }
    std::uint32_t Latched(std::uint8_t axis, std::uint8_t source)
    {
        return Axis(axis).GetFaultHandler().GetLatchedWord(source);
    }
    std::uint32_t Warning(std::uint8_t axis, std::uint8_t source)
    {
        return Axis(axis).GetWarningHandler().Words()[source].bits;
    }

    CDriveCore* m_core = nullptr;
};

TEST_F(DriveCoreCyclesTest, FaultCycleHandsTheDriveLevelWordsToEveryAxis)
{
    CDriveCore& core = *m_core;
    // Warning source 1 is the action table's (no row reports an error) and
    // the drive's own: its flash directory was repaired.
    Axis(1).GetWarningHandler().SetWarningWord(1, 0x1);
    RaiseDriveWarningBits(0x4);
    // The I/O supply input, once one is selected, reads 0: warning 2011.
    ASSERT_EQ(core.GetIoConnection().SetPowerStageReadyInput(1), 0);
    // The hardware word: the handler's status bits and the interface's.
    core.GetCommandHandler().SetStatusBits(0x2);
    core.GetHwInterface().SetHardwareStatusFlags(0x4);
    // The process-wide word and the flash-error flag (fault source 1).
    RaiseDriveFaultBits(0x20);
    SetFlashErrorFlag();
    // The fieldbus's event word (all axes) and axis 1's own events.
    CFieldbus& fieldbus = *core.GetFieldbus();
    fieldbus.Words()[CFieldbus::EVENTS] = 0x4;
    fieldbus.Words()[CFieldbus::AXIS1_EVENTS] = 0x8;
    fieldbus.Words()[CFieldbus::AXIS2_STATUS] = 0x2;
    // A block-model fault and warning of axis 2.
    core.GetTessaformDrive().ReportFault(0x1, 1, "cycle test fault", 8);
    core.GetTessaformDrive().ReportWarning(0x4, 1, "cycle test warning");

    core.UpdateFaultsAndStatus();

    for (const std::uint8_t axis : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(axis));
        EXPECT_EQ(Warning(axis, 1), 0x4U);
        EXPECT_NE(Warning(axis, 6) & 0x1000U, 0U);
        EXPECT_EQ(Warning(axis, 7) & 0x6U, 0x6U);
        EXPECT_EQ(Latched(axis, 1) & 0x60U, 0x60U);
        EXPECT_NE(Latched(axis, 9) & 0x4U, 0U);
        // A fault with a disable reaction: the axis is told to stop.
        EXPECT_NE(Axis(axis).GetPendingReactions() & CFaultHandler::REACTION_DISABLE, 0U);
        EXPECT_EQ(Axis(axis).GetStopRequested(), 1U);
        EXPECT_EQ(Axis(axis).EnableState().faulted, 1U);
    }
    EXPECT_NE(Latched(1, 9) & 0x8U, 0U);
    EXPECT_EQ(Latched(2, 9) & 0x8U, 0U);
    EXPECT_EQ(Warning(2, 9) & 0x2U, 0x2U);
    EXPECT_EQ(Warning(1, 9) & 0x2U, 0U);
    EXPECT_EQ(Latched(2, 16), 0x1U);
    EXPECT_EQ(Latched(1, 16), 0U);
    EXPECT_EQ(Warning(2, 16), 0x4U);
    // The taken words are empty now; the flash flag was turned into 0x40 once.
    EXPECT_EQ(fieldbus.Words()[CFieldbus::EVENTS], 0U);
    EXPECT_EQ(fieldbus.Words()[CFieldbus::AXIS1_EVENTS], 0U);
    EXPECT_FALSE(TakeFlashErrorFlag());
    EXPECT_EQ(GetDriveFaultWord(), 0x20U);
}

TEST_F(DriveCoreCyclesTest, TimedOutCommandFaultsItsAxisAndIsLogged)
{
    CDriveCore& core = *m_core;
    core.GetService()->OnThreadMonitor(2, CId(1), 1261);
    ScopedLogCapture log;
    core.UpdateFaultsAndStatus();
    EXPECT_TRUE(log.Contains("Command AXIS1.EN timed out with ID 1261"));
    EXPECT_EQ(Latched(1, 1) & 0x10U, 0x10U);
    EXPECT_EQ(Latched(2, 1) & 0x10U, 0U);
}

TEST_F(DriveCoreCyclesTest, FeedbackFaultsGoToTheSourceOfEachUsedFeedback)
{
    CDriveCore& core = *m_core;
    // The described drive's feedbacks report their missing motor data.
    IPositionFeedback& fb1 = *core.GetFeedbackManager().FindFeedback(1);
    IPositionFeedback& fb2 = *core.GetFeedbackManager().FindFeedback(2);
    const std::uint32_t faults1 = fb1.GetFaultBits();
    ASSERT_NE(faults1, 0U);
    core.UpdateFaultsAndStatus();
    // Each axis takes the feedback its loops use, under the feedback's own
    // source (id + 9), and no other.
    EXPECT_EQ(Latched(1, 10), faults1);
    EXPECT_EQ(Latched(2, 11), fb2.GetFaultBits());
    EXPECT_EQ(Latched(1, 11), 0U);
    EXPECT_EQ(Latched(2, 10), 0U);
    // As axis 2's gear feedback feedback 1 counts only while axis 2 gears;
    // its fault sets the gearing-feedback latch.
    ASSERT_EQ(core.GetFeedbackManager().ConnectGearFeedback(1, 2), 0);
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Latched(2, 10), 0U);
    Axis(2).GetCommandState()->ApplyCommand(CCommandState::SOURCE_GEARING, CCommandState::OP_POSITION);
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Latched(2, 10), faults1);
    EXPECT_TRUE(core.IsGearingFeedbackLatched());
    // After the gearing the latch holds while the feedback still faults
    // (it ends with a cycle in which the feedback reports none).
    Axis(2).GetCommandState()->ApplyCommand(CCommandState::SOURCE_SERVICE, 0);
    core.UpdateFaultsAndStatus();
    EXPECT_TRUE(core.IsGearingFeedbackLatched());
}

TEST_F(DriveCoreCyclesTest, AnAxisWithoutFaultsDropsItsReactionFlagsUnlessLatched)
{
    CDriveCore& core = *m_core;
    // Before any fault cycle no source of either axis holds a fault.
    for (const std::uint8_t axis : {std::uint8_t{1}, std::uint8_t{2}}) {
        ASSERT_FALSE(Axis(axis).GetFaultHandler().IsFaulted());
        Axis(axis).RequestDisable(CFaultHandler::REACTION_DISABLE);
        Axis(axis).SetFastFaultDetected();
    }
    Axis(2).SetLatchCondition(true);
    for (const std::uint8_t axis : {std::uint8_t{1}, std::uint8_t{2}}) {
        Axis(axis).FinishFaultCycle();
        EXPECT_FALSE(Axis(axis).IsFastFaultDetected());
    }
    EXPECT_EQ(Axis(1).GetPendingReactions(), 0U);
    EXPECT_EQ(Axis(1).EnableState().faulted, 0U);
    EXPECT_FALSE(Axis(1).EnableState().m_disable_before_enable);
    EXPECT_EQ(Axis(1).GetStopRequested(), 0U);
    // The latched axis keeps its reaction and is asked to stop.
    EXPECT_EQ(Axis(2).GetPendingReactions(), CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(Axis(2).EnableState().faulted, 1U);
    EXPECT_EQ(Axis(2).GetStopRequested(), 1U);

    // The monitoring collects the latch condition; the fault cycle that
    // follows clears it on every axis.
    core.UpdateMonitoring();
    ASSERT_TRUE(core.IsAnyAxisLatched());
    core.UpdateFaultsAndStatus();
    EXPECT_FALSE(Axis(2).IsLatchConditionSet());
    EXPECT_FALSE(core.IsAnyAxisLatched());
}

TEST_F(DriveCoreCyclesTest, SafeBrakeTestHoldsTheFaultModuleAndReEnablesItsAxisOnce)
{
    CDriveCore& core = *m_core;
    ASSERT_TRUE(IsDriveOperational());
    const CFpgaFaults& faults = *core.GetHwInterface().GetFpgaFaults();
    const auto records = faults.GetRecords();
    // A PLL loss in the register image reaches every record once decoded.
    CFpgaFaults::RegisterImage()[CFpgaFaults::SOFT_FAULT_GLOBAL] = 0x1;
    Axis(2).GetMotionProtection().AddOwner(CMotionProtection::OWNER_SAFE_BRAKE_TEST);
    core.UpdateMonitoring();
    EXPECT_EQ(faults.GetRecords(), records);
    Axis(2).GetMotionProtection().RemoveOwner(CMotionProtection::OWNER_SAFE_BRAKE_TEST);
    core.UpdateMonitoring();
    EXPECT_NE(faults.GetRecords(), records);

    // Both tests ended; axis 1 was enabled before its test and asks again.
    const std::uint32_t jobs = core.GetCommandHandler().PendingJobs();
    Axis(1).SafeBrakeTest().completed = 1;
    Axis(1).SafeBrakeTest().re_enable = 1;
    Axis(2).SafeBrakeTest().completed = 1;
    core.UpdateMonitoring();
    EXPECT_EQ(core.GetCommandHandler().PendingJobs(), jobs + 1U);
    EXPECT_EQ(Axis(1).SafeBrakeTest().acknowledged, 1U);
    EXPECT_EQ(Axis(2).SafeBrakeTest().acknowledged, 1U);
    core.UpdateMonitoring();
    EXPECT_EQ(core.GetCommandHandler().PendingJobs(), jobs + 1U);
}

// An enabled axis on the gearing source with autostart starts its gearing
// in the monitoring cycle only once every axis has its hardware enable.
TEST_F(DriveCoreCyclesTest, GearingAutostartWaitsForTheHardwareEnableOfEveryAxis)
{
    ASSERT_TRUE(IsDriveOperational());
    CAxis& axis = Axis(1);
    axis.GetMotion().GetGearing().SetAutoStart(1);
    axis.GetCommandState()->ApplyCommand(CCommandState::SOURCE_GEARING, CCommandState::OP_POSITION);
    axis.GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    m_core->UpdateMonitoring();
    m_core->UpdateMonitoring();
    EXPECT_NE(axis.GetMotion().GetMotionType(), CMotion::TYPE_GEARING);
    for (const std::uint8_t number : {std::uint8_t{1}, std::uint8_t{2}}) {
        CCurrentRegulator::SHardwareEnable& enable = Axis(number).GetControl().GetCurrentRegulator().GetHardwareEnable();
        enable.input_active = true;
        enable.mode = 1;
        enable.first_condition = true;
    }
    m_core->UpdateMonitoring();
    EXPECT_EQ(axis.GetMotion().GetMotionType(), CMotion::TYPE_GEARING);
    axis.GetControl().GetCurrentRegulator().GetPowerStageState().enabled = false;
}

// The motion cycle reaches every axis: a motion that a jog replaced gets its
// last cycle there and the handover is done.
TEST_F(DriveCoreCyclesTest, MotionCycleFinishesTheMotionAJogReplacedOnEveryAxis)
{
    constexpr std::uint8_t OPMODE_POSITION_BITS = 4;
    for (const std::uint8_t number : {std::uint8_t{1}, std::uint8_t{2}}) {
        ASSERT_EQ(Axis(number).GetMotion().StartJog(OPMODE_POSITION_BITS, 1), 0);
        ASSERT_EQ(Axis(number).GetMotion().GetHandover(), 1);
    }
    m_core->UpdateMotion();
    EXPECT_EQ(Axis(1).GetMotion().GetHandover(), 0);
    EXPECT_EQ(Axis(2).GetMotion().GetHandover(), 0);
}

// Sources 6 and 7 carry what the FPGA's fault module decoded for the axis
// and the power board's and boards' words besides the supervision's own.
TEST_F(DriveCoreCyclesTest, SupervisionReportsTheHardwareWordsOfSources6And7)
{
    CDriveCore& core = *m_core;
    CHwInterface& hw = core.GetHwInterface();
    // A bus over-voltage (2015) and a power-board link fault (1002) in the
    // FPGA's registers, decoded by the monitoring.
    CFpgaFaults::RegisterImage()[CFpgaFaults::HARD_FAULT_POWER_GLOBAL] = 0x1;
    CFpgaFaults::RegisterImage()[CFpgaFaults::HARD_FAULT_RMM_1] = 0x1;
    core.UpdateMonitoring();
    // The power board's parallel-mode check (1001) and fans on both boards
    // (1102).
    hw.GetPowerBoard().m_status_flags |= 0x4;
    hw.m_board_fault_word |= 0x80;

    core.UpdateFaultsAndStatus();

    for (const std::uint8_t axis : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(axis));
        EXPECT_EQ(Latched(axis, 6) & 0x400U, 0x400U);
        EXPECT_EQ(Latched(axis, 7) & 0x8CU, 0x8CU);
        // The power board's link was up at the start: its FPGA is configured.
        EXPECT_EQ(Latched(axis, 7) & 0x10U, 0U);
    }
    hw.GetPowerBoard().m_status_flags = 0;
    hw.m_board_fault_word = 0;
}

// Each measurement step reads every axis's motor temperature through the
// motor's feedback: a falling-resistance sensor at or below its fault
// resistance faults on the 11th step.
TEST_F(DriveCoreCyclesTest, MeasurementStepReadsEveryAxisMotorTemperature)
{
    CDriveCore& core = *m_core;
    IPositionFeedback* feedback = Axis(1).GetIlFeedback();
    ASSERT_NE(feedback, nullptr);
    // The described encoder reports a valid 0 ohms.
    std::int32_t ohms = -1;
    bool valid = false;
    bool supported = false;
    feedback->GetMotorTemperature(ohms, valid, supported);
    ASSERT_EQ(ohms, 0);
    ASSERT_TRUE(valid);
    Axis(1).GetMotorParameters().SetRType(CMotorTemp::RTYPE_FALLING);
    Axis(1).GetMotorParameters().SetTempFault(600);
    for (int step = 0; step < 10; ++step) {
        core.UpdateMonitoring();
    }
    EXPECT_EQ(Axis(1).GetMotorTemp().GetFaultWord(), 0U);
    core.UpdateMonitoring();
    EXPECT_EQ(Axis(1).GetMotorTemp().GetFaultWord(), CMotorTemp::FAULT_OVER_TEMPERATURE);
}

// Cleared faults withdraw the inrush control's open request of a power
// loss (every axis's notification of cleared faults).
TEST_F(DriveCoreCyclesTest, ClearedFaultsWithdrawThePowerLossOpenRequest)
{
    CDriveCore& core = *m_core;
    CInRush& inrush = core.GetSupervision().GetInRush();
    for (const std::uint8_t axis : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(axis));
        inrush.SetPowerLossOpenRequest(true);
        ASSERT_NE(Axis(axis).GetFaultHandler().SetFaultBits(6, 0x4000), 0);
        ASSERT_EQ(Axis(axis).ClearFaults(1), 0);
        EXPECT_FALSE(inrush.IsPowerLossOpenRequested());
    }
}

class DriveCorePowerDownTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }
};

TEST_F(DriveCorePowerDownTest, EarlyPowerDownReachesTheSupervision)
{
    StartDescribed(kDriveCoreCyclesModel);
    EXPECT_FALSE(m_drive->Core().GetSupervision().IsPowerDown());
    StopDescribed();
    StartDescribed(kDriveCoreCyclesModel, [](CDriveCore& core) { core.ReportEarlyPowerDown(); });
    EXPECT_TRUE(m_drive->Core().GetSupervision().IsPowerDown());
}

TEST_F(DriveCorePowerDownTest, APowerBoardLeftDownReportsItsFpgaNotConfigured)
{
    StartDescribed(kDriveCoreCyclesModel, [](CDriveCore& core) { core.GetHwInterface().GetPowerBoard().m_comm_up = 0; });
    CDriveCore& core = Halt();
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(core.GetAxisManager().GetAxis(CId(1))->GetFaultHandler().GetLatchedWord(7) & 0x10U, 0x10U);
}

}  // namespace
