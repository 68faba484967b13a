// The FPGA fault module decoding the shared register image into per-axis
// records.
#include <gtest/gtest.h>

#include <memory>

#include "CFlashDirectory.h"
#include "CFpgaFaults.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"

namespace {

class CFpgaFaultsTest : public ::testing::Test
{
protected:
    CFpgaFaultsTest()
    {
        CFlashDirectory::ResetSharedState();
        const std::uint8_t axes = 2;
        EXPECT_EQ(m_hw->GetSystemInfo().GetControlFactoryParams().SetFromRecord("AxisCount", ParamType::U8, 1, &axes), 0);
        m_hw->GetRmmFake().EnableLink();
        m_faults = std::make_unique<CFpgaFaults>(*m_hw);
    }
    ~CFpgaFaultsTest() override
    {
        CFpgaFaults::RegisterImage().fill(0);
        CFlashDirectory::ResetSharedState();
    }

    CFpgaFaults::Image& Image() { return CFpgaFaults::RegisterImage(); }
    std::size_t LogLines(const std::string& text) { return m_log.Count(text); }

    ScopedLogCapture m_log;
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
    std::unique_ptr<CFpgaFaults> m_faults;
    CFpgaFaults::FeedbackSet m_all{0x1F};
};

TEST_F(CFpgaFaultsTest, ZeroImageGivesZeroRecordsNoLogsNoWrites)
{
    m_hw->GetPowerBoard().m_comm_up = 0;  // the power stages are not armed either
    const std::size_t lines = m_log.Lines().size();
    m_hw->GetGeneralPurposeFake().Write32(CFpgaFaults::WARNING_REGISTER, 0x55);
    m_faults->Update(false, m_all);
    m_faults->Update(false, m_all);
    ASSERT_EQ(m_faults->GetRecords().size(), 2u);
    for (const CFpgaFaults::Record& record : m_faults->GetRecords()) {
        EXPECT_EQ(record, CFpgaFaults::Record{});
    }
    EXPECT_EQ(m_log.Lines().size(), lines);
    EXPECT_EQ(m_hw->GetGeneralPurposeFake().Read32(CFpgaFaults::WARNING_REGISTER), 0x55u);
    EXPECT_EQ(m_hw->GetGeneralPurposeFake().Read32(CFpgaFaults::FEEDBACK_FAULT_REGISTER_1), 0u);
}

TEST_F(CFpgaFaultsTest, UnrecognisedBitsAreLoggedOncePerChange)
{
    const std::string text = "Unrecognized FPGA Hard_Fault_Global, bits = 0x10";
    Image()[CFpgaFaults::HARD_FAULT_GLOBAL] = 0x11;
    m_faults->Update(false, m_all);
    m_faults->Update(false, m_all);
    EXPECT_EQ(LogLines(text), 1u);
    // 1005 in every record.
    EXPECT_EQ(m_faults->GetRecords()[0][6], 0x2u);
    EXPECT_EQ(m_faults->GetRecords()[1][6], 0x2u);
    // Only known bits reset the stored remainder: the same bits log again.
    Image()[CFpgaFaults::HARD_FAULT_GLOBAL] = 0x1;
    m_faults->Update(false, m_all);
    EXPECT_EQ(m_faults->GetRecords()[0][6], 0u);
    Image()[CFpgaFaults::HARD_FAULT_GLOBAL] = 0x11;
    m_faults->Update(false, m_all);
    EXPECT_EQ(LogLines(text), 2u);
}

TEST_F(CFpgaFaultsTest, TemperatureFaultRaisedAtTheThreshold)
{
    Image()[CFpgaFaults::FEEDBACK_1 + 1] = 0x40;  // channel 2
    CFpgaGeneralPurposeFake& fpga = m_hw->GetGeneralPurposeFake();
    const std::uint32_t reg = CFpgaFaults::FEEDBACK_FAULT_REGISTER_1 + 4;
    for (int update = 1; update <= 9; ++update) {
        SCOPED_TRACE(update);
        fpga.Write32(reg, 0);
        m_faults->Update(false, m_all);
        EXPECT_EQ(fpga.Read32(reg), 0x40u);
        EXPECT_EQ(CFpgaFaults::DecodedFeedbackFaults()[1], 0u);
    }
    fpga.Write32(reg, 0);
    m_faults->Update(false, m_all);
    EXPECT_EQ(CFpgaFaults::DecodedFeedbackFaults()[1], 0x40u);
    EXPECT_EQ(fpga.Read32(reg), 0u);
    // A channel outside the set is not decoded.
    m_faults->Update(false, CFpgaFaults::FeedbackSet{0x1});
    EXPECT_EQ(CFpgaFaults::DecodedFeedbackFaults()[1], 0x40u);

    EXPECT_EQ(m_faults->SetTemperatureFaultThreshold(3, 5), 0);
    EXPECT_EQ(m_faults->GetTemperatureFaultThreshold(5), 3);
    EXPECT_EQ(m_faults->SetTemperatureFaultThreshold(3, 6), 60);
}

TEST_F(CFpgaFaultsTest, PowerStagesArmFirstAndFollowParallelMode)
{
    m_hw->GetPowerBoard().m_comm_up = 1;
    m_hw->GetPowerBoard().m_is_parallel_mode = 1;
    Image()[CFpgaFaults::POWER_STAGE_2] = 0x10;  // power stage fault of stage 2
    m_faults->Update(false, m_all);
    // The first update arms the stages and decodes nothing.
    EXPECT_EQ(m_faults->GetRecords()[0][8], 0u);
    std::uint32_t armed = 0;
    ASSERT_EQ(m_hw->GetRmmFake().Read(0x804, armed), 0);
    m_faults->Update(false, m_all);
    EXPECT_EQ(m_faults->GetRecords()[0][8], 0x40u);  // 2012 on axis 1
    EXPECT_EQ(m_faults->GetRecords()[1][8], 0u);

    m_hw->GetPowerBoard().m_is_parallel_mode = 0;
    Image()[CFpgaFaults::POWER_STAGE_2] = 0x8;
    m_faults->Update(false, m_all);
    EXPECT_EQ(m_faults->GetRecords()[0][2], 0u);
    EXPECT_EQ(m_faults->GetRecords()[1][2], 0x20u);  // 2002 on axis 2
    EXPECT_TRUE(m_faults->IsOvercurrentDetected());
}

}  // namespace
