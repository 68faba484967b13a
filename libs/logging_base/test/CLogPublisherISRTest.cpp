#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CLogEntryFromIsr.h"
#include "CLogPublisherISR.h"
#include "Log.h"

namespace {

struct SDrained
{
    std::vector<std::uint32_t> lines;
    std::vector<std::string> messages;
    std::uint32_t lost = 0;
};

SDrained Drain(CLogPublisherISR& publisher)
{
    SDrained result;
    publisher.BeginRead();
    result.lost = publisher.LostCount();
    while (!publisher.IsEmpty()) {
        result.lines.push_back(publisher.CurrentEntry().GetLine());
        result.messages.emplace_back(publisher.CurrentEntry().GetMessage());
        publisher.Next();
    }
    return result;
}

class CLogPublisherISRTest : public testing::Test
{
protected:
    CLogPublisherISR m_publisher{0, 1, 1};
};

}  // namespace

TEST_F(CLogPublisherISRTest, EntriesComeOutOldestFirstAndOnlyOnce)
{
    m_publisher.Log(1, Log::ISR, Log::Info, 5);
    m_publisher.LogValue(2, Log::ISR, Log::Warning, 11, 0x2a);
    const SDrained first = Drain(m_publisher);
    EXPECT_EQ(first.lost, 0u);
    EXPECT_EQ(first.lines, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(first.messages, (std::vector<std::string>{"PLL: Off", "BrakeState (0x2a)"}));
    EXPECT_TRUE(Drain(m_publisher).lines.empty());
}

TEST_F(CLogPublisherISRTest, FullRingDropsTheOldestAndCountsIt)
{
    for (std::uint32_t line = 1; line <= 129; ++line) {
        m_publisher.Log(line, Log::ISR, Log::Info, 0);
    }
    const SDrained drained = Drain(m_publisher);
    EXPECT_EQ(drained.lost, 1u);
    ASSERT_EQ(drained.lines.size(), 128u);
    EXPECT_EQ(drained.lines.front(), 2u);
    EXPECT_EQ(drained.lines.back(), 129u);
    // The loss is reported once; the next pass starts afresh.
    m_publisher.Log(500, Log::ISR, Log::Info, 0);
    const SDrained next = Drain(m_publisher);
    EXPECT_EQ(next.lost, 0u);
    EXPECT_EQ(next.lines, (std::vector<std::uint32_t>{500}));
}

TEST_F(CLogPublisherISRTest, LongOverflowKeepsTheNewest128)
{
    for (std::uint32_t line = 1; line <= 400; ++line) {
        m_publisher.Log(line, Log::ISR, Log::Info, 0);
    }
    const SDrained drained = Drain(m_publisher);
    EXPECT_EQ(drained.lost, 272u);
    ASSERT_EQ(drained.lines.size(), 128u);
    for (std::size_t i = 0; i < drained.lines.size(); ++i) {
        EXPECT_EQ(drained.lines[i], 273u + i);
    }
}

TEST_F(CLogPublisherISRTest, FrameDumps)
{
    std::uint8_t data[200];
    for (std::size_t i = 0; i < sizeof(data); ++i) {
        data[i] = static_cast<std::uint8_t>(i);
    }
    m_publisher.LogFrame(1, Log::ISR, Log::Debug, 0xA5, 0x01, 3, data, 0);
    m_publisher.LogFrame(2, Log::ISR, Log::Debug, 0xA5, 0x01, 200, data, 1);
    m_publisher.LogFsoeFrame(3, Log::ISR, Log::Debug, data, 2, 0);
    m_publisher.LogFsoeFrame(4, Log::ISR, Log::Debug, data, 100, 1);
    const SDrained drained = Drain(m_publisher);
    ASSERT_EQ(drained.messages.size(), 4u);
    EXPECT_EQ(drained.messages[0], "D->S: a5 01 03 00 01 02 ");

    std::string expected = "S->D: a5 01 3c ";
    for (int i = 0; i < 60; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x ", i);
        expected += hex;
    }
    EXPECT_EQ(drained.messages[1], expected.substr(0, 179));
    EXPECT_EQ(drained.messages[2], "(FSoE) Master: 00 01 ");
    std::string fsoe = "(FSoE) Slave:  ";
    for (int i = 0; i < 54; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02x ", i);
        fsoe += hex;
    }
    EXPECT_EQ(drained.messages[3], fsoe);

    EXPECT_STREQ(CLogEntryFromIsr::MessageFile(CLogEntryFromIsr::FRAME_MESSAGE), "unknown");
}

TEST_F(CLogPublisherISRTest, InvalidSourceOrLevelAsserts)
{
    const struct {
        std::uint8_t source;
        std::uint8_t level;
        std::int32_t line;
    } cases[] = {{5, Log::Info, 12}, {Log::ISR, 6, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            m_publisher.Log(1, c.source, c.level, 0);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "CLogEntry");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
    EXPECT_NO_THROW(m_publisher.Log(1, Log::ANY_SOURCE, Log::Debug, 0));
}

TEST_F(CLogPublisherISRTest, TimeStampRunsOnFromTheOffset)
{
    constexpr std::uint64_t kOffset = 5'000'000'000'000'000'000ull;
    m_publisher.SetTimeOffset(kOffset);
    m_publisher.Log(1, Log::ISR, Log::Info, 0);
    m_publisher.BeginRead();
    ASSERT_FALSE(m_publisher.IsEmpty());
    EXPECT_GE(m_publisher.CurrentEntry().GetTimeStamp(), kOffset);
}

TEST(CLogPublisherISRGlobalTest, GlobalAccessor)
{
    EXPECT_EQ(CLogPublisherISR::GetGlobal(), nullptr);
    CLogPublisherISR publisher(0, 1, 1);
    CLogPublisherISR::SetGlobal(&publisher);
    EXPECT_EQ(CLogPublisherISR::GetGlobal(), &publisher);
    CLogPublisherISR::SetGlobal(nullptr);
}
