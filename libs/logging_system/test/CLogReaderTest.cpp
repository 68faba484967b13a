#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLogEntryFromThread.h"
#include "CLogReaderFlash.h"
#include "CLogReaderSD.h"
#include "CLogReaderUart.h"
#include "Checksums.h"
#include "ISDCardLogTarget.h"
#include "ScopedLogCapture.h"

namespace {

class CSdLog : public ISDCardLogTarget
{
public:
    void AppendLogText(const char* text) override { texts.emplace_back(text); }
    EStatus CloseLogFile() override
    {
        ++closes;
        return 0;
    }
    std::vector<std::string> texts;
    int closes = 0;
};

CLogEntryFromThread LogReaderEntry(const char* message)
{
    CLogEntryFromThread entry;
    entry.SetSource(Log::Thread);
    entry.SetLevel(Log::Error);
    entry.SetLine(12);
    entry.SetPath("core/src/CCore", 20);
    entry.SetMessage(message, 200);
    return entry;
}

}  // namespace

TEST(CLogReaderTest, SdReaderAppendsEntryAndOverrunTexts)
{
    CSdLog sd;
    CLogReaderSD reader(&sd);
    EXPECT_EQ(reader.GetSourceFilter(), 4);
    EXPECT_EQ(reader.GetMaxLevel(), 5);
    reader.Write(LogReaderEntry("100% done %s"));
    reader.QueueOverrun(3);
    reader.Flush();
    ASSERT_EQ(sd.texts.size(), 2u);
    EXPECT_EQ(sd.texts[0], " (00d:00h:00m:00s:000ms:000us) (Thread) (Error) core/src/CCore:12: 100% done %s\n");
    EXPECT_EQ(sd.texts[1], " (queue overrun - 3 logs lost)\n");
    EXPECT_EQ(sd.closes, 1);

    CLogReaderSD detached(nullptr);  // no SD-card manager yet: texts are dropped
    detached.Write(LogReaderEntry("x"));
    detached.Flush();
    CLogReaderUart uart;
    uart.Write(LogReaderEntry("%n%n%s"));
    uart.QueueOverrun(1);
}

TEST(CLogReaderTest, DecodingKeepsThePreviousSourceOrLevelWhenInvalid)
{
    ScopedLogCapture log;
    std::uint8_t record[CLogEntry::RECORD_BUFFER_SIZE];
    std::size_t length = 0;
    ASSERT_TRUE(CLogEntry::Serialize(LogReaderEntry("abc"), record, length));

    CLogEntryFromThread decoded;
    ASSERT_TRUE(decoded.Deserialize(record, length));
    EXPECT_EQ(decoded.GetSource(), Log::Thread);
    EXPECT_EQ(decoded.GetLevel(), Log::Error);
    EXPECT_STREQ(decoded.GetMessage(), "abc");
    EXPECT_STREQ(decoded.GetPath(), "core/src/CCore");

    // Source 6 and level 9, checksum made to match.
    record[10] = 0x69;
    const std::uint16_t sum = Fletcher16(record, length - 3, 0);
    record[length - 3] = static_cast<std::uint8_t>(sum);
    record[length - 2] = static_cast<std::uint8_t>(sum >> 8);
    ASSERT_TRUE(decoded.Deserialize(record, length));
    EXPECT_EQ(decoded.GetSource(), Log::Thread);
    EXPECT_EQ(decoded.GetLevel(), Log::Error);
    EXPECT_TRUE(log.Contains("CLogEntryFromThread:109: Error Source is invalid (6)"));
    EXPECT_TRUE(log.Contains("CLogEntryFromThread:118: Error Level is invalid (9)"));

    EXPECT_FALSE(decoded.Deserialize(record, length - 1));  // truncated
    record[length - 1] = 0x01;
    EXPECT_FALSE(decoded.Deserialize(record, length));  // no terminator
    EXPECT_FALSE(decoded.Deserialize(nullptr, 100));
}
