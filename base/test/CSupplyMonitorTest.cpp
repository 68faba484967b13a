// The supply monitor's debounce of the power board's supply state and the
// bus capacitors' current limit.
#include <gtest/gtest.h>

#include "CBusCapacitorOverload.h"
#include "CCommandList.h"
#include "CFpgaRmmFake.h"
#include "CInRush.h"
#include "CPowerBoard.h"
#include "CSupplyMonitor.h"
#include "PowerStageBoard.h"
#include "ScopedLogCapture.h"

namespace {

using PowerStageTest::SetU16;
using PowerStageTest::SetU8;

class CSupplyMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_monitor.SetThreePhase(true);
        m_monitor.UpdateDetectionEnables(400);
    }
    void SupplyState(std::uint32_t state) { ASSERT_EQ(m_board.hw.GetRmmFake().Write(0x1024, state), 0); }

    PowerStageTest::Board m_board;
    CInRush m_inrush{m_board.hw};
    CSupplyMonitor m_monitor{m_board.hw.GetPowerBoard(), m_board.hw.GetSystemInfo(), m_inrush};
};

TEST_F(CSupplyMonitorTest, PhaseLossFromTheSecondStepAndClearedByAnotherState)
{
    SupplyState(1);
    EXPECT_FALSE(m_monitor.Step(false));
    SupplyState(2);
    EXPECT_FALSE(m_monitor.Step(false));
    SupplyState(1);
    EXPECT_FALSE(m_monitor.Step(false));
    EXPECT_TRUE(m_monitor.Step(false));
    SupplyState(3);
    EXPECT_FALSE(m_monitor.Step(false));
}

TEST_F(CSupplyMonitorTest, PowerLossAsksTheRelayToOpen)
{
    SupplyState(0);
    (void)m_monitor.Step(false);
    EXPECT_FALSE(m_monitor.IsPowerLossDetected());
    (void)m_monitor.Step(false);
    EXPECT_TRUE(m_monitor.IsPowerLossDetected());
    // The request reaches the relay's open sequence.
    for (int step = 0; step < 64; ++step) {
        m_inrush.Step(0);
    }
    EXPECT_TRUE(m_inrush.IsForcedOpen());
    // Below the detection minimum nothing is reported.
    m_monitor.UpdateDetectionEnables(10);
    (void)m_monitor.Step(false);
    EXPECT_FALSE(m_monitor.IsPowerLossDetected());
}

TEST_F(CSupplyMonitorTest, FailedReadCountsAsNoSupplyAndIsLoggedOnce)
{
    ScopedLogCapture log;
    (void)m_board.hw.GetRmmFake().DisableLink();
    ASSERT_FALSE(m_board.hw.GetRmmFake().IsLinkUp());
    (void)m_monitor.Step(false);
    (void)m_monitor.Step(false);
    EXPECT_TRUE(m_monitor.IsPowerLossDetected());
    EXPECT_EQ(log.Count("Phase Loss read error: 1"), 1);
    (void)m_board.hw.GetRmmFake().EnableLink();
    SupplyState(3);
    (void)m_monitor.Step(false);
    EXPECT_FALSE(m_monitor.IsPowerLossDetected());
    (void)m_board.hw.GetRmmFake().DisableLink();
    ASSERT_FALSE(m_board.hw.GetRmmFake().IsLinkUp());
    (void)m_monitor.Step(false);
    EXPECT_EQ(log.Count("Phase Loss read error: 1"), 2);
}

TEST_F(CSupplyMonitorTest, SubstituteStateFollowsTheSettings)
{
    m_monitor.SetDcOperation(true);
    (void)m_monitor.Step(true);
    (void)m_monitor.Step(true);
    EXPECT_EQ(m_monitor.GetPowerLossCount(), 2);
    EXPECT_FALSE(m_monitor.IsPowerLossDetected());

    m_monitor.SetDcOperation(false);
    m_monitor.SetThreePhase(false);
    (void)m_monitor.Step(true);
    EXPECT_FALSE(m_monitor.Step(true));
    EXPECT_TRUE(m_monitor.IsPhaseLossDebounced());
}

TEST(CSupplyMonitorMinimaTest, MinimaFromTheBoard)
{
    struct Case
    {
        std::uint16_t nominal;
        std::uint8_t type;
        std::uint16_t minimum;
    };
    for (const Case& c : {Case{0xFFFF, 1, 192}, Case{0xFFFF, 2, 96}, Case{230, 1, 92}}) {
        SCOPED_TRACE(c.nominal);
        PowerStageTest::Board board;
        ASSERT_EQ(SetU16(board.hw.GetSystemInfo().GetPowerFactoryParams(), "VBusAcNominal", c.nominal), 0);
        ASSERT_EQ(SetU8(board.hw.GetSystemInfo().GetPowerFactoryParams(), "Type", c.type), 0);
        CInRush inrush(board.hw);
        const CSupplyMonitor monitor(board.hw.GetPowerBoard(), board.hw.GetSystemInfo(), inrush);
        EXPECT_EQ(monitor.GetMinPhaseLossAcNominal(), c.minimum);
        EXPECT_EQ(monitor.GetMinPowerLossAcNominal(), c.minimum);
    }
}

TEST(CBusCapacitorOverloadTest, LimitInQ10AndItsKeywords)
{
    PowerStageTest::Board board;
    CBusCapacitorOverload capacitors(board.hw);
    EXPECT_EQ(capacitors.GetLimit(), 51200);
    capacitors.SetLimit(CBusCapacitorOverload::ToQ10(25000));
    EXPECT_EQ(capacitors.GetLimit(), 25600);
    EXPECT_EQ(capacitors.GetSquaredLimit(), 640000);
    EXPECT_EQ(CBusCapacitorOverload::FromQ10(51200), 50000);

    CCommandList list;
    capacitors.RegisterCommands(list);
    capacitors.SetKeywordAccessRolesObserver(board.users);
    CCommand* limit = list.FindCommand("VBUS.ICAPLIMIT").Value();
    EXPECT_NE(limit->GetFlags() & ATT_READONLY, 0U);
    board.PublishRole(1);
    EXPECT_EQ(limit->GetFlags() & ATT_READONLY, 0U);
    // 5 A to 500 A around the board's 50 A.
    EXPECT_EQ(limit->SetValue(4999), 6);
    EXPECT_EQ(limit->SetValue(500001), 4);
    EXPECT_EQ(limit->SetValue(25000), 0);
    EXPECT_EQ(capacitors.GetSquaredLimit(), 640000);
    board.PublishRole(0);
    EXPECT_NE(limit->GetFlags() & (ATT_READONLY), 0U);
    EXPECT_EQ(limit->GetFlags() & ATT_NV, 0U);
}

}  // namespace
