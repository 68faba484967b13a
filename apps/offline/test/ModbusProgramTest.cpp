// End-to-end: the Modbus keywords of the real program over telnet on the
// default model: the default map and its edits, the enable switch of a
// server without a listener, the settings, the idle diagnostics and logs;
// and repeated start and stop of the program with the server object.
#include <gtest/gtest.h>

#include <string>

#include "StartStopCycles.h"
#include "StartedProgramTest.h"

namespace {

class ModbusProgramTest : public StartedProgramTest
{
};

TEST_F(ModbusProgramTest, DefaultMapAndItsEdits)
{
    const struct
    {
        const char* line;
        const char* reply;
    } steps[] = {
        {"MODBUS.MAP 40001", "AXIS1.PL.FB"},
        {"MODBUS.MAP 40002", "AXIS1.PL.FB"},
        {"MODBUS.MAP 40023", "AXIS1.MT.MOVE#0"},
        {"MODBUS.MAP 40013", "Empty"},
        {"MODBUS.MAP 40051", "Empty"},
        {"MODBUS.MAP 40101", "DIN.STATES"},
        {"MODBUS.MAP 40301", "Error: [0060] Invalid index (out-of-range)!"},
        {"MODBUS.MAP 40010 MODBUS.INFO", "Error: [0137] Parameter is not mappable."},
        {"MODBUS.MAP 40010 AXIS1.PL.FB#2", "Error: [0060] Invalid index (out-of-range)!"},
        {"MODBUS.MAP 40010 MODBUS.DATA", "Error: [0060] Invalid index (out-of-range)!"},
        {"MODBUS.MAP 40010 MODBUS.DATA#40001", "Error: [0137] Parameter is not mappable."},
        {"MODBUS.MAP 40001 empty", "Error: [0003] Data value is invalid."},
        {"MODBUS.MAP 40001", "AXIS1.PL.FB"},
        {"MODBUS.MAP 40001 Empty", ""},
        {"MODBUS.MAP 40001", "Empty"},
        {"MODBUS.DATA 40001", "0"},
        {"MODBUS.DATA 40013", "0"},
        {"MODBUS.MAP 40013 DIN.STATES", ""},
        {"MODBUS.MAP 40013", "DIN.STATES"},
        {"MODBUS.RSTMAP", ""},
        {"MODBUS.MAP 40001", "AXIS1.PL.FB"},
        {"MODBUS.MAP 40013", "Empty"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Line(step.line), step.reply) << step.line;
    }
}

// A pair's second register serves the value read for the first; once the
// map changes, it reads its own keyword again (after a remap of both it
// answered the value of the keyword mapped before).
TEST_F(ModbusProgramTest, ARemappedPairReadsItsNewKeyword)
{
    const std::string kp = Line("AXIS1.VL.KP");
    const std::string ki = Line("AXIS1.VL.KI");
    const struct
    {
        const char* line;
        const char* reply;
    } steps[] = {
        {"AXIS1.VL.KP 0.75", ""},
        {"AXIS1.VL.KI 2.5", ""},
        {"MODBUS.MAP 40013 AXIS1.VL.KP", ""},
        {"MODBUS.MAP 40014 AXIS1.VL.KP", ""},
        {"MODBUS.DATA 40013", "0"},
        {"MODBUS.MAP 40013 AXIS1.VL.KI", ""},
        {"MODBUS.MAP 40014 AXIS1.VL.KI", ""},
        {"MODBUS.DATA 40014", "2500"},
        {"MODBUS.DATA 40013", "0"},
        {"MODBUS.MAP 40013 AXIS1.VL.KP", ""},
        {"MODBUS.MAP 40014 AXIS1.VL.KP", ""},
        {"MODBUS.DATA 40014", "750"},
        {"MODBUS.DATA 40013", "0"},
        {"MODBUS.RSTMAP", ""},
        {"MODBUS.DATA 40014", "0"},
        {"MODBUS.MAP 40013", "Empty"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Line(step.line), step.reply) << step.line;
    }
    EXPECT_EQ(Line("AXIS1.VL.KP " + kp.substr(0, kp.find(' '))), "");
    EXPECT_EQ(Line("AXIS1.VL.KI " + ki.substr(0, ki.find(' '))), "");
}

TEST_F(ModbusProgramTest, HelpOfAMapElementShowsItsText)
{
    ASSERT_EQ(Line("MODBUS.MAP 40013 ECAT.ALIAS"), "");
    const std::string head =
        "Help for: MODBUS.MAP [Array] [NV] [ReadWrite]\r\nItem type = String\r\nIndex range = [40001 to 40300]\r\n";
    EXPECT_EQ(Line("DRV.HELP MODBUS.MAP 40013"), head + "Index = 40013\r\nDefault = Empty\r\nActual value = ECAT.ALIAS");
    EXPECT_EQ(Line("DRV.HELP MODBUS.MAP 40001"),
              head + "Index = 40001\r\nDefault = AXIS1.PL.FB\r\nActual value = AXIS1.PL.FB");
    // Without an index no element is read.
    EXPECT_EQ(Line("DRV.HELP MODBUS.MAP"), head + "Default = AXIS1.PL.FB");
}

TEST_F(ModbusProgramTest, EnableSwitchAndSettings)
{
    const struct
    {
        const char* line;
        const char* reply;
    } steps[] = {
        // Enabled from the start: the same value changes nothing.
        {"MODBUS.EN 1", ""},
        // No listening socket is open, so closing it fails; the value stays.
        {"MODBUS.EN 0", "Error: [0001] Unknown Fault!"},
        {"MODBUS.EN", "0"},
        // The start-up released the server thread already: the semaphore is
        // at its maximum and the post fails; the value stays.
        {"MODBUS.EN 1", "Error: [0001] Unknown Fault!"},
        {"MODBUS.EN", "1"},
        {"MODBUS.WATCHDOG 61", "Error: [0004] Argument greater than maximum."},
        {"MODBUS.WATCHDOG", "5 [s]"},
        {"MODBUS.ERRORMODE", "1"},
        {"MODBUS.KEEPALIVE", "1"},
        {"MODBUS.ENDIAN", "0"},
        {"MODBUS.MSGLOG", "1"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Line(step.line), step.reply) << step.line;
    }
}

TEST_F(ModbusProgramTest, IdleServerDiagnosticsAndEmptyLogs)
{
    EXPECT_EQ(Line("MODBUS.INFO"), "Connection count: 0\r\nCumulative connection count: 0\r\n");
    std::string diag = "Error count: 0\r\n";
    for (int n = 0; n < 3; ++n) {
        diag += "Connection 0 state: closed\r\nConnection 0 transactions: 0\r\n"
                "Connection 0 protocol error count: 0\r\nConnection 0 execute time: 0.000000us\r\n"
                "Connection 0 time between last two requests: 0ms\r\nConnection 0 m_high_data_rate_counter: 0\r\n";
    }
    diag += "Connections refused: 0\r\nAccept error: 0\r\nTotal execute time: 0.000000us\r\n";
    EXPECT_EQ(Line("MODBUS.DIAG"), diag);
    EXPECT_EQ(Line("MODBUS.ERRORS"), "");
    EXPECT_EQ(Line("MODBUS.MSGDUMP"), "");
    EXPECT_EQ(Line("MODBUS.ERRORCOUNT"), "0");
    const std::string list = Line("DRV.LIST");
    EXPECT_NE(list.find("\r\nMODBUS.INFO\r\n"), std::string::npos);
    EXPECT_EQ(list.find("MODBUS.DIAG"), std::string::npos);
}

TEST_F(ModbusProgramTest, ListNamesArrayElementsInDecimal)
{
    const std::string list = Line("MODBUS.LIST");
    EXPECT_NE(list.find("AXIS1.PL.FB,"), std::string::npos);
    EXPECT_NE(list.find("\r\nAXIS1.MT.MOVE#0,"), std::string::npos);
    EXPECT_NE(list.find("\r\nDIN.STATES,Unsigned,32-bit,ReadOnly\r\n"), std::string::npos);
    EXPECT_EQ(list.find("MODBUS.MAP"), std::string::npos);
    EXPECT_EQ(list.find("Error"), std::string::npos);
}

TEST(ModbusProgramCyclesTest, TwentyStartStopCyclesAreClean)
{
    ExpectCleanStartStopCycles(20);
}

}  // namespace
