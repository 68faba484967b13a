// End-to-end: the fieldbus keywords of the default (EtherCAT) model over
// telnet, and repeated starts and stops of the program's drive.
#include <gtest/gtest.h>

#include "StartStopCycles.h"

#include <string>

#include "StartedProgramTest.h"

namespace {

class FieldbusProgramTest : public StartedProgramTest
{
};

TEST_F(FieldbusProgramTest, FieldbusKeywordsOfTheEtherCatDrive)
{
    EXPECT_EQ(Line("FBUS.TYPE"), "2");
    EXPECT_EQ(Line("FBUS.TYPE 3"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD"), "2000 [us]");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 1000"), "");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD"), "1000 [us]");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 1250"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD"), "1000 [us]");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD 2000"), "");
    EXPECT_EQ(Line("CANOPEN.SAMPLEPERIOD"), "2000 [us]");
    EXPECT_EQ(Line("EIP.SAMPLEPERIOD"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Line("PROFINET.SAMPLEPERIOD"), "Error: [0085] Command was not found.");
    const std::string info = Line("DRV.INFO");
    EXPECT_NE(info.find("DHCP Server           : 0.0.0.0\r\n\r\nEoE\r\nNot configured\r\n"), std::string::npos)
        << info;
}

TEST(FieldbusProgramCyclesTest, TwentyStartsAndStopsOfTheEtherCatDrive)
{
    ExpectCleanStartStopCycles(20);
}

}  // namespace
