// What an axis of a started two-axis drive takes into its faults and
// warnings from its neighbours: the power stage's safe-torque-off input, the
// loops' fieldbus velocity faults and the current-loop offset its model
// record points at; and the commutation angle AXIS#.IL.COMMANGLE reads from
// the FPGA. Settings go over telnet; the fault cycle, which no thread of the
// program runs, is run once the drive's threads have ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AxisModelSignals.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFieldbus.h"
#include "CFpgaCommutation.h"
#include "CFpgaControlModule.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaCyclicFake.h"
#include "CHwInterface.h"
#include "CTessaformDrive.h"
#include "CollectingReply.h"
#include "DescribedTelnetDrive.h"
#include "EEO/CChannel.h"

namespace {

constexpr const char* kAxisFaultInputsModel = "VRX7T-SPE-2V03D-A100-0000";

class AxisFaultInputsDriveTest : public ::testing::Test, public DescribedTelnetDrive
{
protected:
    void SetUp() override { StartDescribed(kAxisFaultInputsModel); }
    void TearDown() override { StopDescribed(); }
    CDriveCore& Core() { return m_drive->Core(); }
    CAxis& Axis(std::uint8_t number) { return *Core().GetAxisManager().GetAxis(CId(number)); }
    std::uint32_t Warning(std::uint8_t axis, std::uint8_t source)
    {
        return Axis(axis).GetWarningHandler().Words()[source].bits;
    }
    std::string Warnings(std::uint8_t axis)
    {
        CollectingReply reply;
        EXPECT_EQ(Axis(axis).GetWarningHandler().PrintWarnings(reply, false), 0);
        return reply.Text();
    }
};

TEST_F(AxisFaultInputsDriveTest, SafeTorqueOffWarnsWhileTheStageReportsItAndTheAxisAsksForTheReport)
{
    constexpr std::uint32_t kSafeTorqueOff = 0x2;
    // The simulated stages report safe torque off; axis 2 is told not to
    // report it.
    EXPECT_EQ(Ask("AXIS1.SAFE.STO.ACTIVE"), "1");
    EXPECT_EQ(Ask("AXIS2.SAFE.STO.ACTIVE"), "1");
    EXPECT_EQ(Ask("AXIS2.SAFE.STO.REPORTFAULT 0"), "");
    CDriveCore& core = Halt();
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Warning(1, 8) & kSafeTorqueOff, kSafeTorqueOff);
    EXPECT_EQ(Warning(2, 8) & kSafeTorqueOff, 0U);
    EXPECT_NE(Warnings(1).find("9000: Warning: Safe torque off"), std::string::npos) << Warnings(1);

    // Axis 1's stage leaves safe torque off (its status word's not-ready bit).
    CHwInterface& hw = core.GetHwInterface();
    hw.GetCyclic().SimWrite16(hw.GetCurrentLoop(0).GetCyclicIndices().status, 0x40);
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Warning(1, 8) & kSafeTorqueOff, 0U);
}

TEST_F(AxisFaultInputsDriveTest, FieldbusVelocityAboveTheLimitFaultsItsAxisOnce)
{
    constexpr std::uint16_t kFieldbusVelocityCommand = 812;
    constexpr std::uint32_t kTooHigh = 0x100000;
    ASSERT_EQ(Ask("AXIS1.FAULT7016.ACTION 0"), "");
    ASSERT_EQ(Ask("AXIS1.VL.LIMITP 1000"), "");
    CDriveCore& core = Halt();
    // The fieldbus writes its velocity command (internal units) above the limit.
    CCommand& command = *core.GetCommandList().GetCommandInstance(kFieldbusVelocityCommand, 1);
    ASSERT_EQ(command.SetRawValue(0x1000000), 0);
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Axis(1).GetFaultHandler().GetLatchedWord(2) & kTooHigh, kTooHigh);
    EXPECT_NE(Axis(1).GetPendingReactions() & CFaultHandler::REACTION_DISABLE, 0U);
    EXPECT_EQ(Axis(2).GetFaultHandler().GetLatchedWord(2) & kTooHigh, 0U);
    // Taken once: cleared faults stay cleared without a new command.
    Axis(1).GetFaultHandler().ClearTables();
    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Axis(1).GetFaultHandler().GetLatchedWord(2) & kTooHigh, 0U);
}

// An encoder output that takes axis 2's faults (EEO#.FAULTAXIS bit 1) and
// is faulted faults axis 2 with 3500; axis 1 is not touched. Each output of
// the drive in turn.
TEST_F(AxisFaultInputsDriveTest, FaultedEncoderOutputFaultsTheAxesOfItsFaultMask)
{
    constexpr std::uint32_t kEeoFaulted = 0x2000000;
    const auto& channels = Core().GetEeo().GetChannels();
    ASSERT_FALSE(channels.empty());
    for (const auto& [id, channel] : channels) {
        ASSERT_EQ(Ask("EEO" + std::to_string(id) + ".FAULTAXIS 2"), "");
    }
    CDriveCore& core = Halt();
    for (const auto& [id, channel] : channels) {
        SCOPED_TRACE(static_cast<int>(id));
        const EEO::CChannel::Status before = channel->GetStatus();
        channel->SetStatus(EEO::CChannel::Faulted);
        core.UpdateFaultsAndStatus();
        EXPECT_EQ(Axis(2).GetFaultHandler().GetLatchedWord(8) & kEeoFaulted, kEeoFaulted);
        EXPECT_EQ(Axis(1).GetFaultHandler().GetLatchedWord(8) & kEeoFaulted, 0U);
        // Back in its former state, the next fault cycle leaves the fault out.
        channel->SetStatus(before);
        Axis(2).GetFaultHandler().ClearTables();
        core.UpdateFaultsAndStatus();
        EXPECT_EQ(Axis(2).GetFaultHandler().GetLatchedWord(8) & kEeoFaulted, 0U);
    }
}

TEST_F(AxisFaultInputsDriveTest, CommutationAngleReadsTheStagesAngleRegisterOutsideThePhaseCurrentCommand)
{
    CHwInterface& hw = Core().GetHwInterface();
    ASSERT_EQ(hw.GetPowerStageWindow(1)->Write16(CFpgaCommutation::REG_ANGLE, 0x4000), 0);
    ASSERT_EQ(hw.GetPowerStageWindow(2)->Write16(CFpgaCommutation::REG_ANGLE, 0x8000), 0);
    // A disabled axis reads 0.
    EXPECT_EQ(Ask("AXIS1.IL.COMMANGLE"), "0.000 [deg]");
    // Enabled (as the disable sequence would leave it, set through the
    // Maintainer's memory keywords), each axis reads its own stage's angle.
    LogInMaintainer();
    for (const char* axis : {"CAxis", "CAxis2"}) {
        ASSERT_EQ(Ask(std::string("DRV.MEMADDR ") + axis + ".m_u8_active_disable_state"), "");
        ASSERT_EQ(Ask("DRV.MEMDATA 6"), "");
    }
    EXPECT_EQ(Ask("AXIS1.IL.COMMANGLE"), "90.000 [deg]");
    EXPECT_EQ(Ask("AXIS2.IL.COMMANGLE"), "180.000 [deg]");
    // Under the phase-current command (torque mode, command mode 1) it
    // reads the commanded angle instead.
    ASSERT_EQ(Ask("AXIS1.OPMODE"), "0");
    ASSERT_EQ(Ask("AXIS1.IL.CMDMODE 1"), "");
    EXPECT_EQ(Ask("AXIS1.IL.COMMANGLE"), "0.000 [deg]");
}

TEST_F(AxisFaultInputsDriveTest, CurrentLoopOffsetOfEachAxisReachesItsModelRecordAndWarnsWhileWakeAndShakeIsArmed)
{
    constexpr std::uint32_t kOffsetWithWakeAndShake = 0x400;
    EXPECT_EQ(Ask("AXIS1.IL.OFFSET"), "0.000000 [A]");
    EXPECT_EQ(Ask("AXIS2.IL.OFFSET 1.5"), "");
    EXPECT_EQ(Ask("AXIS2.IL.OFFSET"), "1.500000 [A]");
    EXPECT_EQ(Ask("AXIS1.IL.OFFSET"), "0.000000 [A]");
    // Both axes get their commutation search armed.
    ASSERT_EQ(Ask("AXIS1.WS.ARM"), "");
    ASSERT_EQ(Ask("AXIS2.WS.ARM"), "");
    ASSERT_EQ(Ask("AXIS1.WS.STATE"), "1");
    ASSERT_EQ(Ask("AXIS2.WS.STATE"), "1");
    CDriveCore& core = Halt();

    // The model records and the fieldbus row 5816 name each axis's keyword.
    const CCommandList& list = core.GetCommandList();
    for (std::uint16_t number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        CCommand* keyword = core.GetTessaformDrive().GetAxisSignals(number - 1U).currentOffsetKeyword;
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(keyword->GetNameString(), "AXIS" + std::to_string(number) + ".IL.OFFSET");
    }
    bool row_found = false;
    for (const FieldbusParameter& row : core.GetFieldbus()->GetTable().Entries()) {
        if (row.parameter_number == 5816) {
            row_found = true;
            EXPECT_NE(row.per_axis, 0);
            EXPECT_EQ(list.GetCommandInstance(row.keyword_id, 2),
                      core.GetTessaformDrive().GetAxisSignals(1).currentOffsetKeyword);
        }
    }
    EXPECT_TRUE(row_found);

    core.UpdateFaultsAndStatus();
    EXPECT_EQ(Warning(1, 2) & kOffsetWithWakeAndShake, 0U);
    EXPECT_EQ(Warning(2, 2) & kOffsetWithWakeAndShake, kOffsetWithWakeAndShake);
    EXPECT_NE(Warnings(2).find("Wake and Shake is not supported when IL.OFFSET is non-zero"), std::string::npos)
        << Warnings(2);
}

}  // namespace
