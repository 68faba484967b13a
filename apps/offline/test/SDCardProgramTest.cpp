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

}  // namespace
