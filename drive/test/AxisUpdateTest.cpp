// The axis manager's per-cycle axis update, called by hand (nothing drives it
// in the program).
#include <gtest/gtest.h>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CControl.h"
#include "CConvert.h"
#include "CHoming.h"
#include "CMotion.h"
#include "CMotorParameters.h"
#include "DriveOperational.h"

namespace {

class AxisUpdateTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory);
        m_hw.SetCurrentScale(1, 1.0);
    }
    void TearDown() override
    {
        SetDriveOperational(false);
        CConvert::Release();
    }
    CAxis& Axis() { return *m_manager.GetAxis(CId(1)); }
    CCurrentRegulator& Regulator() { return Axis().GetControl().GetCurrentRegulator(); }
};

TEST_F(AxisUpdateTest, HomeFoundClearsTheHomingWarning)
{
    Axis().SetWarningBits(0x1 | 0x4);
    m_manager.UpdateAxes();
    EXPECT_EQ(Axis().GetWarningBits(), 0x5u);
    Axis().GetMotion().SetMotionStatus(0x2);
    m_manager.UpdateAxes();
    EXPECT_EQ(Axis().GetWarningBits(), 0x4u);
}

TEST_F(AxisUpdateTest, HardStopHomingHoldsItsPeakCurrentUntilItEnds)
{
    CHoming::SParameters& homing = Axis().GetMotion().GetHoming().GetActiveParameters();
    homing.mode = 9;
    homing.peak_current = 500;
    for (const std::uint32_t end_bit : {0x2U, 0x10U}) {
        SCOPED_TRACE(end_bit);
        Axis().GetMotion().SetMotionStatus(0x8);
        m_manager.UpdateAxes();
        EXPECT_EQ(Regulator().GetEffectivePositiveLimit(), 500);
        EXPECT_EQ(Regulator().GetEffectiveNegativeLimit(), -500);
        // Saved once: a second cycle keeps the saved limits.
        m_manager.UpdateAxes();
        Axis().GetMotion().SetMotionStatus(0x8 | end_bit);
        m_manager.UpdateAxes();
        EXPECT_EQ(Regulator().GetEffectivePositiveLimit(), 16931);
        EXPECT_EQ(Regulator().GetEffectiveNegativeLimit(), -16931);
    }
    // Other homing modes leave the limits alone.
    homing.mode = 1;
    Axis().GetMotion().SetMotionStatus(0x8);
    m_manager.UpdateAxes();
    EXPECT_EQ(Regulator().GetEffectivePositiveLimit(), 16931);
}

TEST_F(AxisUpdateTest, ColdMotorGetsTheBoostedPeakWithHysteresis)
{
    SetDriveOperational(true);
    Regulator().UpdateDriveCurrentLimit(1100);
    Regulator().SetPeakCurrent(1000);
    CMotorParameters& motor = Axis().GetMotorParameters();
    ASSERT_EQ(motor.SetHcTempThresh(100), 0);
    struct SStep
    {
        std::uint32_t resistance;
        std::int32_t peak;
    };
    // No boost at 0 %, whatever the resistance.
    for (const SStep& step : {SStep{0, 1000}, SStep{200, 1000}}) {
        m_hw.m_x23_resistance = step.resistance;
        m_manager.UpdateAxes();
        EXPECT_EQ(Regulator().GetPeakCurrent(), step.peak);
    }
    ASSERT_EQ(motor.SetHcCont(20), 0);
    // 20 % of 1000 is capped at the maximum of 1100; between T - 20 and T
    // nothing changes either way.
    const SStep steps[] = {{90, 1000}, {80, 1100}, {90, 1100}, {100, 1100}, {101, 1000}, {90, 1000}, {80, 1100}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.resistance);
        m_hw.m_x23_resistance = step.resistance;
        m_manager.UpdateAxes();
        EXPECT_EQ(Regulator().GetPeakCurrent(), step.peak);
    }
}

}  // namespace
