// The hardware interface's keywords on a drive started by the offline host
// (default model) over telnet, with the roles a bench technician would hold:
// the test raises them through the challenges, taking the code of the drive's
// display from the user manager once the drive has answered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "CChallengeKey.h"
#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaRmmFake.h"
#include "CPowerBoard.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "ChallengeKeyPair.h"
#include "OfflineKeywordSession.h"
#include "FpgaPwmInterface.h"
#include "CFpgaGeneralPurposeFake.h"
#include "TelnetClient.h"

namespace {

class HardwareKeywordsTest : public OfflineKeywordSession
{
protected:
    std::uint32_t PowerBoardRegister(std::uint32_t address)
    {
        std::uint32_t value = 0;
        EXPECT_EQ(Hw().GetRmmFake().Read(address, value), 0);
        return value;
    }

    std::string Log()
    {
        std::ostringstream out;
        m_host.GetLog(out);
        return out.str();
    }
};

TEST_F(HardwareKeywordsTest, PowerBoardLinkStartRestartAndStop)
{
    // Hidden below the Production role.
    EXPECT_EQ(Line("TEST.STARTPBCOMM").find("Error: [0"), 0U);
    BecomeProduction();

    // The generated power FPGA description has no flash interface: the
    // start-up stops after switching to the resident image.
    EXPECT_EQ(Line("TEST.STARTPBCOMM"), "Error: [0001] Unknown Fault!" + kPrompt);
    const std::string log = Log();
    EXPECT_NE(log.find("Power Board Fallback FPGA Version: FP001F_1015_00_01"), std::string::npos) << log;
    EXPECT_NE(log.find("Flash interface not supported by FPGA"), std::string::npos);
    EXPECT_NE(Line("DRV.INFO").find("\r\nPower board fallback image : FP001F_1015_00_01\r\n"), std::string::npos);
    EXPECT_EQ(Hw().GetPowerBoard().m_comm_up, 0);

    EXPECT_EQ(Line("TEST.RESTARTPBCOMM"), kPrompt);
    // Location codes 3 and 3, the power board's fan present (its fan
    // control set the fan up), no other flag.
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_STATUS_CONTROL_REGISTER), 0x3Bu);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_FAN_COMMAND_REGISTER), 0xFFFF3FFFu);
    EXPECT_EQ(Hw().GetPowerBoard().m_comm_up, 1);

    EXPECT_EQ(Line("TEST.STOPPBCOMM"), kPrompt);
    EXPECT_FALSE(Hw().GetRmmFake().IsLinkUp());
}

// RMM1.REG reaches the power board's registers through its link: the dead
// time that AXIS1.IL.DEADBAND writes (4219 ns, 105 units of 40 ns, which the
// keyword reads back as 4200 ns) reads back from register 0x240C; a
// byte-typed write stores all four bytes, a byte-typed read gives the low
// byte, and a misaligned 16-bit address is refused.
TEST_F(HardwareKeywordsTest, PowerBoardRegisterKeywordReachesTheLink)
{
    BecomeMaintainer();
    ASSERT_EQ(Line("AXIS1.IL.DEADBAND 4219"), kPrompt);
    EXPECT_EQ(Value("AXIS1.IL.DEADBAND"), "4200 [ns]");
    EXPECT_EQ(Value("RMM1.REG 0x240C.U8"), "105");
    ASSERT_EQ(Line("RMM1.REG 0x2494.U8 0x12345678"), kPrompt);
    EXPECT_EQ(PowerBoardRegister(0x2494), 0x12345678u);
    EXPECT_EQ(Value("RMM1.REG 0x2494.U32"), "305419896");
    EXPECT_EQ(Value("RMM1.REG 0x2494.U8"), "120");
    EXPECT_EQ(Line("RMM1.REG 0x2495.U16"), "Error: [0145] Invalid Address." + kPrompt);
}

TEST_F(HardwareKeywordsTest, TestModeGatePatternRegenerationAndPassThrough)
{
    BecomeProduction();
    EXPECT_EQ(Line("TEST.GATE.PATTERN 3"), "Error: [0046] Test mode is off." + kPrompt);
    EXPECT_EQ(Line("TEST.REGEN 5"), "Error: [0046] Test mode is off." + kPrompt);
    EXPECT_EQ(Line("TEST.MODE 1"), kPrompt);
    EXPECT_EQ(Line("TEST.GATE.PATTERN 3"), kPrompt);
    EXPECT_EQ(Value("TEST.GATE.PATTERN"), "3");
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_GATE_PATTERN_REGISTER), 7u);
    EXPECT_EQ(Line("TEST.REGEN 10000"), kPrompt);
    EXPECT_EQ(Hw().GetCyclic().ReadBack16(36), 10000);
    EXPECT_EQ(Line("TEST.MODE 0"), kPrompt);
    EXPECT_EQ(PowerBoardRegister(CHwInterface::PB_GATE_PATTERN_REGISTER), 0u);
    EXPECT_EQ(Value("TEST.GATE.PATTERN"), "0");
    EXPECT_EQ(Line("TEST.REGEN 10001"), "Error: [0004] Argument greater than maximum." + kPrompt);

    EXPECT_EQ(Value("UART.PASSTHROUGH"), "0");
    EXPECT_EQ(Line("UART.PASSTHROUGH 1"), kPrompt);
    EXPECT_EQ(Value("UART.PASSTHROUGH"), "1");
    EXPECT_EQ(Line("UART.PASSTHROUGH 1"), kPrompt);
    EXPECT_EQ(Value("UART.PASSTHROUGH"), "1");
}

TEST_F(HardwareKeywordsTest, FlashDumpVoltagesPwmAndFaultThreshold)
{
    // Refused without a role.
    EXPECT_EQ(Line("DRV.FLASHDUMP 0x10"), "Error: [0291] Insufficient privilege." + kPrompt);
    BecomeMaintainer();

    const std::string dump = Value("DRV.FLASHDUMP 0x10");
    std::size_t lines = 0;
    for (std::size_t at = dump.find("\r\n"); at != std::string::npos; at = dump.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2048U);
    EXPECT_EQ(dump.substr(0, 9), "00100000 ");
    EXPECT_EQ(dump.substr(0, 8 + 1 + 3 * 32), "00100000 " + std::string(dump.substr(9, 96)));
    EXPECT_EQ(dump.find("00100020 "), 8U + 1 + 3 * 32 + 2);
    const std::string wrong = "Error: [0086] Wrong argument for parameter." + kPrompt;
    EXPECT_EQ(Line("DRV.FLASHDUMP 256"), wrong);
    EXPECT_EQ(Line("DRV.FLASHDUMP 12abc"), wrong);
    EXPECT_EQ(Line("DRV.FLASHDUMP -1"), wrong);
    EXPECT_EQ(Line("DRV.FLASHDUMP"), "Error: [0091] Wrong number of arguments for parameter." + kPrompt);

    EXPECT_EQ(Value("HW.VADC1"), "0.000 [V] (Die Temp)");
    EXPECT_EQ(Value("VBUS.VALUE"), "0.000 [Vdc]");

    EXPECT_EQ(Line("PWM1.PERIOD 500"), kPrompt);
    EXPECT_EQ(Hw().GetGeneralPurposeFake().Read32(FpgaPwmInterface::PERIOD_REGISTER), 0x61A8u);
    EXPECT_EQ(Value("PWM1.PERIOD"), "500 [us]");
    EXPECT_EQ(Line("PWM1.DUTYCYCLE 50"), kPrompt);
    EXPECT_EQ(Hw().GetGeneralPurposeFake().Read32(FpgaPwmInterface::DUTY_CYCLE_REGISTER), 16384u);
    EXPECT_EQ(Value("PWM1.DUTYCYCLE"), "50.000 [%]");

    EXPECT_EQ(Value("FB1.HWTEMPFAULTTHRESH"), "10");
    EXPECT_EQ(Line("FB5.HWTEMPFAULTTHRESH 3"), kPrompt);
    EXPECT_EQ(Value("FB5.HWTEMPFAULTTHRESH"), "3");
}

}  // namespace
