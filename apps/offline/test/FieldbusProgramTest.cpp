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

// The named fieldbus velocity command of the EtherCAT drive's axis: reads and
// writes reach the axis's fieldbus velocity command in the axis's velocity
// units, with its limits. Every model the program offers is a one-axis
// EtherCAT drive, so there is no second axis to ask.
TEST_F(FieldbusProgramTest, AxisFieldbusVelocityCommand)
{
    struct Case
    {
        const char* line;
        const char* reply;
    };
    for (const Case c : {Case{"AXIS1.FBUS.VL.CMD", "0.000 [rpm]"}, Case{"AXIS1.FBUS.VL.CMD 100", ""},
                         Case{"AXIS1.FBUS.VL.CMD", "100.000 [rpm]"}, Case{"AXIS1.FBUS.VL.CMD -100.5", ""},
                         Case{"AXIS1.FBUS.VL.CMD", "-100.500 [rpm]"},
                         Case{"AXIS1.FBUS.VL.CMD 40000", "Error: [0004] Argument greater than maximum."},
                         Case{"AXIS1.FBUS.VL.CMD -40000", "Error: [0006] Argument less than minimum."},
                         Case{"AXIS1.FBUS.VL.CMD abc", "Error: [0086] Wrong argument for parameter."},
                         Case{"AXIS1.FBUS.VL.CMD", "-100.500 [rpm]"},
                         Case{"DRV.HELP AXIS1.FBUS.VL.CMD",
                              "Help for: AXIS1.FBUS.VL.CMD [Float] [ReadWrite]\r\nMinval = -30000.000\r\n"
                              "Maxval = 30000.000\r\nDefault = 0.000\r\nActual value = -100.500 [rpm]"},
                         Case{"AXIS2.FBUS.VL.CMD", "Error: [0085] Command was not found."},
                         Case{"AXIS1.FBUS.VL.CMD 0", ""}, Case{"AXIS1.FBUS.VL.CMD", "0.000 [rpm]"}}) {
        EXPECT_EQ(Line(c.line), c.reply) << c.line;
    }
}

TEST(FieldbusProgramCyclesTest, TwentyStartsAndStopsOfTheEtherCatDrive)
{
    ExpectCleanStartStopCycles(20);
}

}  // namespace
