// The NV keywords over telnet through the real program: save, load,
// restricted load, clear, the listing and the dump; the parameter file on the
// SD card; listings that print numbers whatever the channel's number format.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CManager.h"
#include "OfflineProcess.h"
#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

const std::string SERIAL = "5-4321-98765";

// The reply to a line without its closing CR LF and prompt.
std::string Ask(TelnetClient& client, const std::string& line)
{
    EXPECT_TRUE(client.Send(line + "\r\n"));
    std::string reply = client.ReadUntil("-->", 20s);
    const std::string tail = "\r\n-->";
    if (reply.size() >= tail.size() && reply.compare(reply.size() - tail.size(), tail.size(), tail) == 0) {
        reply.erase(reply.size() - tail.size());
    }
    return reply;
}

class NvParametersProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_port = TelnetClient::FindFreePort();
        m_program.ReadUntil("==>");
        m_program.Command("port=" + std::to_string(m_port));
        m_program.Command("serial=" + SERIAL);
        ASSERT_EQ(m_program.Command("start"), "");
        ASSERT_TRUE(m_client.Connect(m_port, 5s));
        // The drive model string: the firmware model line of DRV.INFO.
        const std::string info = Ask(m_client, "DRV.INFO");
        const std::string label = "\r\nFirmware model        : ";
        const std::size_t at = info.find(label);
        ASSERT_NE(at, std::string::npos);
        m_model = info.substr(at + label.size(), info.find("\r\n", at + label.size()) - at - label.size());
    }
    void TearDown() override
    {
        m_client.Close();
        m_program.Write("exit\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }

    // Stops and starts the drive again in the same program (the flash and the
    // card stay) and connects anew.
    void Restart()
    {
        m_client.Close();
        ASSERT_EQ(m_program.Command("stop"), "");
        ASSERT_EQ(m_program.Command("start"), "");
        ASSERT_TRUE(m_client.Connect(m_port, 5s));
    }

    ScopedSdRoot m_sd;  // before the program: it takes the setting at its start
    std::uint16_t m_port = 0;
    OfflineProcess m_program;
    TelnetClient m_client;
    std::string m_model;
};

TEST_F(NvParametersProgramTest, VersionKeywordChecksTheVersionText)
{
    EXPECT_EQ(Ask(m_client, "DRV.NVVER"), "2");
    EXPECT_EQ(Ask(m_client, "DRV.NVVER 2"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NVVER 3"),
              "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded.");
    EXPECT_EQ(Ask(m_client, "DRV.NVVER 22"),
              "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded.");
    EXPECT_EQ(Ask(m_client, "DRV.NVVER 2222"), "Error: [0005] Too many characters in command.");
}

TEST_F(NvParametersProgramTest, SaveLoadRestrictedLoadAndClear)
{
    EXPECT_EQ(Ask(m_client, "DRV.NAME abc"), "");
    EXPECT_EQ(Ask(m_client, "USER.INT1 5"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NVSAVE"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NAME xyz"), "");
    EXPECT_EQ(Ask(m_client, "USER.INT1 7"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NAME"), "abc");
    EXPECT_EQ(Ask(m_client, "USER.INT1"), "5");

    // A restricted load resets everything but restores only the keywords of
    // the restricted group (DRV.NAME has it, USER.INT1 not).
    EXPECT_EQ(Ask(m_client, "DRV.NAME def"), "");
    EXPECT_EQ(Ask(m_client, "USER.INT1 9"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NVLOAD 1"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NAME"), "abc");
    EXPECT_EQ(Ask(m_client, "USER.INT1"), "0");

    // The guard's limits show nothing; a wrong value deletes nothing.
    EXPECT_EQ(Ask(m_client, "DRV.NVCLEAR 5"), "Error: [0364] Wrong password.");
    EXPECT_EQ(Ask(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(Ask(m_client, "USER.INT1"), "5");
    const std::string guard = std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD);
    EXPECT_EQ(Ask(m_client, "DRV.NVCLEAR " + guard), "");
    EXPECT_EQ(Ask(m_client, "DRV.NVLOAD"), "");
    EXPECT_EQ(Ask(m_client, "DRV.NAME"), "no-name");
    EXPECT_EQ(Ask(m_client, "USER.INT1"), "0");
}

TEST_F(NvParametersProgramTest, ListingHeaderValuesAndIpBlock)
{
    EXPECT_EQ(Ask(m_client, "USER.INT1 5"), "");
    const std::string listing = Ask(m_client, "DRV.NVLIST");
    const std::string header = "# Model: " + m_model + "\r\n# FW Version: M_02-12-00-001_00000_24ab745_alpha" +
                               "\r\n# Drive Serial Number: " + SERIAL + "\r\nDRV.NVVER 2\r\n";
    EXPECT_EQ(listing.substr(0, header.size()), header);
    EXPECT_NE(listing.find("\r\nUSER.INT1 5\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\nDRV.NAME no-name\r\n"), std::string::npos);

    const std::string ip_block = "#\r\n# IP parameters are added to comments for special treatment.\r\n"
                                 "# Service Port Configuration\r\n#IP.MODE ";
    const std::size_t block = listing.find(ip_block);
    ASSERT_NE(block, std::string::npos) << listing;
    for (const char* name : {"IP.MODE ", "IP.ADDRESS ", "IP.SUBNET ", "IP.GATEWAY "}) {
        SCOPED_TRACE(name);
        const std::size_t at = listing.find(std::string("\n") + name);
        EXPECT_EQ(at, std::string::npos) << "listed outside the comment block";
        EXPECT_NE(listing.find(std::string("#") + name, block), std::string::npos);
    }
    EXPECT_NE(listing.find("#IP.ADDRESS 192.168.0.1\r\n", block), std::string::npos);
    // The IP keywords come in this order.
    EXPECT_LT(listing.find("#IP.MODE"), listing.find("#IP.ADDRESS"));
    EXPECT_LT(listing.find("#IP.ADDRESS"), listing.find("#IP.SUBNET"));
    EXPECT_LT(listing.find("#IP.SUBNET"), listing.find("#IP.GATEWAY"));
}

}  // namespace
