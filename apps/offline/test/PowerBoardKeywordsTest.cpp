// End-to-end: after "start" the power board's flash, prepared through the
// simulated module-master flash, and its keywords answer over telnet.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

constexpr auto kPowerBoardKeywordsTimeout = std::chrono::seconds(20);

class PowerBoardKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program.ReadUntil("==>");
        m_program.Command("port=" + std::to_string(m_port));
        ASSERT_EQ(m_program.Command("start"), "");
        ASSERT_TRUE(m_client.Connect(m_port));
    }

    void TearDown() override
    {
        m_client.Close();
        EXPECT_EQ(m_program.Command("exit"), "bye\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }

    std::string Line(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        return m_client.ReadUntil("-->", kPowerBoardKeywordsTimeout);
    }

    std::uint16_t m_port = TelnetClient::FindFreePort();
    OfflineProcess m_program;
    TelnetClient m_client;
};

TEST_F(PowerBoardKeywordsTest, ChoicesAndRangeErrors)
{
    EXPECT_EQ(Line("HW.PBFLASHDUMP"),
              "0-15 = Dump Sector\r\n100 = Dump FPGA Resident\r\n101 = Dump FPGA Operational\r\n"
              "102 = Dump Factory EDS\r\n103 = Dump Updateable EDS\r\n255 = Dump Entire Flash\r\n\r\n-->");
    EXPECT_EQ(Line("HW.PBFLASHERASE"),
              "6-15 = Erase Sector\r\n101 = Erase Operational\r\n102 = Erase Factory EDS\r\n"
              "103 = Erase Updateable EDS\r\n\r\n-->");
    const std::string out_of_range = "Error: [0009] Argument is out of data-range.\r\n-->";
    EXPECT_EQ(Line("HW.PBFLASHERASE 5"), out_of_range);
    EXPECT_EQ(Line("HW.PBFLASHDUMP 16"), out_of_range);
    EXPECT_EQ(Line("POWER1.ADC 8"), "Error: [0060] Invalid index (out-of-range)!\r\n-->");
    // A monitor channel is one byte lane of a power-board register.
    EXPECT_EQ(Line("POWER1.MONITORCONFIG 1 5"), "\r\n-->");
    EXPECT_EQ(Line("POWER1.MONITORCONFIG 2 7"), "\r\n-->");
    EXPECT_EQ(Line("POWER1.MONITORCONFIG 1"), "5\r\n-->");
    EXPECT_EQ(Line("POWER1.MONITORCONFIG 2"), "7\r\n-->");
}

// The power board's link registers the same two keywords as an adapter's
// link: without the Maintainer role its register keyword is refused, and its
// test switch stays hidden, exactly as the adapter's.
TEST_F(PowerBoardKeywordsTest, LinkKeywordsAnswerAsTheAdaptersDo)
{
    const std::string refused = "Error: [0291] Insufficient privilege.\r\n-->";
    for (const char* line : {"RMM1.REG 0x240C.U8", "EMM1.REG 0x0.U32", "DRV.HELP RMM1.REG"}) {
        EXPECT_EQ(Line(line), refused) << line;
    }
    EXPECT_EQ(Line("TEST.RMM1"), Line("TEST.EMM1"));
}

TEST_F(PowerBoardKeywordsTest, ErasedSectorDumpsAsErasedBytes)
{
    EXPECT_EQ(Line("HW.PBFLASHERASE 6"), "\r\n-->");
    const std::string dump = Line("HW.PBFLASHDUMP 6");
    const std::string head = "\r\nAddress: 0x00060000\r\n";
    ASSERT_EQ(dump.size(), head.size() + 131072 + 2 + 5) << dump.substr(0, 200);
    EXPECT_EQ(dump.substr(0, head.size()), head);
    EXPECT_EQ(dump.substr(head.size(), 131072), std::string(131072, 'F'));
    EXPECT_EQ(dump.substr(head.size() + 131072), "\r\n\r\n-->");
    // The preparation at start found the simulated flash.
    EXPECT_EQ(m_program.Command("log").find("Failed initializing flash driver"), std::string::npos);
}

}  // namespace
