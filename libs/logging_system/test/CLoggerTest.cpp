#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CLogEntryFromThread.h"
#include "CLogPublisher.h"
#include "CLogPublisherISR.h"
#include "CLogPublisherThreadOffline.h"
#include "CLogReader.h"
#include "CLogger.h"

namespace {

// A publisher whose pass holds a fixed list of entries.
class CListPublisher : public CLogPublisher
{
public:
    CListPublisher(std::vector<CLogEntryFromThread> entries, std::uint32_t lost = 0)
        : CLogPublisher(0, 15, 15), m_entries(std::move(entries)), m_lost(lost) {}
    void BeginRead() override { m_index = 0; }
    bool IsEmpty() override { return m_index >= m_entries.size(); }
    const CLogEntry& CurrentEntry() override { return m_entries[m_index]; }
    void Next() override { ++m_index; }
    std::uint32_t LostCount() override { return m_lost; }

private:
    std::vector<CLogEntryFromThread> m_entries;
    std::size_t m_index = 0;
    std::uint32_t m_lost;
};

class CRecordingReader : public CLogReader
{
public:
    using CLogReader::CLogReader;
    void QueueOverrun(std::uint32_t lost) override { seen.push_back("overrun " + std::to_string(lost)); }
    void Attach() override {}
    void Flush() override { ++flushes; }
    void Write(const CLogEntry& entry) override { seen.emplace_back(entry.GetMessage()); }
    std::vector<std::string> seen;
    int flushes = 0;
};

CLogEntryFromThread LoggerEntry(const char* message, std::uint64_t stamp, std::uint8_t source = Log::Thread,
                          std::uint8_t level = Log::Info)
{
    CLogEntryFromThread entry;
    entry.SetMessage(message, 100);
    entry.SetTimeStamp(stamp);
    entry.SetSource(source);
    entry.SetLevel(level);
    return entry;
}

}  // namespace

TEST(CLoggerTest, DrainMergesByTimeStampAndFiltersPerReader)
{
    CListPublisher first({LoggerEntry("a1", 10), LoggerEntry("a2", 30, Log::ISR, Log::Error)}, 2);
    CListPublisher second({LoggerEntry("b1", 10, Log::Thread, Log::Warning), LoggerEntry("b2", 20, Log::Thread, Log::Debug)});
    CLogger logger;
    logger.AddPublisher(&first);
    logger.AddPublisher(&second);
    CRecordingReader all;
    CRecordingReader thread_warnings(Log::Thread, Log::Warning);
    logger.AddReader(&all);
    logger.AddReader(&thread_warnings);

    logger.Drain();
    EXPECT_EQ(all.seen, (std::vector<std::string>{"overrun 2", "a1", "b1", "b2", "a2"}));
    EXPECT_EQ(thread_warnings.seen, (std::vector<std::string>{"overrun 2", "b1"}));
    EXPECT_EQ(all.flushes, 0);

    logger.SetFlush(true);
    logger.Drain();
    EXPECT_EQ(all.flushes, 1);
    EXPECT_FALSE(logger.IsBusy());
}

TEST(CLoggerTest, SlotsAreLimited)
{
    CLogger logger;
    std::vector<std::unique_ptr<CRecordingReader>> readers;
    for (int i = 0; i < 21; ++i) {
        readers.push_back(std::make_unique<CRecordingReader>());
        logger.AddReader(readers.back().get());
    }
    CListPublisher publisher({LoggerEntry("x", 1)});
    logger.AddPublisher(&publisher);
    logger.Drain();
    EXPECT_EQ(readers[19]->seen.size(), 1u);
    EXPECT_TRUE(readers[20]->seen.empty());
}

TEST(CLoggerTest, LogSourceCombinesAndMasksThePublishers)
{
    CLogPublisherISR isr(0, 1, 1);
    CLogPublisherThreadOffline offline(0, 14, 10, 2);
    CLogger logger;
    logger.AddPublisher(&isr);
    logger.AddPublisher(&offline);
    CCommandList list;
    logger.RegisterCommands(list);
    CCommand* source = list.GetCommand(CLogger::ID_LOG_SOURCE, 1).Value();
    EXPECT_STREQ(source->GetName(), "LOG.SOURCE");

    std::uint64_t value = 0;
    ASSERT_EQ(source->GetValue(value), 0);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(source->SetValue(4), 0);
    EXPECT_EQ(isr.GetEnabledMask(), 0u);
    EXPECT_EQ(offline.GetEnabledMask(), 4u);
    ASSERT_EQ(source->GetValue(value), 0);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(source->SetValue(15), 0);
    EXPECT_EQ(isr.GetEnabledMask(), 1u);
    EXPECT_EQ(offline.GetEnabledMask(), 14u);
    EXPECT_EQ(source->SetValue(16), 4);
}
