// End-to-end: the real program with a simulated HIPERFACE DSL encoder on FB1
// identifies it at start-up and answers the DSL keywords over telnet.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

TEST(HiperfaceDslProgramTest, Fb1IdentifiesTheSimulatedDslEncoder)
{
    OfflineProcess program;
    program.ReadUntil("==>");
    ASSERT_EQ(program.Command("fb1.identified=46"), "");
    const std::uint16_t port = TelnetClient::FindFreePort();
    program.Command("port=" + std::to_string(port));
    ASSERT_EQ(program.Command("start"), "");

    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    const auto ask = [&client](const std::string& line) {
        if (!client.Send(line + "\r\n")) {
            return std::string("<send failed>");
        }
        std::string reply = client.ReadUntil("-->", std::chrono::seconds(20));
        const std::size_t end = reply.rfind("\r\n-->");
        return end == std::string::npos ? reply : reply.substr(0, end);
    };
    EXPECT_EQ(ask("FB1.IDENTIFIED"), "46 (HIPERFACE DSL)");
    EXPECT_EQ(ask("FB1.DSLSTATUSREGS"), "ENC_ST0: 0x0\r\nENC_ST1: 0x0\r\nENC_ST2: 0x0\r\nENC_ST3: 0x0\r\n"
                                        "ENC_ST4: 0x0\r\nENC_ST5: 0x0\r\nENC_ST6: 0x0\r\nENC_ST7: 0x0\r\n");
    EXPECT_EQ(ask("FB1.USERID"), "0");
    EXPECT_EQ(ask("FB1.RESET"), "");
    // The simulation answers resolution, range and names with zeros.
    const std::string info = ask("FB1.INFO");
    EXPECT_EQ(info.rfind("Type: 46 (HIPERFACE DSL)\r\nSafety: None\r\nModel number: \r\nSerial number: \r\n"
                         "Single-turn bits: 0\r\nMulti-turn bits: 0\r\nEncoder ID: ",
                         0),
              0U)
        << info;
    client.Close();

    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
