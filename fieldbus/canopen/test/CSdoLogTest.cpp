// The SDO log: what it records in each mode, the lines of its dump and the
// texts of the SDO abort codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CollectingReply.h"
#include "CRunTime.h"
#include "CSdoLog.h"

namespace CanOpen {
namespace {

// The dump split into its lines (each ends with CR LF).
std::vector<std::string> SdoLogTest_Lines(const CSdoLog& log)
{
    CollectingReply buffer;
    EXPECT_EQ(log.Dump(buffer), STATUS_SUCCESS);
    std::vector<std::string> lines;
    const std::string text = buffer.Text();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// An upload request of object 0x2000 + n, so that each request is known by its index.
std::vector<std::uint8_t> SdoLogTest_Upload(std::uint32_t n)
{
    return {0x40, static_cast<std::uint8_t>(n & 0xFFU), static_cast<std::uint8_t>(0x20U + (n >> 8)), 0x00};
}

std::string SdoLogTest_IndexText(std::uint32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "(%04xh:00h)", static_cast<unsigned>(0x2000U + n));
    return text;
}

void SdoLogTest_Requests(CSdoLog& log, std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t n = first; n <= last; ++n) {
        const auto request = SdoLogTest_Upload(n);
        log.LogRequest(request.data(), request.size());
    }
}

TEST(CanOpenSdoLog, PrintsOneLinePerExchangeWithItsTimeAndResponse)
{
    CRunTime run_time;
    *run_time.GetRunTimeAddress() = 75;
    CSdoLog log(nullptr);
    log.SetTimeSource(&run_time);

    const std::uint8_t write[] = {0x2B, 0x17, 0x10, 0x00, 0xE8, 0x03, 0x00, 0x00};
    const std::uint8_t download_response[] = {0x60, 0x17, 0x10, 0x00, 0, 0, 0, 0};
    log.LogRequest(write, sizeof write);
    log.LogResponse(download_response, sizeof download_response);

    *run_time.GetRunTimeAddress() = 90061;  // 1 day, 1 hour, 1 minute, 1 second
    const std::uint8_t read[] = {0x40, 0x00, 0x60, 0x01, 0, 0, 0, 0};
    const std::uint8_t abort[] = {0x80, 0x00, 0x60, 0x01, 0x00, 0x00, 0x02, 0x06};
    log.LogRequest(read, sizeof read);
    log.LogResponse(abort, sizeof abort);

    const std::uint8_t upload_response[] = {0x43, 0x00, 0x60, 0x02, 0x11, 0x22, 0x33, 0x44};
    const std::uint8_t read2[] = {0x40, 0x00, 0x60, 0x02, 0, 0, 0, 0};
    log.LogRequest(read2, sizeof read2);
    log.LogResponse(upload_response, sizeof upload_response);

    const std::uint8_t abort_request[] = {0x80, 0x00, 0x60, 0x00, 0x11, 0x00, 0x09, 0x06};
    log.LogRequest(abort_request, sizeof abort_request);

    // A download segment shows its data from byte 1 and no index.
    const std::uint8_t segment[] = {0x00, 0x41, 0x42, 0x43, 0x44};
    log.LogRequest(segment, sizeof segment);

    const std::vector<std::string> expected = {
        "0d:00h:01m:15s: Write (0x2b) (1017h:00h) Data: 0xe8 0x03 0x00 0x00 ",
        "1d:01h:01m:01s: Read  (0x40) (6000h:01h) - Error 0x06020000 Object doesn't exist",
        "1d:01h:01m:01s: Read  (0x40) (6000h:02h) - Read Data: 0x11 0x22 0x33 0x44 ",
        "1d:01h:01m:01s: Abort (0x80) (6000h:00h) Data: 0x11 0x00 0x09 0x06 - No Response",
        "1d:01h:01m:01s: Write (0x00) Data: 0x41 0x42 0x43 0x44 - No Response",
    };
    EXPECT_EQ(SdoLogTest_Lines(log), expected);
}

TEST(CanOpenSdoLog, DumpRestoresTheBuffersNumberFormat)
{
    CSdoLog log(nullptr);
    SdoLogTest_Requests(log, 1, 1);
    CollectingReply buffer;
    buffer.SetNumberFormat(CCharBuf::kModePrintf);
    EXPECT_EQ(log.Dump(buffer), STATUS_SUCCESS);
    EXPECT_EQ(buffer.SetNumberFormat(CCharBuf::kModeDecimal), CCharBuf::kModePrintf);
}

TEST(CanOpenSdoLog, RolloverKeepsTheLastHundredOldestFirst)
{
    struct Case
    {
        std::uint32_t requests;
        std::uint32_t first_shown;
    };
    for (const Case c : {Case{150, 51}, Case{199, 100}, Case{100, 1}, Case{7, 1}}) {
        SCOPED_TRACE(c.requests);
        CSdoLog log(nullptr);
        SdoLogTest_Requests(log, 1, c.requests);
        const auto lines = SdoLogTest_Lines(log);
        ASSERT_EQ(lines.size(), std::min<std::uint32_t>(c.requests, 100));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(SdoLogTest_IndexText(c.first_shown + static_cast<std::uint32_t>(i))),
                      std::string::npos)
                << lines[i];
        }
    }
}

TEST(CanOpenSdoLog, StopOnFillKeepsTheFirstHundredAndTheLastResponse)
{
    CSdoLog log(nullptr);
    log.SetMode(CSdoLog::StopOnFill);
    SdoLogTest_Requests(log, 1, 100);
    const std::uint8_t response[] = {0x43, 0, 0, 0, 1, 2, 3, 4};
    log.LogResponse(response, sizeof response);
    SdoLogTest_Requests(log, 101, 101);
    log.LogResponse(response, sizeof response);

    const auto lines = SdoLogTest_Lines(log);
    ASSERT_EQ(lines.size(), 100U);
    EXPECT_NE(lines.front().find(SdoLogTest_IndexText(1)), std::string::npos);
    EXPECT_NE(lines.back().find(SdoLogTest_IndexText(100)), std::string::npos);
    EXPECT_NE(lines.back().find("- Read Data: 0x01 0x02 0x03 0x04 "), std::string::npos);
    EXPECT_EQ(log.GetEntry(0).response_length, 0U);

    // Off and on again: the log starts over at entry 0.
    log.SetEnabled(false);
    log.SetEnabled(true);
    SdoLogTest_Requests(log, 7, 7);
    const auto restarted = SdoLogTest_Lines(log);
    ASSERT_EQ(restarted.size(), 1U);
    EXPECT_NE(restarted[0].find(SdoLogTest_IndexText(7)), std::string::npos);
}

TEST(CanOpenSdoLog, DropsWhatItCannotKeep)
{
    CSdoLog log(nullptr);
    const std::uint8_t response[] = {0x60, 0, 0, 0, 0, 0, 0, 0};
    // A response without a request.
    log.LogResponse(response, sizeof response);
    EXPECT_TRUE(SdoLogTest_Lines(log).empty());
    EXPECT_EQ(log.GetEntry(CSdoLog::ENTRIES - 1).response_length, 0U);

    // A disabled log changes nothing.
    log.SetEnabled(false);
    SdoLogTest_Requests(log, 1, 3);
    log.LogResponse(response, sizeof response);
    EXPECT_EQ(log.GetWritePosition(), 0U);
    EXPECT_EQ(log.GetEntry(0).request_length, 0U);
    log.SetEnabled(true);

    // 40 request bytes keep 32; 24 keep 24.
    std::vector<std::uint8_t> long_request(40, 0x23);
    log.LogRequest(long_request.data(), long_request.size());
    log.LogRequest(long_request.data(), 24);
    EXPECT_EQ(log.GetEntry(0).request_length, 32U);
    EXPECT_EQ(log.GetEntry(1).request_length, 24U);
    std::vector<std::uint8_t> long_response(40, 0x60);
    log.LogResponse(long_response.data(), long_response.size());
    EXPECT_EQ(log.GetEntry(1).response_length, 32U);
}

TEST(CanOpenSdoLog, AbortCodeTexts)
{
    const std::vector<std::pair<std::uint32_t, const char*>> texts = {
        {0x05040000, "SDO Timeout"},
        {0x05040001, "Command specifier invalid"},
        {0x05040002, "Invalid block size"},
        {0x05040004, "Invalid block CRC"},
        {0x05040005, "Out of memory"},
        {0x06010000, "Access not permitted"},
        {0x06010001, "Object not readable"},
        {0x06010002, "Object not writeable"},
        {0x06020000, "Object doesn't exist"},
        {0x06040041, "Invalid PDO mapping"},
        {0x06040042, "PDO length exceeded"},
        {0x06040043, "Parameter incompatible"},
        {0x06060000, "Hardware fault"},
        {0x06070010, "Wrong size"},
        {0x06090011, "Sub-index doesn't exist"},
        {0x06090030, "Value out of range"},
        {0x06090031, "Value too high"},
        {0x06090032, "Value too low"},
        {0x060A0023, "No Resources available"},
        {0x08000001, "Generic error1"},
        {0x08000005, "Generic error5"},
        {0x08000009, "Generic error9"},
        {0x0800000A, "Generic error10"},
        {0x0800000B, "Generic error11"},
        {0x08000020, "Invalid transaction mode"},
        {0x08000021, "Access denied"},
        {0x08000022, "Wrong device state"},
        {0x08000024, "SDO no data available"},
        {0x08000000, "Generic error"},
        {0x0800000C, "Generic error"},
        {0x05040003, "Generic error"},
        {0, "Generic error"},
    };
    for (const auto& [code, text] : texts) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(SdoAbortCodeText(code), text);
    }
}

}  // namespace
}  // namespace CanOpen
