// The real program's SD card is the folder that VRX_SD_ROOT names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "OfflineProcess.h"
#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

TEST(SDCardProgramTest, TheCardIsTheSettingsFolder)
{
    ScopedSdRoot sd;  // the program inherits the setting
    ScopedSdRoot::Write(sd.Root() / "hello.txt", "hi");
    OfflineProcess program;
    program.ReadUntil("==>");
    const std::uint16_t port = TelnetClient::FindFreePort();
    program.Command("port=" + std::to_string(port));
    ASSERT_EQ(program.Command("start"), "");
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port, 5s));
    ASSERT_TRUE(client.Send("SD.LIST\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", 20s), "/:\r\nf /hello.txt\r\n\r\n\r\n-->");
    ASSERT_TRUE(client.Send("SD.DELETEFILE /hello.txt\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", 20s), "\r\n-->");
    EXPECT_TRUE(std::filesystem::is_empty(sd.Root()));
    client.Close();
    program.Write("exit\n");
    EXPECT_EQ(program.Wait(), 0);
}

// With no firmware in flash a backup has nothing to write: it answers 2 and
// leaves no partial package on the card.
TEST(SDCardProgramTest, AFailedBackupLeavesNoFileBehind)
{
    ScopedSdRoot sd;
    OfflineProcess program;
    program.ReadUntil("==>");
    const std::uint16_t port = TelnetClient::FindFreePort();
    program.Command("port=" + std::to_string(port));
    ASSERT_EQ(program.Command("start"), "");
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port, 5s));
    ASSERT_TRUE(client.Send("SD.BACKUP.START\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", 20s), "Error: [0002] Data Not Found\r\n-->");
    ASSERT_TRUE(client.Send("SD.LIST\r\n"));
    EXPECT_EQ(client.ReadUntil("-->", 20s), "/:\r\nd /vrx7t_firmware\r\n\r\n/vrx7t_firmware:\r\n\r\n\r\n-->");
    EXPECT_TRUE(std::filesystem::is_empty(sd.Root() / "vrx7t_firmware"));
    client.Close();
    program.Write("exit\n");
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
