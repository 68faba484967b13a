// The Modbus server object: its settings keywords, the enable switch before
// the drive is operational, the diagnostics texts and MODBUS.LIST.
#include <gtest/gtest.h>

#include <string>

#include "CSocketWin.h"
#include "ModbusTestDrive.h"

namespace Modbus {

TEST(CModbusTest, SettingsReachEveryConnectionRecord)
{
    ModbusTestDrive drive;
    drive.Generate();
    const struct
    {
        const char* line;
        const char* reply;
    } steps[] = {
        {"MODBUS.WATCHDOG", "5 [s]"},
        {"MODBUS.WATCHDOG 61", "Error: [0004] Argument greater than maximum."},
        {"MODBUS.WATCHDOG", "5 [s]"},
        {"MODBUS.WATCHDOG 0", ""},
        {"MODBUS.WATCHDOG", "0 [s]"},
        {"MODBUS.ERRORMODE", "1"},
        {"MODBUS.ERRORMODE 2", "Error: [0004] Argument greater than maximum."},
        {"MODBUS.ERRORMODE 0", ""},
        {"MODBUS.KEEPALIVE", "1"},
        {"MODBUS.KEEPALIVE 0", ""},
        {"MODBUS.KEEPALIVE", "0"},
        {"MODBUS.ENDIAN", "0"},
        {"MODBUS.ENDIAN 1", ""},
        {"MODBUS.ENDIAN", "1"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(drive.Reply(step.line), step.reply) << step.line;
    }
    EXPECT_EQ(drive.modbus.GetMemoryMap().GetEndian(), LowWordFirst);
    for (std::size_t n = 0; n < CModbus::CONNECTION_COUNT; ++n) {
        EXPECT_EQ(drive.modbus.GetConnection(n).GetWatchdogTime(), 0);
        EXPECT_FALSE(drive.modbus.GetConnection(n).GetErrorModeFlag());
    }
    EXPECT_EQ(drive.modbus.SetWatchdogTime(60), STATUS_SUCCESS);
    EXPECT_EQ(drive.modbus.SetWatchdogTime(61), CmdStatus::AboveMaximum);
    EXPECT_EQ(drive.Reply("MODBUS.ERRORMODE 1"), "");
    for (std::size_t n = 0; n < CModbus::CONNECTION_COUNT; ++n) {
        EXPECT_EQ(drive.modbus.GetConnection(n).GetWatchdogTime(), 60);
        EXPECT_TRUE(drive.modbus.GetConnection(n).GetErrorModeFlag());
    }
}

TEST(CModbusTest, EnableNeedsTheSocketLayerAndWaitsForTheDrive)
{
    ModbusTestDrive drive;
    drive.Generate();
    // Without a socket layer nothing is stored.
    EXPECT_EQ(drive.Reply("MODBUS.EN 0"), "Error: [0001] Unknown Fault!");
    EXPECT_EQ(drive.Reply("MODBUS.EN"), "1");
    // Before the drive is operational the value is only stored.
    drive.modbus.SetSocketLayer(&vrx_sockets::CSocketWin::Instance());
    EXPECT_EQ(drive.Reply("MODBUS.EN 0"), "");
    EXPECT_EQ(drive.Reply("MODBUS.EN"), "0");
    EXPECT_EQ(drive.Reply("MODBUS.EN 1"), "");
    EXPECT_EQ(drive.modbus.GetListeningSocket(), -1);
}

TEST(CModbusTest, InfoAndDiagnosticsOfAnIdleServer)
{
    ModbusTestDrive drive;
    drive.Generate();
    EXPECT_EQ(drive.Reply("MODBUS.INFO"), "Connection count: 0\r\nCumulative connection count: 0\r\n");
    std::string diag = "Error count: 0\r\n";
    for (int n = 0; n < 3; ++n) {
        diag += "Connection 0 state: closed\r\nConnection 0 transactions: 0\r\n"
                "Connection 0 protocol error count: 0\r\nConnection 0 execute time: 0.000000us\r\n"
                "Connection 0 time between last two requests: 0ms\r\nConnection 0 m_high_data_rate_counter: 0\r\n";
    }
    diag += "Connections refused: 0\r\nAccept error: 0\r\nTotal execute time: 0.000000us\r\n";
    EXPECT_EQ(drive.Reply("MODBUS.DIAG"), diag);
    EXPECT_EQ(drive.Reply("MODBUS.MSGDUMP"), "");
}

TEST(CModbusTest, ListShowsMappableKeywordsWithTheirAttributes)
{
    ModbusTestDrive drive;
    drive.Add(new ModbusTestKeyword(2001, "TEST.A.ARRAY", ATT_INT16 | ATT_SIGNED | ATT_ARRAY));
    drive.Add(new ModbusTestKeyword(2002, "TEST.B.FIXED", ATT_INT64 | ATT_FLOAT | ATT_READONLY));
    drive.Add(new ModbusTestKeyword(2003, "TEST.C.IEEE", ATT_FLOAT_IEEE));
    drive.Add(new ModbusTestKeyword(2004, "TEST.D.ACTION", ATT_ACTION));
    drive.Add(new ModbusTestKeyword(2005, "TEST.E.UNSIGNED", ATT_INT32));
    drive.Add(new ModbusTestKeyword(2006, "TEST.F.NOWIDTH", 0));
    drive.Add(new ModbusTestKeyword(2007, "TEST.G.TEXT", ATT_STRING));
    drive.Generate();

    drive.reply.SetNumberFormat(CCharBuf::kModeHex);
    const std::string list = drive.Reply("MODBUS.LIST");
    EXPECT_EQ(drive.reply.GetSignedMode(), CCharBuf::kModeHex);
    const std::string tests = list.substr(list.find("TEST."), list.rfind("TEST.") - list.find("TEST."));
    EXPECT_EQ(tests, "TEST.A.ARRAY#1,Signed,16-bit,ReadWrite\r\n"
                     "TEST.A.ARRAY#2,Signed,16-bit,ReadWrite\r\n"
                     "TEST.A.ARRAY#3,Signed,16-bit,ReadWrite\r\n"
                     "TEST.B.FIXED,Float,32-bit,ReadOnly\r\n"
                     "TEST.C.IEEE,Float,32-bit,ReadWrite\r\n"
                     "TEST.D.ACTION,ActionCommand,16-bit,ReadWrite\r\n"
                     "TEST.E.UNSIGNED,Unsigned,32-bit,ReadWrite\r\n");
    EXPECT_EQ(list.substr(list.rfind("TEST.")), "TEST.F.NOWIDTH,Unsigned,unknown,ReadWrite\r\n");
    // The server's own keywords that cannot be mapped are left out.
    for (const char* name : {"MODBUS.DATA", "MODBUS.RSTMAP", "MODBUS.INFO", "MODBUS.MAP", "MODBUS.DIAG"}) {
        EXPECT_EQ(list.find(std::string(name) + ","), std::string::npos) << name;
        EXPECT_EQ(list.find(std::string(name) + "#"), std::string::npos) << name;
    }
    EXPECT_NE(list.find("\r\nMODBUS.EN,Unsigned,16-bit,ReadWrite\r\n"), std::string::npos);
}

}  // namespace Modbus
