// The drive's recorder "REC" over telnet on a started one-axis drive: it has
// no sample buffer, so arming and retrieving answer 32, while binding
// channels, the shaping settings and the channel descriptions work.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CFpgaRmmFake.h"
#include "GenerateHardwareDescription.h"
#include "MemoryPowerBoardFiles.h"
#include "DescribedTelnetDrive.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

class RecorderKeywordsTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void SetUp() override { StartDescribed("VRX7T-OPE-2V03S-A100-0000"); }
    void TearDown() override { StopDescribed(); }
};

TEST_F(RecorderKeywordsTest, WithoutBufferArmingAndRetrievingAnswerNotEnoughMemory)
{
    const std::string no_memory = "Error: [0032] Not enough memory available.";
    EXPECT_EQ(Ask("REC.TRIG"), no_memory);
    EXPECT_EQ(Ask("REC.RETRIEVE"), no_memory);
    EXPECT_EQ(Ask("REC.RETRIEVEHDR"), no_memory);
    EXPECT_EQ(Ask("REC.RETRIEVEDATA"), no_memory);
    EXPECT_EQ(Ask("REC.RETRIEVEDATA 70000"), "Error: [0086] Wrong argument for parameter.");
    EXPECT_EQ(Ask("REC.NUMPOINTS 10001"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("REC.GAP 0"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("REC.GAP 1"), "");
    EXPECT_EQ(Ask("REC.GAP"), "1");
    EXPECT_EQ(Ask("REC.ACTIVE"), "0");
    EXPECT_EQ(Ask("REC.DONE"), "1");
}

TEST_F(RecorderKeywordsTest, ChannelsBindClearAndDescribeThemselves)
{
    EXPECT_EQ(Ask("REC.CH2 clear"), "");
    EXPECT_EQ(Ask("REC.CH2"), "Empty");
    EXPECT_EQ(Ask("REC.CH7 AXIS1.DISSOURCES"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("REC.FEATURESEN 1"), "");
    EXPECT_EQ(Ask("REC.CH7 AXIS1.DISSOURCES"), "");
    EXPECT_EQ(Ask("REC.CH7"), "AXIS1.DISSOURCES");
    EXPECT_EQ(Ask("REC.FEATURESEN 0"), "");
    EXPECT_EQ(Ask("REC.CH7"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("REC.FEATURESEN 1"), "");
    EXPECT_EQ(Ask("REC.CH7"), "Empty");

    EXPECT_EQ(Ask("REC.CH1 AXIS1.DISSOURCES"), "");
    const std::string info = Ask("REC.CHINFO");
    EXPECT_NE(info.find("CH1.NAME: AXIS1.DISSOURCES\r\nCH1.WIDTH: 2\r\nCH1.TYPE: Integer\r\n"
                        "CH1.SCALE: 1.00000000000000000e+00\r\nCH1.SCALETYPE: Other\r\nCH1.UNITS: []\r\n"),
              std::string::npos)
        << info;
    EXPECT_EQ(info.find("CH13"), std::string::npos) << info;
}

// Both recorders, the drive's and the inertia measurement's of axis 1, ask
// the session's role before they take a numeric address.
TEST_F(RecorderKeywordsTest, MemoryCellsBindOnlyAsRegisteredDebugVariables)
{
    const char* const channels[] = {"REC.CH3", "AXIS1.INERTIA.CH1"};
    for (const std::string channel : channels) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Ask(channel + " 0x1000.U32"), "Error: [0291] Insufficient privilege.");
        EXPECT_EQ(Ask(channel + " CRecorder.m_state"), "");
        EXPECT_EQ(Ask(channel), "CRecorder.m_state");
    }
    EXPECT_EQ(Ask("DRV.MEMADDR CRecorder.m_state"), "");
    EXPECT_EQ(Ask("DRV.MEMDATA"), "0");
    LogInMaintainer();
    for (const std::string channel : channels) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Ask(channel + " 0x1000.U32"), "Error: [0145] Invalid Address.");
        EXPECT_EQ(Ask(channel + " 0x1001.U32"), "Error: [0145] Invalid Address.");
    }
}

TEST_F(RecorderKeywordsTest, StreamingSettingsHoldTheirValuesAndLockTheUrl)
{
    const std::string diag = Ask("REC.DIAG");
    EXPECT_NE(diag.find("Local port: 5006\r\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("m_period: 1\r\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("m_max_packet_size: 1500\r\n"), std::string::npos) << diag;
    EXPECT_EQ(Ask("REC.INFO"), "Error: [0291] Insufficient privilege.");
    LogInMaintainer();
    const std::string info = Ask("REC.INFO");
    const std::string tail = "Buffer size: 480000 [bytes]\r\n";
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail) << info;
    EXPECT_EQ(Ask("REC.RETRIEVEMODE 1"), "Error: [0145] Invalid Address.");
    const std::string invalid = "Error: [0003] Data value is invalid.";
    EXPECT_EQ(Ask("REC.RETRIEVEURL udp://10.0.0.1:5000"), "");
    EXPECT_EQ(Ask("REC.RETRIEVEURL udp://10.0.0.1"), invalid);
    EXPECT_EQ(Ask("REC.RETRIEVEURL http://10.0.0.1:5000"), invalid);
    EXPECT_EQ(Ask("REC.RETRIEVEURL udp://10.0.0.1:70000"), invalid);
    // A long text never reaches the pattern and changes nothing.
    EXPECT_NE(Ask("REC.RETRIEVEURL udp://" + std::string(2000, '1') + ".0.0.1:5000").find("Error: ["), std::string::npos);
    EXPECT_EQ(Ask("REC.RETRIEVEURL"), "udp://10.0.0.1:5000");
    EXPECT_EQ(Ask("REC.RETRIEVEURL tcp://0.0.0.0:5000"), "");
    EXPECT_EQ(Ask("REC.RETRIEVEMODE 1"), "");
    EXPECT_EQ(Ask("REC.RETRIEVEURL udp://10.0.0.2:5000"), "Error: [0008] Parameter is temporarily write protected.");
    EXPECT_EQ(Ask("REC.RETRIEVEURL tcp://0.0.0.0:5000"), "");  // the held text is no change

    // A change of the network settings ends streaming and the extended features.
    EXPECT_EQ(Ask("REC.FEATURESEN 1"), "");
    const std::string mode = Ask("IP.MODE");
    EXPECT_EQ(Ask("IP.MODE " + mode.substr(0, mode.find(' '))), "");
    EXPECT_EQ(Ask("REC.RETRIEVEMODE"), "0");
    EXPECT_EQ(Ask("REC.FEATURESEN"), "0");
}

}  // namespace
