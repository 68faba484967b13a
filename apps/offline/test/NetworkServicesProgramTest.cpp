// End-to-end: the network services' keywords over telnet on the default
// model (the Zel port, the custom identifier, the LLDP listing and the IP
// discovery lines of DRV.DIAG) and a reply longer than one send piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OfflineKeywordSession.h"
#include "StartedProgramTest.h"

namespace {

class NetworkServicesProgramTest : public StartedProgramTest
{
};

TEST_F(NetworkServicesProgramTest, ZelKeywordsWithoutASocket)
{
    const struct
    {
        const char* line;
        const char* reply;
    } steps[] = {
        // No socket opens here: the port is kept and the write answered
        // with the error; writing the port it has changes nothing.
        {"ZEL.PORT 5000", "Error: [0003] Data value is invalid."},
        {"ZEL.PORT", "5000"},
        {"ZEL.PORT 5000", ""},
        {"ZEL.PORT 0", ""},
        {"ZEL.PORT", "0"},
        {"ZEL.SEPARATOR 2", "Error: [0004] Argument greater than maximum."},
        {"ZEL.SEPARATOR 1", ""},
        {"ZEL.SEPARATOR", "1"},
        {"ZEL.SEPARATOR 0", ""},
        {"ZEL.INFO", "Packets Received: 0"},
        {"ZEL.DIAG", "Time: 0.000000us\r\nTime Max: 0.000000us\r\nDropped requests: 0\r\n"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Line(step.line), step.reply) << step.line;
    }
    const std::string list = Line("DRV.LIST");
    EXPECT_NE(list.find("\r\nZEL.INFO\r\n"), std::string::npos);
    EXPECT_EQ(list.find("ZEL.DIAG"), std::string::npos);
}

TEST_F(NetworkServicesProgramTest, CustomIdentifierLldpListingAndIpDiscoveryTimes)
{
    const std::string longest(32, 'i');
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER"), "-");
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER " + longest), "");
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER"), longest);
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER " + longest + "j"), "Error: [0005] Too many characters in command.");
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER"), longest);
    EXPECT_EQ(Line("DRV.CUSTOMIDENTIFIER -"), "");

    EXPECT_EQ(Line("IP.LLDP.INFO"), "Error: [0291] Insufficient privilege.");

    const std::string diag = Line("DRV.DIAG");
    EXPECT_NE(diag.find("\r\nIp Discovery Execute Time      0.000000us\r\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("\r\nIp Discovery Time Max  0.000000us\r\n"), std::string::npos) << diag;
}

TEST_F(NetworkServicesProgramTest, ReplyLongerThanOneSendPieceArrivesWhole)
{
    const std::string list = Line("DRV.LIST");
    ASSERT_GT(list.size(), 16384u);
    // Every line a keyword name, in order and none twice: a piece lost or
    // sent twice would cut a name or break the order.
    const std::vector<std::string> names = TelnetClient::SplitLines(list);
    for (const std::string& name : names) {
        EXPECT_NE(name.find('.'), std::string::npos) << name;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(Line("DRV.LIST"), list);
}

class LldpMaintainerTest : public OfflineKeywordSession
{
};

TEST_F(LldpMaintainerTest, LldpListingIsEmptyWithoutPorts)
{
    BecomeMaintainer();
    EXPECT_EQ(Line("IP.LLDP.INFO"), kPrompt);
}

}  // namespace
