// End-to-end: the smart feedback adapters the default model's description
// calls for (two external module masters serving FB1 and FB2) answer over
// telnet while their simulated links stay down: the drive information and
// the adapters' information, the refused firmware update, the keywords that
// need a role, and the feedback channels' monitor keywords.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "OfflineKeywordSession.h"

namespace {

class SmartFeedbackAdapterProgramTest : public OfflineKeywordSession
{
protected:
    std::string Log()
    {
        std::ostringstream out;
        m_host.GetLog(out);
        return out.str();
    }
    // The flash command and status registers of adapter 1's interface.
    std::uint64_t FlashInterfaceState()
    {
        CFpgaGeneralPurposeFake& bank = Hw().GetGeneralPurposeFake();
        return (std::uint64_t{bank.SimRead32(0x5C2C)} << 32) | bank.SimRead32(0x5C28);
    }
};

TEST_F(SmartFeedbackAdapterProgramTest, AdaptersWithoutLinkAnswerWithoutARole)
{
    const std::string info = Line("DRV.INFO");
    const std::string tail = "\r\nSFA1\r\nNot connected\r\n\r\nSFA2\r\nNot connected\r\n" + kPrompt;
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail) << info;

    const std::string not_initialized =
        "Model Number           : --\r\nSerial Number          : --\r\nAvailable FPGA Version : --\r\n"
        "Installed FPGA Version : --\r\nFPGA Fallback Version  : --\r\nPart Number            : --\r\n"
        "Rev Number             : --\r\n";
    EXPECT_EQ(Value("SFA1.INFO"), not_initialized);
    EXPECT_EQ(Value("SFA2.INFO"), not_initialized);

    // No image to write: refused before the flash is touched.
    const std::uint64_t flash_before = FlashInterfaceState();
    EXPECT_EQ(Value("SFA1.UPDATE"), "Error: [0002] Data Not Found");
    EXPECT_EQ(FlashInterfaceState(), flash_before);

    EXPECT_EQ(Value("SFA1.INIT"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Value("SFA3.INFO"), "Error: [0085] Command was not found.");

    // The adapter channels have their monitor keywords, stored as NV.
    EXPECT_EQ(Value("FB1.MONITOR1.SOURCE"), "0 (None)");
    EXPECT_EQ(Value("FB2.MONITOR2.SOURCE"), "0 (None)");
    // Each adapter's connector 41 goes by its feedback's connector, and its
    // encoder output follows that connector's keywords.
    for (const char* keyword : {"X1.MODE", "X21.MODE", "EEO3.MODE", "EEO4.MODE"}) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(Value(keyword), "0");
    }
    EXPECT_EQ(Log().find("connector keyword"), std::string::npos);
    const std::string nv = Value("DRV.NVLIST");
    EXPECT_NE(nv.find("FB1.MONITOR1.SOURCE 0\r\n"), std::string::npos);
    EXPECT_NE(nv.find("FB2.MONITOR2.SOURCE 0\r\n"), std::string::npos);
}

TEST_F(SmartFeedbackAdapterProgramTest, ProductionRoleReachesTheAdapterKeywords)
{
    BecomeProduction();
    EXPECT_EQ(Value("SFA1.PRINTEDS"), "0 = SFA Factory EDS \r\n1 = SFA FPGA EDS \r\n");
    EXPECT_EQ(Value("SFA1.PRINTEDS 2"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("SFA1.PROGRAMEDS 1"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("TEST.SFA1RESISTANCE"), "Error: [0001] Unknown Fault!");
    // The factory description's defaults answer by name.
    EXPECT_EQ(Value("SFA2.EDSPARAM 0 ModelNumber"), "VRX7T-SFA-0000000");
    EXPECT_EQ(Value("SFA2.EDSPARAM 1 ModelNumber"), "Error: [0003] Data value is invalid.");

    EXPECT_EQ(Value("SFA1.INIT"), "Error: [0143] Communication error detected.");
    const std::string log = Log();
    EXPECT_NE(log.find("Failed to initialize EMM communication, status=143"), std::string::npos) << log;
    EXPECT_NE(log.find("Failing initializing SFA, Downloading FPGA"), std::string::npos);
    EXPECT_EQ(log.find("Downloaded SFA FPGA version"), std::string::npos);
}

}  // namespace
