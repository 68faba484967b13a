// The control loops of an axis as its neighbours use them: the fieldbus and
// service command checks, the velocity-filter mode, the per-mille current
// limit keyword and the dynamic-brake current limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CConvert.h"
#include "CCurrentFeedback.h"
#include "CDebugVariable.h"
#include "DebugVariableCheck.h"
#include "CFpgaCurrentLoop.h"
#include "CWakeAndShake.h"
#include "FakePositionFeedback.h"

namespace {

constexpr std::uint16_t ID_PERMILLE = 102;

class CControlTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void Build(std::uint8_t axes)
    {
        m_manager.CreateAxes(axes, m_hw, m_tessaform, m_service, m_memory);
        RegisterAxisCommands(9.0);
    }
    void TearDown() override { CConvert::Release(); }

    CAxis& Axis(std::uint16_t id = 1) { return *m_manager.GetAxis(CId(id)); }
    CControl& Control(std::uint16_t id = 1) { return Axis(id).GetControl(); }
    CCommand& Keyword(std::uint16_t id, std::uint16_t instance = 1) { return *m_list.GetCommandInstance(id, instance); }
};

TEST_F(CControlTest, FieldbusVelocityBeyondTheLimitFollowsTheConfiguredAction)
{
    Build(1);
    struct Case
    {
        std::uint8_t action;
        std::uint32_t fault, warning;
    };
    const Case cases[] = {{0, 0x100000, 0}, {1, 0, 0}, {2, 0x100000, 0}, {3, 0x100000, 0}, {4, 0, 0x1000}, {5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        CControl& control = Control();
        control.ClearFaultBits(0xFFFFFFFF);
        control.ClearWarningBits(0xFFFFFFFF);
        control.Fault7016Action() = c.action;
        control.SetFieldbusVelocityCommand(0x8000001, 0);
        EXPECT_EQ(control.GetFieldbusVelocityCommand(), 0x8000001);
        EXPECT_EQ(control.GetFieldbusVelocityValid(), 0);
        EXPECT_EQ(control.GetFaultBits(), c.fault);
        EXPECT_EQ(control.GetWarningBits(), c.warning);
    }
    Control().ClearWarningBits(0xFFFFFFFF);
    Control().Fault7015Action() = 4;
    Control().SetFieldbusVelocityCommand(-0x8000001, 1);
    EXPECT_EQ(Control().GetWarningBits(), 0x800u);
}

TEST_F(CControlTest, CommandChecksFollowTheMaskedCommandWord)
{
    Build(1);
    CCommandState& state = *Axis().GetCommandState();
    state.ApplyCommand(0x200, 2);
    EXPECT_EQ(Control().SetFieldbusCurrentCommand(100), 10);
    EXPECT_EQ(Control().GetFieldbusCurrentCommand(), 0);
    Control().SetFieldbusVelocityCommand(500, 1);
    EXPECT_EQ(Control().ResetFieldbusVelocityCommand(), 0);
    EXPECT_EQ(Control().GetFieldbusVelocityCommand(), 0);
    EXPECT_EQ(Control().ResetServiceVelocityCommand(), 10);

    state.ApplyCommand(0, 1);
    const std::int16_t limit = Control().GetCurrentRegulator().GetEffectivePositiveLimit();
    EXPECT_EQ(Control().SetFieldbusCurrentCommand(limit + 1), 4);
    EXPECT_EQ(Control().SetFieldbusCurrentCommand(Control().GetCurrentRegulator().GetEffectiveNegativeLimit() - 1), 6);
    EXPECT_EQ(Control().SetFieldbusCurrentCommand(limit), 0);
    EXPECT_EQ(Control().GetFieldbusCurrentCommand(), limit);
    EXPECT_EQ(Control().ResetFieldbusVelocityCommand(), 10);

    // Service velocity: 55 while wake and shake is active and running.
    state.ApplyCommand(0x100, 2);
    CWakeAndShake& wake_and_shake = Axis().GetWakeAndShake();
    wake_and_shake.SetState(CWakeAndShake::Running, 0);
    EXPECT_EQ(Control().ResetServiceVelocityCommand(), 55);
    wake_and_shake.SetState(CWakeAndShake::Idle, 0);
    Control().SetServiceVelocityCommand(77);
    EXPECT_EQ(Control().ResetServiceVelocityCommand(), 0);
    EXPECT_EQ(Control().GetServiceVelocityCommand(), 0);
}

TEST_F(CControlTest, VelocityFilterModeTakesTheHallFeedbacksResolution)
{
    Build(1);
    struct Case
    {
        std::uint32_t resolution;
        std::int32_t a1, b0;
    };
    // 70000 keeps its low 16 bits, 4464: at or above 2000, so unfiltered.
    const Case cases[] = {{24, -28181, 4587}, {1, -32562, 206},   {0, 0, 32768},
                          {1999, 0, 32768},   {2000, 0, 32768},   {70000, 0, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        FakePositionFeedback hall(12, 1);
        hall.resolution = c.resolution;
        hall.position = 0x1'0000'0005LL;
        CControl& control = Control();
        control.SetVelocityFeedback(&hall);
        control.ClearVelocityFilterMode();
        control.SetVelocityFilterMode(2);
        EXPECT_EQ(control.GetVelocityFilterMode(), 2);
        EXPECT_EQ(control.GetVelFeedbackGenerator().GetAutoFilterA1(), c.a1);
        EXPECT_EQ(control.GetVelFeedbackGenerator().GetAutoFilterB0(), c.b0);
        EXPECT_EQ(control.GetVelFeedbackGenerator().GetFilterSeed(), 5 * control.GetCurrentRegulator().GetDirectionSign());
        control.SetVelocityFeedback(nullptr);
    }
    // The coefficients are computed once per change of mode.
    FakePositionFeedback hall(12, 1);
    Control().SetVelocityFeedback(&hall);
    Control().ClearVelocityFilterMode();
    Control().SetVelocityFilterMode(2);
    Control().SetVelocityFilterMode(2);
    EXPECT_EQ(hall.resolution_reads, 1);
    Control().SetVelocityFilterMode(0);
    Control().SetVelocityFilterMode(2);
    EXPECT_EQ(hall.resolution_reads, 2);
    Control().SetVelocityFeedback(nullptr);
}

TEST_F(CControlTest, PermilleCurrentLimitKeyword)
{
    Build(2);
    // No per-mille factor yet: the value is 0.
    std::uint64_t value = 1;
    ASSERT_EQ(Keyword(ID_PERMILLE).GetRawValue(value), 0);
    EXPECT_EQ(value, 0u);
    // The maximum is the full scale (9 A) in per mille of the factory
    // record's continuous current (3 A); axis 2 has no record: 0.
    std::uint64_t maximum = 1;
    ASSERT_EQ(Keyword(ID_PERMILLE).GetMaxValue(maximum), 0);
    EXPECT_EQ(maximum, 3000u);
    ASSERT_EQ(Keyword(ID_PERMILLE, 2).GetMaxValue(maximum), 0);
    EXPECT_EQ(maximum, 0u);
    // Full-scale counts at 0.5 per mille per count (mantissa 0x4000, shift 15).
    Control().SetFieldbusPermillePair((15U << 16U) | 0x4000U, 0);
    ASSERT_EQ(Keyword(ID_PERMILLE).GetRawValue(value), 0);
    EXPECT_EQ(value, 8466u);
}

TEST_F(CControlTest, OffsetsAdjustedKeywordIsReachableByIdOnAxisOneOnly)
{
    Build(2);
    CCommand* command = m_list.GetCommandInstance(1241, 1);
    ASSERT_NE(command, nullptr);
    CCommandRequest request;
    request.operation = CmdOperation::Read;
    EXPECT_EQ(command->Execute(request), 85);
    EXPECT_TRUE(command->GetNameString().empty());
    EXPECT_FALSE(m_list.IsInstanceAvailable(1241, 2));
}

TEST_F(CControlTest, DynamicBrakeLimitGoesToTheFirstCurrentLoop)
{
    Build(1);
    // AXIS#.DBILIMIT 1 A of a 9 A stage is 1881 counts: the deadband limit
    // takes it at once, without enabling the loop.
    CFpgaCurrentLoop& loop = m_hw.GetCurrentLoop(0);
    ASSERT_EQ(Axis().SetDbiLimit(1000), 0);
    EXPECT_EQ(loop.GetDeadbandCurrentLimit(), 1881u);
    EXPECT_FALSE(loop.IsEnabled());
    // The brake engages: the limit, at most the fold current, and both enable bits.
    Control().WriteFpgaCurrentLimit();
    const std::int32_t fold = Control().GetCurrentRegulator().GetFoldbackManager().GetFoldCurrent();
    EXPECT_EQ(loop.GetDeadbandCurrentLimit(), static_cast<std::uint32_t>(std::min(fold, 1881)));
    EXPECT_TRUE(loop.IsEnabled());
    EXPECT_EQ(loop.GetSecondFlag(), 1);
    EXPECT_EQ(loop.GetCachedEnableWord() & 3u, 3u);
    // And is released again.
    Control().DisableFpgaCurrentLoops();
    EXPECT_FALSE(loop.IsEnabled());
    EXPECT_EQ(loop.GetSecondFlag(), 0);
    EXPECT_EQ(loop.GetCachedEnableWord() & 3u, 0u);
}

// Axis 1 on two paralleled power stages: the offsets and adjusted flags of
// both stages and the nulling switch are debug variables of the axis, each
// at its own field and with its own width.
TEST(CCurrentFeedbackDebugTest, BothStagesRegisterTheirOffsetsAndFlags)
{
    CDebugVariable::Reset();
    CDebugVariable::EnableRegistration();
    CCurrentFeedback feedback(1, nullptr, nullptr);
    ExpectDebugVariables("CCurrentFeedback", {
        {"iu_offset", &feedback.GetStage(0).offset_u, CDebugVariable::TYPE_S16},
        {"iv_offset", &feedback.GetStage(0).offset_v, CDebugVariable::TYPE_S16},
        {"iu_offset_adjusted", &feedback.GetStage(0).adjusted_u, CDebugVariable::TYPE_U8},
        {"iv_offset_adjusted", &feedback.GetStage(0).adjusted_v, CDebugVariable::TYPE_U8},
        {"iu2_offset", &feedback.GetStage(1).offset_u, CDebugVariable::TYPE_S16},
        {"iv2_offset", &feedback.GetStage(1).offset_v, CDebugVariable::TYPE_S16},
        {"iu2_offset_adjusted", &feedback.GetStage(1).adjusted_u, CDebugVariable::TYPE_U8},
        {"iv2_offset_adjusted", &feedback.GetStage(1).adjusted_v, CDebugVariable::TYPE_U8},
    });
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    EXPECT_TRUE(CDebugVariable::Find("CCurrentFeedback", "disable_offset_null", address, type));
    EXPECT_EQ(type, CDebugVariable::TYPE_U8);
    CDebugVariable::Reset();
}

} // namespace
