// A two-axis drive whose board wires encoder output 2 to connector 22: the
// connector is set up at the start, its keywords answer over telnet, and
// the encoder output observes the connector's keywords.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CDriveCore.h"
#include "CControlFactoryParams.h"
#include "CEEOCfgGroup.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "IPositionFeedback.h"
#include "DescribedDrive.h"
#include "ParameterFileTypes.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

constexpr auto kConnectorStartTimeout = std::chrono::seconds(20);

TEST(ConnectorStartTest, X22IsSetUpAndAnswersOverTelnet)
{
    ScopedLogCapture log;
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000"); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    ASSERT_EQ(drive.Core().GetConnectors().size(), 1U);
    EXPECT_EQ(drive.Core().GetConnectors()[0]->GetNumber(), 22);
    EXPECT_FALSE(log.Contains("Failed to setup X22 connector"));
    EXPECT_FALSE(log.Contains("connector keyword X22.MODE missing"));

    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    const auto ask = [&client](const std::string& line) {
        EXPECT_TRUE(client.Send(line + "\r\n"));
        return client.ReadUntil("-->", kConnectorStartTimeout);
    };
    EXPECT_EQ(ask("X22.MODE"), "2\r\n-->");
    EXPECT_EQ(ask("X22.MODE 3"), "Error: [0004] Argument greater than maximum.\r\n-->");
    EXPECT_EQ(ask("X22.MODE 1"), "\r\n-->");
    EXPECT_EQ(ask("X22.MODE"), "1\r\n-->");
    // Shown from role level 2 only: below it the keyword does not exist,
    // for reading and for writing alike.
    EXPECT_EQ(ask("X22.EEOLOOPBACK"), "Error: [0085] Command was not found.\r\n-->");
    EXPECT_EQ(ask("X22.EEOLOOPBACK 1"), "Error: [0085] Command was not found.\r\n-->");

    // An action-table row whose source is the feedback on this connector is
    // valid only while the connector is in feedback mode (0).
    std::uint16_t feedback = 0;
    for (const std::uint8_t id : drive.Core().GetFeedbackManager().GetFeedbackIds(false)) {
        if (drive.Core().GetFeedbackManager().FindFeedback(id)->GetConnectorModeKeyword() == "X22.MODE") {
            feedback = id;
        }
    }
    ASSERT_NE(feedback, 0);
    EXPECT_EQ(ask("ACTION2.SOURCE 22"), "\r\n-->");
    EXPECT_EQ(ask("ACTION2.SOURCEID " + std::to_string(feedback)), "\r\n-->");
    const std::string reason = "[006] X22.MODE not set to feedback mode\r\n";
    const std::string conflicts = ask("DRV.CONFIGCONFLICTS");
    EXPECT_NE(conflicts.find(reason), std::string::npos) << conflicts;
    EXPECT_EQ(ask("X22.MODE 0"), "\r\n-->");
    EXPECT_EQ(ask("DRV.CONFIGCONFLICTS").find(reason), std::string::npos);
    client.Close();
}

// The board's digital I/O and feedback records decide which connectors the
// drive builds, not its encoder-output list: without encoder outputs the
// I/O extension connector 22 is still built.
TEST(ConnectorStartTest, ConnectorUsageOfTheBoardDecides)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000"); },
                           [](CDriveCore& core) {
                               const std::uint8_t none = 0;
                               ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().Eeo().SetFromRecord(
                                             "Count", ParamType::U8, 1, &none),
                                         0);
                           });
    ASSERT_TRUE(drive.IsTelnetStarted());
    CSystemInfo& info = drive.Core().GetHwInterface().GetSystemInfo();
    ASSERT_EQ(info.GetControlFactoryParams().Eeo().GetCount(), 0U);
    ASSERT_TRUE(info.IsConnectorUsed(22));
    ASSERT_FALSE(info.IsConnectorUsed(23));
    ASSERT_EQ(drive.Core().GetConnectors().size(), 1U);
    EXPECT_EQ(drive.Core().GetConnectors()[0]->GetNumber(), 22);
}

}  // namespace
