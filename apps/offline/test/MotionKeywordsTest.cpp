// The motion keywords of drives started in process from a generated
// description: the motion task table over telnet on a position indexer, the
// capture channel claims, the keywords a drive without the position indexer
// lacks, and the interpolation method of an EtherCAT drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "CCommand.h"
#include "CControlFactoryParams.h"
#include "CDriveCore.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "DescribedTelnetDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;
constexpr const char* kIndexerModel = "VRX7T-SPN-2V03S-A100-0000";
constexpr const char* kEtherCatModel = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* kMotionKeywordsNotFound = "Error: [0085] Command was not found.";

class MotionKeywordsTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void Start(const char* model, bool position_indexer = true)
    {
        StartDescribed(model, [position_indexer](CDriveCore& core) {
            if (position_indexer) {
                return;
            }
            // The feature code of a drive without the position indexer.
            const std::uint32_t features = 2;
            std::uint8_t bytes[4];
            std::memcpy(bytes, &features, sizeof(bytes));
            EXPECT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().SetFromRecord(
                          "FeatureSelection", ParamType::U32, sizeof(bytes), bytes),
                      0);
        });
    }
    void TearDown() override { StopDescribed(); }
    // Ends the drive's threads; its keywords may then be used here.
    CCommand& Keyword(std::uint16_t id)
    {
        CCommand* command = Halt().GetCommandList().GetCommandInstance(id, 1);
        EXPECT_NE(command, nullptr);
        return *command;
    }

    ScopedLogCapture m_log;
};

TEST_F(MotionKeywordsTest, PositionIndexerProgramsAndListsTasks)
{
    Start(kIndexerModel);
    EXPECT_EQ(Ask("AXIS1.MT.LIST"), "");
    EXPECT_EQ(Ask("AXIS1.MT.MTNEXT 0"), "-1");
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 0 3"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CNTL 0"), "5");
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 0"), "3");
    EXPECT_EQ(Ask("AXIS1.MT.CNTL 0 64"), "");
    EXPECT_EQ(Ask("AXIS1.MT.TRANSITION 0"), "0");
    EXPECT_EQ(Ask("AXIS1.MT.MTNEXT 0 32"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AXIS1.MT.MTNEXT 0 7"), "");
    EXPECT_EQ(Ask("AXIS1.MT.MTNEXT 0"), "7");
    EXPECT_EQ(Ask("AXIS1.MT.LIST 32"), "Error: [0060] Invalid index (out-of-range)!");

    EXPECT_EQ(Ask("AXIS1.MT.V 5 100"), "");
    EXPECT_EQ(Ask("AXIS1.MT.TNEXT 5 12"), "");
    const std::string line = Ask("AXIS1.MT.LIST 5");
    EXPECT_EQ(line.rfind("[5]   0.000", 0), 0u) << line;
    EXPECT_NE(line.find("   100.000"), std::string::npos) << line;
    EXPECT_NE(line.find("   0   "), std::string::npos) << line;
    EXPECT_NE(line.find("   -1   12 [ms]"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 5), " [ms]") << line;
    // Each value of P, V, ACC and DEC is followed by its unit text.
    EXPECT_EQ(line.find("0.000   "), std::string::npos) << line;
    EXPECT_EQ(Ask("AXIS1.MT.LIST"), line + "\r\n");

    // Clearing empties it again and restores the accelerations.
    EXPECT_EQ(Ask("AXIS1.MT.CLEAR 5"), "");
    EXPECT_EQ(Ask("AXIS1.MT.LIST"), "");
    EXPECT_EQ(Ask("AXIS1.MT.MTNEXT 5"), "-1");
    EXPECT_EQ(Ask("AXIS1.MT.VCMD"), Ask("AXIS1.MT.V 6"));
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT.HOMEFOUND"), "0");
    EXPECT_EQ(Ask("AXIS1.MT.FEEDRATE"), "100.000 [%]");
    EXPECT_EQ(Ask("AXIS1.MT.RUNNINGTASK"), "-1");
    EXPECT_EQ(Ask("AXIS1.MT.CLEARALL"), "");
    EXPECT_EQ(Ask("AXIS1.FBUS.P"), kMotionKeywordsNotFound);
    EXPECT_EQ(Ask("AXIS1.CANOPEN.INTERPOLATEMODE"), kMotionKeywordsNotFound);
    Halt();
    EXPECT_TRUE(m_log.Contains("Bad MotionTask ControlWord transition [64]"));
}

TEST_F(MotionKeywordsTest, CaptureChannelHeldByACaptureTaskIsReserved)
{
    Start(kIndexerModel);
    // Registration tasks that can start (an empty task claims nothing).
    EXPECT_EQ(Ask("AXIS1.MT.V 0 100"), "");
    EXPECT_EQ(Ask("AXIS1.MT.V 1 100"), "");
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 0 3"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0 2"), "");
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 1 3"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 1 2"), "Error: [0285] Capture channel is reserved");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 1"), "0");
    // Released by changing the first task's type, the channel is free.
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 0 0"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 1 2"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0 3"), "Error: [0004] Argument greater than maximum.");
}

TEST_F(MotionKeywordsTest, DriveWithoutPositionIndexerHasNoTaskKeywords)
{
    Start(kIndexerModel, false);
    EXPECT_EQ(Ask("AXIS1.MT.LIST"), kMotionKeywordsNotFound);
    EXPECT_EQ(Ask("AXIS1.MT.VCMD"), kMotionKeywordsNotFound);
    EXPECT_EQ(Ask("AXIS1.MT.MOVE 0"), kMotionKeywordsNotFound);
    EXPECT_EQ(Ask("AXIS1.MOTIONSTAT.HOMEFOUND"), "0");
}

TEST_F(MotionKeywordsTest, EtherCatDriveSelectsTheInterpolationMethod)
{
    Start(kEtherCatModel);
    EXPECT_EQ(Ask("AXIS1.CANOPEN.INTERPOLATEMODE"), "1");
    EXPECT_EQ(Ask("AXIS1.CANOPEN.INTERPOLATEMODE 2"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AXIS1.FBUS.ACC"), Ask("AXIS1.MT.ACC 0"));
    CCommand& mode = Keyword(466);
    CCommand* time_base = m_drive->Core().GetCommandList().GetCommandInstance(238, 1);
    ASSERT_NE(time_base, nullptr);
    EXPECT_EQ(mode.SetValue(0), 0);
    EXPECT_EQ(time_base->SetValue(12), 0);
    EXPECT_EQ(mode.SetValue(1), 3);
    EXPECT_EQ(time_base->SetValue(16), 0);
    EXPECT_EQ(mode.SetValue(1), 0);
}

}  // namespace
