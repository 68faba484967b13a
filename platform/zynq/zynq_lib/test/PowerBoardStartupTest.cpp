// The power-board command words, the image names and the start-up that
// leaves the power board's FPGA in its resident image.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "CFlashDirectory.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CRmmFlashSimulation.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"

namespace {

class PowerBoardStartupTest : public ::testing::Test
{
protected:
    PowerBoardStartupTest()
    {
        CFlashDirectory::ResetSharedState();
        m_hw->GetRmmFake().EnableLink();
    }
    ~PowerBoardStartupTest() override { CFlashDirectory::ResetSharedState(); }

    std::uint32_t PowerBoardRegister(std::uint32_t address)
    {
        std::uint32_t value = 0;
        EXPECT_EQ(m_hw->GetRmmFake().Read(address, value), 0);
        return value;
    }

    static void SetU8(CEdsParamsBase& set, const char* name, std::uint8_t value)
    {
        ASSERT_EQ(set.SetFromRecord(name, ParamType::U8, 1, &value), 0) << name;
    }

    ScopedLogCapture m_log;
    std::unique_ptr<CHwInterface> m_hw = std::make_unique<CHwInterface>();
};

TEST_F(PowerBoardStartupTest, FanCommandWord)
{
    // Fresh from construction with "ComplianceRating" bit 0 clear.
    EXPECT_EQ(CHwInterface::ComposeFanCommand(), 0xFFFF3FFFu);
    ASSERT_EQ(m_hw->SetFanCommand(1), 0);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_FAN_COMMAND_REGISTER), 0xFFFF3FFFu);

    // The first duty is limited to 0x3FFF.
    CHwInterface::s_fan_duty[0] = 0x5000;
    CHwInterface::s_fan_duty[1] = 0x2000;
    CHwInterface::s_fan_flag[0] = 0;
    CHwInterface::s_fan_flag[1] = 1;
    EXPECT_EQ(CHwInterface::ComposeFanCommand(), 0xC0003FFFu);
    ASSERT_EQ(m_hw->SetFanCommand(0), 0);
    EXPECT_EQ(m_hw->GetGeneralPurposeFake().Read32(CHwInterface::CB_FAN_COMMAND_REGISTER), 0xC0003FFFu);
    EXPECT_THROW((void)m_hw->SetFanCommand(2), AssertException);

    // A link that is down refuses the power board's word.
    m_hw->GetRmmFake().DisableLink();
    EXPECT_EQ(m_hw->SetFanCommand(1), 1);
}

TEST_F(PowerBoardStartupTest, StatusControlWord)
{
    CHwInterface::s_fan_location_code[0] = 3;
    CHwInterface::s_fan_location_code[1] = 3;
    CHwInterface::s_fan_location_present[0] = 1;
    CHwInterface::s_fan_location_present[1] = 1;
    CHwInterface::s_regeneration_flag = 1;
    CHwInterface::s_inrush_relay_flag = 1;
    m_hw->m_current_sensor_type_stage1 = 2;
    ASSERT_EQ(m_hw->SetStatusControlRegister(), 0);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_STATUS_CONTROL_REGISTER), 0x000101BFu);

    // A code above 3 is refused before anything is written.
    CHwInterface::s_fan_location_code[1] = 4;
    EXPECT_THROW((void)m_hw->SetStatusControlRegister(), AssertException);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_STATUS_CONTROL_REGISTER), 0x000101BFu);

    CHwInterface::s_fan_location_code[1] = 3;
    CHwInterface::s_fan_location_present[0] = 0;
    CHwInterface::s_fan_location_present[1] = 0;
    CHwInterface::s_regeneration_flag = 0;
    CHwInterface::s_inrush_relay_flag = 0;
}

TEST_F(PowerBoardStartupTest, ImageNamesFollowTheFpgaType)
{
    const struct
    {
        std::uint16_t type;
        const char* package;
        const char* test;
    } cases[] = {{0xB029, "FpgaPowerOperationalS7", "FpgaPowerS7Test"},
                 {0x0029, "FpgaPowerOperationalS7", "FpgaPowerS7Test"},
                 {0x0028, "FpgaPowerOperational", "FpgaPowerTest"},
                 {0xB01C, "FpgaPowerOperational", "FpgaPowerTest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const CHwInterface::PowerBoardImageNames names = CHwInterface::GetPowerBoardImageNames(c.type);
        EXPECT_STREQ(names.package, c.package);
        EXPECT_STREQ(names.test, c.test);
    }
}

TEST_F(PowerBoardStartupTest, StayInResidentEndsTheStartUpWithoutDownload)
{
    CRmmFlashSimulation simulation(m_hw->GetFpga());
    CSystemInfo& info = m_hw->GetSystemInfo();
    SetU8(info.GetPowerFpgaParams(), "FLASH#", 1);
    SetU8(info.GetPowerUpdateableParams(), "FpgaStayInResident", 1);

    EXPECT_EQ(m_hw->StartPowerBoard(), 0);
    EXPECT_EQ(m_hw->GetPowerBoard().m_comm_up, 0);
    EXPECT_TRUE(m_log.Contains("Leaving Power Board FPGA in Resident"));
    EXPECT_FALSE(m_log.Contains("No Power Board in Flash!"));
    EXPECT_FALSE(m_log.Contains("PB Fpga version"));
    EXPECT_EQ(m_hw->m_hardware_status_flags & CHwInterface::HW_STATUS_TEST_IMAGE, 0u);
    EXPECT_FALSE(m_hw->GetPowerBoard().GetFlash().IsAccessActive());
}

TEST_F(PowerBoardStartupTest, StopTakesTheLinkDownAndRestartBringsItBack)
{
    EXPECT_EQ(m_hw->StopPowerBoardCommunication(), 0);
    EXPECT_FALSE(m_hw->GetRmmFake().IsLinkUp());
    EXPECT_EQ(m_hw->GetPowerBoard().m_comm_up, 0);
    EXPECT_EQ(m_hw->RestartPowerBoardCommunication(), 0);
    EXPECT_TRUE(m_hw->GetRmmFake().IsLinkUp());
    EXPECT_EQ(m_hw->GetPowerBoard().m_comm_up, 1);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_STATUS_CONTROL_REGISTER), 0x1Bu);
}

TEST_F(PowerBoardStartupTest, AdcVoltagesScaledPerChannelAndDisabledBlockReadsItsMarker)
{
    // Raw 64 is 825 mV; register 0x2800 holds channels 0 to 3, 0x2804
    // channels 4 to 7, one byte each.
    ASSERT_EQ(m_hw->GetRmmFake().Write(0x2800, 0x00000040u), 0);
    ASSERT_EQ(m_hw->GetRmmFake().Write(0x2804, 0x00400040u), 0);
    CPowerBoard& board = m_hw->GetPowerBoard();
    board.GetAdc(0).UpdateAllChannels();
    board.GetAdc(1).UpdateAllChannels();

    struct SCase
    {
        std::uint32_t channel;
        std::uint32_t thousandths;
    };
    // Channels 0 to 3 x 1.22, channel 6 x 5.5249 (truncated), 4, 5, 7 as read.
    for (const SCase& c : {SCase{0, 1006}, SCase{1, 0}, SCase{4, 825}, SCase{6, 4558}}) {
        std::uint32_t value = 1;
        EXPECT_EQ(board.GetVoltage(c.channel, value), 0);
        EXPECT_EQ(value, c.thousandths) << "channel " << c.channel;
    }
    std::uint32_t raw = 0;
    EXPECT_EQ(board.GetRawAdc(6, raw), 0);
    EXPECT_EQ(raw, 64u);
    // Both blocks read the same register block of the power board.
    EXPECT_EQ(board.GetAdc(1).GetRaw(6), 64u);

    // A disabled block reads 220 through both keywords, unscaled.
    board.GetAdc(0).SetDisabled(true);
    for (const std::uint32_t channel : {0u, 6u}) {
        std::uint32_t value = 0;
        EXPECT_EQ(board.GetVoltage(channel, value), 0);
        EXPECT_EQ(value, 220u) << "channel " << channel;
        EXPECT_EQ(board.GetRawAdc(channel, value), 0);
        EXPECT_EQ(value, 220u);
    }
    std::uint32_t unused = 0;
    EXPECT_EQ(board.GetVoltage(8, unused), 60);
}

}  // namespace
