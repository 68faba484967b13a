// A compare channel on module 0 of a board with two axes and one feedback:
// setpoint validation before arming, the modulo wrap of the pulse end, the
// modulo registers and the equal-boundary cases, rearm and the status bits.
#include <gtest/gtest.h>

#include "AxisTestBench.h"
#include "CCommand.h"
#include "Compare/CCompare.h"
#include "Compare/CCompareChannel.h"
#include "CFpgaGeneralPurposeFake.h"
#include "FakePositionFeedback.h"

namespace {

constexpr std::uint32_t kWindow = 0x5800;

class CompareChannelTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_feedbacks.RegisterFeedback(m_encoder);
        m_compare.SetAxisManager(&m_manager);
        m_compare.Initialize(m_hw.GetGeneralPurposeFake(), nullptr, 3, m_feedbacks);
        ASSERT_EQ(m_compare.GetCount(), 2);
    }
    CCompareChannel& Channel() { return *m_compare.GetChannel(1); }
    CFpgaGeneralPurposeFake& Gp() { return m_hw.GetGeneralPurposeFake(); }
    // Modulo on with boundaries 0 and 2^32.
    void ModuloOn()
    {
        ASSERT_EQ(Channel().SetModuloValue2(4294967296LL), 0);
        ASSERT_EQ(Channel().SetModulo(true), 0);
    }

    FakePositionFeedback m_encoder{30, 1};
    CCompare m_compare;
};

TEST_F(CompareChannelTest, ArmingValidatesTheSetpoint)
{
    EXPECT_EQ(Gp().SimRead32(kWindow), 1U);
    CCompareChannel& channel = Channel();
    EXPECT_EQ(channel.ArmSetpoint(1), CmdStatus::CompareNoWidth);
    ASSERT_EQ(channel.SetWidthValue(1, 1000), 0);
    EXPECT_EQ(channel.ArmSetpoint(1), 0);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0x40) & CCompareChannel::CONTROL_ARM, CCompareChannel::CONTROL_ARM);
    EXPECT_EQ(channel.SetWidthValue(2, -1), CmdStatus::BelowMinimum);

    // Rearm 2 on a setpoint without width: the mode is kept, single shot
    // cleared, the validation's answer returned.
    EXPECT_EQ(channel.SetRearm(3, 2), CmdStatus::CompareNoWidth);
    EXPECT_EQ(channel.GetSetpoint(3).rearm, 2);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0x48) & (CCompareChannel::CONTROL_SINGLE_SHOT | CCompareChannel::CONTROL_ARM),
              0U);
    ASSERT_EQ(channel.SetRearm(3, 0), 0);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0x48) & CCompareChannel::CONTROL_SINGLE_SHOT,
              CCompareChannel::CONTROL_SINGLE_SHOT);
}

TEST_F(CompareChannelTest, ModuloWrapsThePulseEndAndBoundsTheSetpoints)
{
    ModuloOn();
    CCompareChannel& channel = Channel();
    ASSERT_EQ(channel.SetStartValue(1, 4294967000LL), 0);
    ASSERT_EQ(channel.SetWidthValue(1, 1000), 0);
    EXPECT_EQ(channel.GetSetpoint(1).pulse_end, 704);
    EXPECT_NE(channel.GetSetpoint(1).control & CCompareChannel::CONTROL_WRAPPED, 0U);
    EXPECT_EQ(Gp().SimRead64(kWindow + 0x180), 704U);
    EXPECT_EQ(channel.ArmSetpoint(1), 0);

    struct Case
    {
        std::int64_t start;
        std::int64_t width;
        EStatus status;
    };
    const Case cases[] = {{5000000000LL, 1000, CmdStatus::ModuloRangeTooSmall},
                          {100, 4294967297LL, CmdStatus::ModuloRangeTooSmall},
                          {100, 4294967296LL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_EQ(channel.SetStartValue(2, c.start), 0);
        ASSERT_EQ(channel.SetWidthValue(2, c.width), 0);
        EXPECT_EQ(channel.ArmSetpoint(2), c.status);
    }
    // Modulo off again: the pulse end is the plain sum.
    ASSERT_EQ(channel.SetModulo(false), 0);
    EXPECT_EQ(channel.GetSetpoint(1).pulse_end, 4294968000LL);
    EXPECT_EQ(channel.GetSetpoint(1).control & CCompareChannel::CONTROL_WRAPPED, 0U);
    EXPECT_EQ(Gp().SimRead64(kWindow + 0xC8), 1ULL << 63);
    EXPECT_EQ(Gp().SimRead64(kWindow + 0xD0), (1ULL << 63) - 1U);
}

TEST_F(CompareChannelTest, ModuloBoundariesAndBase)
{
    struct Case
    {
        std::int64_t value1;
        std::int64_t value2;
        std::uint64_t low;
        std::uint64_t high;
        std::uint64_t base;
    };
    // The compare position 12345; -1 counts is the largest unsigned boundary,
    // and the pair 0 and -1 spans every count.
    const Case cases[] = {{999, 0, 0, 999, 12000}, {0, -1, 0, ~0ULL, 0}, {-1, 5000, 5000, ~0ULL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value1);
        Gp().SimWrite64(kWindow + 0x80, 12345);
        ASSERT_EQ(Channel().SetModulo(false), 0);
        ASSERT_EQ(Channel().SetModuloValue1(c.value1), 0);
        ASSERT_EQ(Channel().SetModuloValue2(c.value2), 0);
        ASSERT_EQ(Channel().SetModulo(true), 0);
        EXPECT_EQ(Gp().SimRead64(kWindow + 0xC8), c.low);
        EXPECT_EQ(Gp().SimRead64(kWindow + 0xD0), c.high);
        EXPECT_EQ(Gp().SimRead64(kWindow + 0xD8), c.base);
    }
}

TEST_F(CompareChannelTest, EqualBoundariesRefuseWithoutDividingByZero)
{
    CCompareChannel& channel = Channel();
    ASSERT_EQ(channel.SetModuloValue2(0), 0);
    EXPECT_EQ(channel.SetModulo(true), CmdStatus::CompareEqualModulo);
    EXPECT_TRUE(channel.IsModuloEnabled());
    EXPECT_EQ(channel.SetWidthValue(1, 1), CmdStatus::CompareEqualModulo);
    EXPECT_EQ(channel.GetSetpoint(1).width, 1);
    EXPECT_EQ(channel.SetStartValue(1, 7), CmdStatus::CompareEqualModulo);
    EXPECT_EQ(channel.ArmSetpoint(1), CmdStatus::CompareEqualModulo);
    // A time width does not wrap.
    ASSERT_EQ(channel.SetWidthType(2, 1), 0);
    ASSERT_EQ(channel.SetTimeWidth(2, 250), 0);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0x188), 250000U);
    // Distinct boundaries again: the modulo is set up and arming works.
    ASSERT_EQ(channel.SetModuloValue2(100000), 0);
    EXPECT_EQ(channel.ArmSetpoint(1), 0);
}

TEST_F(CompareChannelTest, SourcesAndStatusBits)
{
    CCompareChannel& channel = Channel();
    m_encoder.position = 0x1234567890LL;
    ASSERT_EQ(channel.SetSource(1), 0);
    EXPECT_EQ(channel.GetSourceValue(), 0x1234567890LL);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0xC0), 0x34567890U);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0xC4), 0x12U);
    EXPECT_EQ(channel.SetSource(2), CmdStatus::InvalidData);
    EXPECT_EQ(channel.SetSource(13), CmdStatus::InvalidData);
    ASSERT_EQ(channel.SetSource(12), 0);
    EXPECT_EQ(channel.GetSource(), 12);

    Gp().SimWrite32(kWindow + 0x4, 0x50003);
    EXPECT_EQ(channel.GetStates().Value(), 5);
    EXPECT_TRUE(channel.StatusBit(16 + 2).Value());
    EXPECT_FALSE(channel.StatusBit(16 + 1).Value());
    // The keywords read the same register: armed bits 0 and 1, states 5.
    m_compare.RegisterCommands(m_list);
    const auto read = [this](const char* name, std::uintptr_t element) {
        std::uint64_t value = 0;
        EXPECT_EQ(m_list.FindCommand(name).Value()->GetValue(value, element), 0) << name;
        return value;
    };
    EXPECT_EQ(read("CMP1.STATES", 0), 5U);
    EXPECT_EQ(read("CMP1.ARM", 2), 1U);
    EXPECT_EQ(read("CMP1.ARM", 3), 0U);
    EXPECT_EQ(read("CMP1.STATE", 3), 1U);
    // A refresh resolves the source again: the window gets its position now.
    ASSERT_EQ(channel.SetSource(1), 0);
    m_encoder.position = 0x2222;
    m_compare.RefreshSources(2);
    EXPECT_EQ(Gp().SimRead32(kWindow + 0xC0), 0x2222U);
}

TEST_F(CompareChannelTest, SetpointKeywordsCheckTheElement)
{
    m_compare.RegisterCommands(m_list);
    CCommand& arm = *m_list.FindCommand("CMP1.ARM").Value();
    EXPECT_EQ(arm.SetValue(1, 0), CmdStatus::BelowMinimum);
    EXPECT_EQ(arm.SetValue(1, 9), CmdStatus::AboveMaximum);
    EXPECT_EQ(arm.SetValue(1, 1), CmdStatus::CompareNoWidth);
    // The setpoint's time width, stored while the position width is in use.
    CCommand& time = *m_list.FindCommand("CMP2.WIDTHT").Value();
    EXPECT_FALSE(time.IsElementInUse(4));
    ASSERT_EQ(time.SetValue(7, 4), 0);
    EXPECT_EQ(m_compare.GetChannel(2)->GetSetpoint(4).time_width, 7000U);
    ASSERT_EQ(m_list.FindCommand("CMP2.WIDTHTYPE").Value()->SetValue(1, 4), 0);
    EXPECT_TRUE(time.IsElementInUse(4));
    EXPECT_EQ(Gp().SimRead32(0x40000 + kWindow + 0x180 + 8 * 3), 7000U);
}

}  // namespace
