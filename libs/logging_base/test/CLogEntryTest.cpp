#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CLogEntry.h"
#include "CLogEntryFromIsr.h"
#include "CLogEntryFromThread.h"
#include "FormatElapsedTime.h"
#include "Log.h"

namespace {

CLogEntryFromThread MakeEntry(std::uint64_t ns, std::uint8_t source, std::uint8_t level, const char* path,
                              std::uint32_t line, const char* message)
{
    CLogEntryFromThread entry;
    entry.SetTimeStamp(ns);
    entry.SetSource(source);
    entry.SetLevel(level);
    entry.SetLine(line);
    entry.SetPath(path, std::strlen(path));
    entry.SetMessage(message, std::strlen(message));
    return entry;
}

std::string Text(const CLogEntry& entry)
{
    char out[256];
    std::memset(out, 'z', sizeof(out));
    CLogEntry::Format(entry, out);
    EXPECT_EQ(out[254], '\0');
    return out;
}

}  // namespace

TEST(CLogEntryTest, EntryTexts)
{
    const struct {
        std::uint64_t ns;
        std::uint8_t source;
        std::uint8_t level;
        const char* expected;
    } cases[] = {
        {90'061'001'002'000ull, Log::Thread, Log::Info,
         " (01d:01h:01m:01s:001ms:002us) (Thread) (Info) base/src/CFoo:17: msg\n"},
        {0, Log::Fieldbus, Log::Critical, " (00d:00h:00m:00s:000ms:000us) (Fieldbus) (Critical) base/src/CFoo:17: msg\n"},
        {100ull * 86'400'000'000'000ull, Log::ISR, Log::Debug,
         " (100d:00h:00m:00s:000ms:000us) (ISR) (Debug) base/src/CFoo:17: msg\n"},
        {1'999, Log::SafetyDevice, Log::Error, " (00d:00h:00m:00s:000ms:001us) msg\n"},
        {0, 7, 9, " (00d:00h:00m:00s:000ms:000us) (unknown) (unknown) base/src/CFoo:17: msg\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(MakeEntry(c.ns, c.source, c.level, "base/src/CFoo", 17, "msg")), c.expected);
    }
}

TEST(CLogEntryTest, ElapsedTimeSplit)
{
    const SElapsedTime t = FormatElapsedTime(90'061'001'002'999ull);
    EXPECT_EQ(t.days, 1);
    EXPECT_EQ(t.hours, 1);
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.milliseconds, 1);
    EXPECT_EQ(t.microseconds, 2);
}

TEST(CLogEntryTest, LongTextIsCutAt254Characters)
{
    const std::string message(400, 'm');
    const std::string text = Text(MakeEntry(0, Log::Thread, Log::Info, "p", 1, message.c_str()));
    EXPECT_EQ(text.size(), 254u);
}

TEST(CLogEntryTest, ThreadEntryKeepsAtMost254And49Characters)
{
    const std::string long_text(300, 'a');
    CLogEntryFromThread entry;
    EXPECT_STREQ(entry.GetMessage(), "");
    EXPECT_STREQ(entry.GetPath(), "");
    entry.SetMessage(long_text.c_str(), long_text.size());
    entry.SetPath(long_text.c_str(), long_text.size());
    EXPECT_EQ(std::strlen(entry.GetMessage()), 254u);
    EXPECT_EQ(std::strlen(entry.GetPath()), 49u);
    entry.SetPath("abcdef", 3);
    EXPECT_STREQ(entry.GetPath(), "abc");
}

TEST(CLogEntryTest, IsrEntryMessages)
{
    CLogEntryFromIsr entry;
    EXPECT_STREQ(entry.GetMessage(), "unknown");  // a fresh entry is outside the table
    entry.SetMessageNumber(14);
    EXPECT_STREQ(entry.GetMessage(), "Thread watchdog fault set because timeout.");
    EXPECT_STREQ(entry.GetPath(), "CThreadWatchdog");
    entry.SetValue(0xBEEF);
    entry.SetHasValue(true);
    EXPECT_STREQ(entry.GetMessage(), "Thread watchdog fault set because timeout. (0xbeef)");
    entry.SetHasValue(false);
    entry.SetText("S->D: 01 ");
    entry.SetHasText(true);
    EXPECT_STREQ(entry.GetMessage(), "S->D: 01 ");
    EXPECT_STREQ(CLogEntryFromIsr::MessageText(31), "Debug message 4");
    EXPECT_STREQ(CLogEntryFromIsr::MessageFile(31), "Debug class");
    EXPECT_STREQ(CLogEntryFromIsr::MessageText(0), "Action table: Fail to start the motion task");
}
