// The axis's enable ladder, fault reactions, clearing of faults and warnings
// and controlled stops on axes built without a started drive.
#include <gtest/gtest.h>

#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CConvert.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"

namespace {

class AxisEnableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_tessaform.GetAxisValues(0).torque_block_valid = true;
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

    ScopedLogCapture m_log;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    CService m_service;
    PooledMemoryResource m_memory{0};
    CAxisManager m_manager;
};

TEST_F(AxisEnableTest, EnableLadder)
{
    CAxis& axis = Axis();
    ASSERT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);
    EXPECT_EQ(axis.EnableState().software_disable, 0);
    EXPECT_FALSE(axis.EnableState().disable_requested);

    // A fault reaction since the last enable needs a disable first.
    axis.RequestDisable(CAxis::REACTION_DISABLE);
    EXPECT_EQ(axis.EnableState().faulted, 1);
    EXPECT_EQ(axis.GetPendingReactions(), CAxis::REACTION_DISABLE);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CAxis::STATUS_FAULT_EXISTS);
    EXPECT_EQ(axis.SoftwareDisable(1), 0);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    EXPECT_EQ(axis.SoftwareEnable(1, true), 0);

    // Without a torque block the axis stays disabled and warns.
    EXPECT_EQ(axis.SoftwareDisable(1), 0);
    m_tessaform.GetAxisValues(0).torque_block_valid = false;
    EXPECT_EQ(axis.SoftwareEnable(1, true), CAxis::STATUS_NO_TORQUE_BLOCK);
    EXPECT_TRUE(m_tessaform.GetAxisValues(0).torque_block_warning);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
    m_tessaform.GetAxisValues(0).torque_block_valid = true;

    axis.GetControl().SetCurrentOffsetCalibrationDone(false);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CAxis::STATUS_OFFSETS_NOT_DONE);
    axis.GetControl().SetCurrentOffsetCalibrationDone(true);

    SetDriveFallbackMode(1, true);
    EXPECT_EQ(axis.SoftwareEnable(1, true), CAxis::STATUS_FALLBACK_MODE);
    SetDriveFallbackMode(1, false);
    EXPECT_EQ(axis.EnableState().software_disable, 1);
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
    axis.RequestDisable(CAxis::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(axis.GetPendingReactions(), CAxis::REACTION_DYNAMIC_BRAKE);
    ASSERT_EQ(axis.SetOperationMode(1, CCommandState::Velocity), 0);
    axis.RequestDisable(CAxis::REACTION_CONTROLLED_STOP);
    EXPECT_EQ(axis.GetPendingReactions(), CAxis::REACTION_DYNAMIC_BRAKE | CAxis::REACTION_CONTROLLED_STOP);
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
    axis.RequestDisable(CAxis::REACTION_DISABLE);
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

TEST_F(AxisEnableTest, ControlledStopsByKind)
{
    CAxis& axis = Axis();
    EXPECT_EQ(axis.RequestControlledStop(3, 500), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 3);
    EXPECT_EQ(axis.RequestControlledStop(1, 200), 0);
    EXPECT_EQ(axis.GetControlledStopType(), 1);
    // A smaller deceleration keeps the larger one.
    EXPECT_EQ(axis.GetControlledStopDecelActual(), 500u);
    EXPECT_EQ(axis.GetStopRecord().deceleration, 500u);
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
    EXPECT_EQ(slave.GetControlledStopType(), 0);
    ASSERT_EQ(m_tessaform.GetGantryControl().SetState(0), 0);
    EXPECT_EQ(slave.RequestControlledStop(1, 10), 0);
}

}  // namespace
