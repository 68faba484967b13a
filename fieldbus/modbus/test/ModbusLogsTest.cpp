// The Modbus error and message logs: ring order, counts, line formats, the
// wrapped dump and the message-log switch.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CRunTime.h"
#include "ModbusTestDrive.h"

namespace Modbus {

namespace {

constexpr std::uint32_t kModbusLogsDay = 86400;

std::string ModbusLogsErrorLine(std::uint32_t seconds, const char* direction, int reg, const char* tail)
{
    char line[200];
    std::snprintf(line, sizeof line, "(%.2dd:%.2dh:%.2dm:%.2ds) %s %d: Modbus error code 36 (Deferred Error)%s\r\n",
                  static_cast<int>(seconds / 86400), static_cast<int>(seconds % 86400 / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60), direction, reg, tail);
    return line;
}

}  // namespace

TEST(ModbusLogsTest, ErrorLogKeepsTheLastTwentyOldestFirst)
{
    ModbusTestDrive drive;
    drive.Generate();
    CErrorLog& log = drive.modbus.GetErrorLog();
    EXPECT_EQ(drive.Reply("MODBUS.ERRORS"), "");
    EXPECT_EQ(drive.Reply("MODBUS.ERRORCOUNT"), "0");
    for (std::uint16_t n = 1; n <= 25; ++n) {
        log.Add(0, n, 0, 0);
    }
    std::string expected;
    for (int n = 6; n <= 25; ++n) {
        expected += ModbusLogsErrorLine(0, "Read", 40001 + n, "");
    }
    EXPECT_EQ(drive.Reply("MODBUS.ERRORS"), expected);
    EXPECT_EQ(drive.Reply("MODBUS.ERRORCOUNT"), "25");
    EXPECT_EQ(drive.Reply("MODBUS.DIAG").substr(0, 16), "Error count: 20\r");
    EXPECT_EQ(drive.Reply("MODBUS.CLRERRORS"), "");
    EXPECT_EQ(drive.Reply("MODBUS.ERRORCOUNT"), "0");
    EXPECT_EQ(drive.Reply("MODBUS.ERRORS"), "");

    // The total count is 16 bits wide.
    for (std::uint32_t n = 0; n < 65536; ++n) {
        log.Add(0, 0, 0, 0);
    }
    EXPECT_EQ(log.GetErrorCount(), 0);
    EXPECT_EQ(log.GetEntryCount(), CErrorLog::CAPACITY);
}

TEST(ModbusLogsTest, ErrorLinesShowTimeDirectionRegisterAndStatus)
{
    ModbusTestDrive drive;
    drive.Generate();
    CRunTime clock;
    CErrorLog& log = drive.modbus.GetErrorLog();
    log.SetClock(&clock);
    *clock.GetRunTimeAddress() = kModbusLogsDay + 3600 + 60 + 1;
    log.Add(1, 9, 0, CmdStatus::InvalidData);
    *clock.GetRunTimeAddress() = 100 * kModbusLogsDay + 59;
    log.Add(0, 299, 0, 0);
    log.Add(7, 0, 0, 400);
    EXPECT_EQ(drive.Reply("MODBUS.ERRORS"),
              "(01d:01h:01m:01s) Write 40010: Modbus error code 36 (Deferred Error), Error 3 (Data value is invalid.)\r\n"
              "(100d:00h:00m:59s) Read 40300: Modbus error code 36 (Deferred Error)\r\n"
              "(100d:00h:00m:59s) Write 40001: Modbus error code 36 (Deferred Error), Error 400 (Error)\r\n");
}

TEST(ModbusLogsTest, ErrorCodeNames)
{
    const struct
    {
        std::uint8_t code;
        const char* name;
    } cases[] = {
        {0, "Ok"},
        {6, "Server Device Busy"},
        {7, "Memory Parity Error"},
        {8, "Gateway Path Unavailable"},
        {9, "Gateway Target Device Failed To Response"},
        {10, "Unknown Modbus::ErrorCode"},
        {33, "Register Not Mapped"},
        {35, "Invalid Length"},
        {36, "Deferred Error"},
        {50, "Unknown Modbus::ErrorCode"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ErrorCodeName(c.code), c.name) << int(c.code);
    }
}

TEST(ModbusLogsTest, MessageLinesAreDecimalInAnyNumberMode)
{
    ModbusTestDrive drive;
    CRunTime clock;
    CMessageLog& log = drive.modbus.GetMessageLog();
    log.SetClock(&clock);
    *clock.GetRunTimeAddress() = 59;
    const std::uint8_t received[] = {0, 1, 255};
    log.Add(received, sizeof received, inet_addr("127.0.0.1"), 5000, false);
    *clock.GetRunTimeAddress() = kModbusLogsDay + 2 * 3600 + 3 * 60 + 4;
    std::vector<std::uint8_t> long_message(40, 17);
    log.Add(long_message.data(), long_message.size(), inet_addr("10.1.2.3"), 502, true);

    CollectingReply output(4096);
    output.SetNumberFormat(CCharBuf::kModeHex);
    EXPECT_EQ(log.Print(output), STATUS_SUCCESS);
    std::string sent = "(1d:2h:3m:4s):";
    for (int i = 0; i < CMessageLog::DATA_SIZE; ++i) {
        sent += " 17";
    }
    EXPECT_EQ(output.Text(), "(0d:0h:0m:59s): 0 1 255 from 127.0.0.1:5000\r\n" + sent + " to 10.1.2.3:502\r\n");
    EXPECT_EQ(output.GetSignedMode(), CCharBuf::kModeHex);
}

TEST(ModbusLogsTest, WrappedDumpStartsAtTheNextPosition)
{
    for (std::uint16_t next = 0; next < CMessageLog::CAPACITY; ++next) {
        SCOPED_TRACE(next);
        CMessageLog log;
        for (std::uint16_t n = 0; n < CMessageLog::CAPACITY + next; ++n) {
            const auto byte = static_cast<std::uint8_t>(n);
            log.Add(&byte, 1, 0, 0, false);
        }
        std::string expected;
        for (int n = next; n < CMessageLog::CAPACITY + next; ++n) {
            expected += "(0d:0h:0m:0s): " + std::to_string(n) + " from 0.0.0.0:0\r\n";
        }
        CollectingReply output(4096);
        (void)log.Print(output);
        EXPECT_EQ(output.Text(), expected);
    }
}

TEST(ModbusLogsTest, SwitchingLoggingOnAgainEmptiesTheLog)
{
    ModbusTestDrive drive;
    drive.Generate();
    CMessageLog& log = drive.modbus.GetMessageLog();
    const std::uint8_t byte = 3;
    for (int n = 0; n < 21; ++n) {
        log.Add(&byte, 1, 0, 0, false);
    }
    const std::string line = "(0d:0h:0m:0s): 3 from 0.0.0.0:0\r\n";
    std::string all;
    for (int n = 0; n < 20; ++n) {
        all += line;
    }
    EXPECT_EQ(drive.Reply("MODBUS.MSGLOG"), "1");
    EXPECT_EQ(drive.Reply("MODBUS.MSGLOG 1"), "");
    EXPECT_EQ(drive.Reply("MODBUS.MSGDUMP"), all);
    EXPECT_EQ(drive.Reply("MODBUS.MSGLOG 0"), "");
    log.Add(&byte, 1, 0, 0, false);
    EXPECT_EQ(drive.Reply("MODBUS.MSGDUMP"), all) << "nothing is logged while off; the entries stay";
    EXPECT_EQ(drive.Reply("MODBUS.MSGLOG 1"), "");
    EXPECT_EQ(drive.Reply("MODBUS.MSGDUMP"), "");
    log.Add(&byte, 1, 0, 0, false);
    EXPECT_EQ(drive.Reply("MODBUS.MSGDUMP"), line);
}

}  // namespace Modbus
