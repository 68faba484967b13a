// The telnet port 0 through the real program: the system picks the port at
// "start", and "info" names the port the drive listens on, so that a client
// can reach it; the setting itself keeps reading 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

TEST(TelnetPortZeroTest, InfoNamesThePortTheSystemPickedOnEitherAddress)
{
    // The setting "loopback", and the address the server line names as a pattern.
    const std::pair<std::string, std::string> addresses[] = {{"1", "127\\.0\\.0\\.1"}, {"0", "0\\.0\\.0\\.0"}};
    for (const auto& [loopback, address] : addresses) {
        SCOPED_TRACE("loopback=" + loopback);
        OfflineProcess program;
        program.ReadUntil("==>");
        ASSERT_EQ(program.Command("loopback=" + loopback), "");
        ASSERT_EQ(program.Command("port=0"), "");
        // Before a start: the setting as given and no server lines.
        const std::string before = program.Command("info");
        EXPECT_NE(before.find("\nport: 0\nloopback: " + loopback + "\n"), std::string::npos) << before;
        EXPECT_EQ(before.find("server: "), std::string::npos) << before;

        ASSERT_EQ(program.Command("start"), "");
        const std::string info = program.Command("info");
        std::smatch server;
        ASSERT_TRUE(std::regex_search(info, server, std::regex("\n(server: " + address + ":(\\d+))\nconnected: 0\n")))
            << info;
        const int port = std::stoi(server[2].str());
        ASSERT_GT(port, 0);
        ASSERT_LE(port, 65535);
        EXPECT_NE(info.find("\nport: 0\n"), std::string::npos) << info;
        EXPECT_EQ(program.Command("port"), "0\n");

        // The port named is the drive's.
        TelnetClient client;
        ASSERT_TRUE(client.Connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(client.Ask("DRV.LOGIN", std::chrono::seconds(20)), "none");
        const std::string connected = program.Command("info");
        EXPECT_NE(connected.find("\n" + server[1].str() + "\nconnected: 1\nclient: 127.0.0.1:"), std::string::npos)
            << connected;
        client.Close();
        EXPECT_EQ(program.Command("exit"), "bye\n");
        EXPECT_EQ(program.Wait(), 0);
    }
}

}  // namespace
