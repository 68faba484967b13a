// The brake controls of an axis on their own: following the motor's brake
// settings, the override warnings, the latched faults and the debug variables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CBrakeControl.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CMotionProtection.h"
#include "CMotorParameters.h"
#include "CRequiredParametersManager.h"

namespace {

struct AllowChanges
{
    EStatus Check(std::uint64_t /*bits*/) { return 0; }
};

class CBrakeControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CConvert::SetPeakCurrent(CId(1), 9.0);
        m_required.ResetMasks();
        m_motor.SetParameterChangeAllowedCallback(m_allow, &AllowChanges::Check);
    }

    AllowChanges m_allow;

    CRequiredParametersManager m_required;
    CMotionProtection m_protection;
    CMotorParameters m_motor{1, m_required, m_protection};
    CBrakeControl m_first{1, 1, m_motor};
    CBrakeControl m_second{1, 2, m_motor};
};

TEST_F(CBrakeControlTest, UserCommandRaisesTheOverrideWarningThatFitsTheBrakeMode)
{
    ASSERT_EQ(m_motor.SetBrake(0), 0);
    ASSERT_EQ(m_motor.SetBrakeUserCommand(1, 1), 0);
    EXPECT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE_NO_BRAKE);
    EXPECT_EQ(m_second.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE_NO_BRAKE);

    ASSERT_EQ(m_motor.SetBrake(1), 0);
    EXPECT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE);
    EXPECT_EQ(m_first.GetBrakeMode(), 1);
    EXPECT_EQ(m_first.GetUserCommand(), 1);

    // A pending release request keeps the override on when the command goes.
    m_first.RequestRelease();
    ASSERT_EQ(m_motor.SetBrakeUserCommand(1, 0), 0);
    EXPECT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE);
    EXPECT_EQ(m_second.GetWarningWord(), 0u);
    m_first.WithdrawRelease();
    EXPECT_EQ(m_first.GetWarningWord(), 0u);
}

TEST_F(CBrakeControlTest, ChangeWithoutBrakeBitsStillRecomputesTheWarnings)
{
    ASSERT_EQ(m_motor.SetBrakeUserCommand(1, 2), 0);
    ASSERT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE_NO_BRAKE);
    // Keyword 571's release request sets 0x2 beside 0x4; any other change
    // notice puts the pair back to what the settings call for.
    m_first.RequestRelease();
    ASSERT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE | CBrakeControl::WARNING_OVERRIDE_NO_BRAKE);
    ASSERT_EQ(m_motor.SetBrakePowerSaving(true), 0);
    EXPECT_EQ(m_first.GetWarningWord(), CBrakeControl::WARNING_OVERRIDE_NO_BRAKE);
}

TEST_F(CBrakeControlTest, CopiesFollowTheMotorParameters)
{
    EXPECT_EQ(m_first.GetPowerLow(), 0x806);
    EXPECT_EQ(m_first.GetPowerDelay(), 150);
    ASSERT_EQ(m_motor.SetBrakeApplyTime(120), 0);
    ASSERT_EQ(m_motor.SetBrakeReleaseTime(80), 0);
    ASSERT_EQ(m_motor.SetBrakeTimeout(2000), 0);
    ASSERT_EQ(m_motor.SetBrakePowerLow(1000), 0);
    ASSERT_EQ(m_motor.SetBrakePowerSaving(true), 0);
    for (const CBrakeControl* brake : {&m_first, &m_second}) {
        EXPECT_EQ(brake->GetApplyTime(), 120);
        EXPECT_EQ(brake->GetReleaseTime(), 80);
        EXPECT_EQ(brake->GetTimeout(), 2000u);
        EXPECT_EQ(brake->GetPowerLow(), 1000);
        EXPECT_EQ(brake->GetPowerSaving(), 1);
    }
    // A brake control made later reads the settings at once.
    const CBrakeControl late(2, 1, m_motor);
    EXPECT_EQ(late.GetApplyTime(), 120);
    EXPECT_EQ(late.GetTimeout(), 2000u);
}

TEST_F(CBrakeControlTest, FaultsLatchUnlessTheBrakeModeIgnoresThem)
{
    // Only this brake's own current fault raised on its own sets the flag.
    m_first.RaiseFaults(0x5);
    m_first.RaiseFaults(0x8);
    EXPECT_EQ(m_first.FaultLatch(), 0xDu);
    EXPECT_EQ(m_first.FaultLatchFlag(), 0);
    m_second.RaiseFaults(0x8);
    EXPECT_EQ(m_second.FaultLatchFlag(), 1);

    ASSERT_EQ(m_motor.SetBrake(100), 0);
    CBrakeControl ignoring(2, 1, m_motor);
    ignoring.RaiseFaults(0x4);
    m_second.RaiseFaults(0x3);
    EXPECT_EQ(ignoring.FaultLatch(), 0u);
    EXPECT_EQ(ignoring.FaultLatchFlag(), 0);
    EXPECT_EQ(m_second.FaultLatch(), 0x8u);
}

TEST_F(CBrakeControlTest, SlotOperationsKeepTheirBytes)
{
    m_first.SetFirstBits(0x5);
    m_first.ClearFirstBits(0x1);
    m_first.SetSecondBits(0x30);
    m_first.ClearSecondBits(0x10);
    m_first.SetMode(3);
    EXPECT_EQ(m_first.GetFirstBits(), 0x4);
    EXPECT_EQ(m_first.GetSecondBits(), 0x20);
    EXPECT_EQ(m_first.GetMode(), 3);
    EXPECT_EQ(m_second.GetFirstBits(), 0);
}

TEST(CBrakeControlDebugTest, InstancesAreAxisTimesTenPlusBrakeWithElevenAsOne)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    CConvert::SetPeakCurrent(CId(1), 9.0);
    CConvert::SetPeakCurrent(CId(2), 9.0);
    CRequiredParametersManager required;
    CMotionProtection protection;
    CMotorParameters motor1{1, required, protection};
    CMotorParameters motor2{2, required, protection};
    CBrakeControl b11(1, 1, motor1);
    CBrakeControl b12(1, 2, motor1);
    CBrakeControl b21(2, 1, motor2);
    CBrakeControl b22(2, 2, motor2);
    struct SCase
    {
        const char* class_name;
        const CBrakeControl* brake;
    };
    for (const SCase& c : {SCase{"CBrakeControl", &b11}, SCase{"CBrakeControl12", &b12},
                           SCase{"CBrakeControl21", &b21}, SCase{"CBrakeControl22", &b22}}) {
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(CDebugVariable::Find(c.class_name, "brake_type", address, type)) << c.class_name;
        EXPECT_EQ(type, CDebugVariable::TYPE_U32);
        for (const char* name : {"u8_state", "u8_enable", "u16_timer"}) {
            EXPECT_TRUE(CDebugVariable::Find(c.class_name, name, address, type)) << c.class_name << name;
        }
    }
    EXPECT_EQ(CBrakeControl::DebugInstance(1, 1), 1);
    EXPECT_EQ(CBrakeControl::DebugInstance(3, 2), 32);
    EXPECT_THROW((void)CBrakeControl::DebugInstance(256, 1), CIdAssertException);
    CDebugVariable::Reset();
}

}
