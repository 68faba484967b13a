#include "CServiceClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CCharBuf.h"
#include "CMemoryPool.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "ScopedLogCapture.h"
#include "ServiceQueue.h"

namespace {

class TestBuffer : public CCharBufWithAllocatedBuffer
{
public:
    TestBuffer() : CCharBufWithAllocatedBuffer(64) {}
    std::uint8_t ChannelCode() const override { return 1; }
};

struct Posted
{
    std::string text;
    std::uint16_t length;
    bool more_follows;
    bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& posted)
{
    return out << "{\"" << posted.text << "\", " << posted.length << ", " << posted.more_follows << "}";
}

class CServiceClientTest : public ::testing::Test
{
protected:
    CServiceClientTest() { CMessageServiceObject::CreatePool(); }
    ~CServiceClientTest() override
    {
        Drain();
        CMessageServiceObject::DestroyPool();
    }

    bool Feed(const std::string& chunk)
    {
        return m_client.HandleReceivedData(0, chunk.data(), static_cast<std::uint16_t>(chunk.size()), m_reply,
                                           m_previous);
    }

    // Takes every queued message (checking sender and reply buffer) and
    // gives it back; the lines of a packed message are read as the service
    // thread reads them.
    std::vector<Posted> Drain()
    {
        std::vector<Posted> posted;
        m_messages = 0;
        while (m_queue.Count() > 0) {
            CMessageServiceObject* message = nullptr;
            m_queue.Receive(&message);
            ++m_messages;
            std::size_t offset = 0;
            for (std::uint16_t left = message->m_line_count; left > 0; --left) {
                offset = message->ReadPacked(offset, left == 1, m_line);
                Take(m_line, posted);
            }
            if (message->m_line_count == 0) {
                Take(*message, posted);
            }
            CMessageServiceObject::Free(message);
        }
        return posted;
    }

    void Take(const CMessageServiceObject& line, std::vector<Posted>& posted)
    {
        EXPECT_EQ(line.m_channel, 0);
        EXPECT_EQ(line.m_reply_buffer, &m_reply);
        posted.push_back({line.m_text, line.m_length, line.m_more_follows != 0});
    }

    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    std::atomic<bool> m_cancelled{false};
    CServiceClient m_client{m_queue, m_cancelled};
    TestBuffer m_reply;
    char m_previous = 0;
    CMessageServiceObject m_line{};
    // Messages the last Drain took.
    int m_messages = 0;
};

TEST_F(CServiceClientTest, CutsLinesOnlyAtCrLf)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<Posted> expected;
    };
    const std::vector<Case> cases = {
        {"one line", {"DRV.NAME\r\n"}, {{"DRV.NAME", 9, false}}},
        {"two lines in one chunk", {"A\r\nB\r\n"}, {{"A", 2, true}, {"B", 2, false}}},
        {"line with an unfinished rest", {"A\r\nB"}, {{"A", 2, true}}},
        {"empty line", {"\r\n"}, {{"", 1, false}}},
        {"line in pieces", {"DRV", ".NA", "ME\r\n"}, {{"DRV.NAME", 9, false}}},
        {"CR and LF in different chunks", {"AB\r", "\nC\r\n"}, {{"AB", 3, true}, {"C", 2, false}}},
        {"lone LF and lone CR are data", {"A\nB\rC\r\n"}, {{"A\nB\rC", 6, false}}},
        {"telnet option bytes are data", {"\xff\xfb\x01X\r\n"}, {{"\xff\xfb\x01X", 5, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_client.Clear();
        m_previous = 0;
        for (const auto& chunk : c.chunks) {
            Feed(chunk);
        }
        EXPECT_EQ(Drain(), c.expected);
    }
}

TEST_F(CServiceClientTest, ReportsWhetherALineWasPosted)
{
    EXPECT_FALSE(Feed("A\n"));
    EXPECT_FALSE(Feed("B\r"));
    EXPECT_TRUE(Feed("\n"));
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"A\nB", 4, false}}));
}

TEST_F(CServiceClientTest, LongestLineIsKeptAndLongerOnesBecomeLong)
{
    ScopedLogCapture log;
    const std::string longest(2046, 'x');
    Feed(longest + "\r\n");
    EXPECT_EQ(Drain(), (std::vector<Posted>{{longest, 2047, false}}));
    EXPECT_FALSE(log.Contains("Overflow"));

    Feed(std::string(2047, 'y') + "\r\nNEXT\r\n");
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"LONG", 5, true}, {"NEXT", 5, false}}));
    int overflow_lines = 0;
    for (const auto& line : log.Lines()) {
        overflow_lines += line.find("Overflow detected for sender [0].") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(overflow_lines, 1);
}

TEST_F(CServiceClientTest, ClearForgetsTheUnfinishedLineAndItsOverflow)
{
    ScopedLogCapture log;
    Feed(std::string(3000, 'z'));
    m_client.Clear();
    m_previous = 0;
    Feed("OK\r\n");
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"OK", 3, false}}));
}

TEST_F(CServiceClientTest, LongLineWithoutEndLogsItsOverflowOnce)
{
    ScopedLogCapture log;
    const std::string piece(4000, 'q');
    for (int i = 0; i < 50; ++i) {
        Feed(piece);
    }
    Feed("\r\nNEXT\r\n");
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"LONG", 5, true}, {"NEXT", 5, false}}));
    int overflow_lines = 0;
    for (const auto& line : log.Lines()) {
        overflow_lines += line.find("Overflow detected") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(overflow_lines, 1);
}

TEST_F(CServiceClientTest, LinesOfAChunkShareMessagesAndKeepTheirOrder)
{
    ScopedLogCapture log;
    // Short lines, an empty one, one with a NUL inside, the longest one
    // (which fills a message of its own) and an overlong one, in one chunk.
    std::string chunk;
    std::vector<Posted> expected;
    for (int i = 0; i < 600; ++i) {
        const std::string text = "L" + std::to_string(i);
        chunk += text + "\r\n";
        expected.push_back({text, static_cast<std::uint16_t>(text.size() + 1), true});
        if (i == 100) {
            chunk += "\r\n";
            expected.push_back({"", 1, true});
            chunk += std::string("A\0B", 3) + "\r\n";
            expected.push_back({"A", 4, true});
        }
        if (i == 200) {
            const std::string longest(2046, 'x');
            chunk += longest + "\r\n";
            expected.push_back({longest, 2047, true});
        }
        if (i == 300) {
            chunk += std::string(3000, 'y') + "\r\n";
            expected.push_back({"LONG", 5, true});
        }
    }
    chunk += "END\r\nREST";
    expected.push_back({"END", 4, true});
    ASSERT_LT(chunk.size(), 65536U);
    EXPECT_TRUE(Feed(chunk));
    EXPECT_EQ(Drain(), expected);
    // Far fewer hand-offs than lines, and no wait: the pool was never short.
    EXPECT_LE(m_messages, 8);
    EXPECT_EQ(CMessageServiceObject::GetPool()->GetFreeCount(), CMessageServiceObject::POOL_SIZE);

    // The unfinished rest is the start of the next chunk's first line.
    Feed("\r\n");
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"REST", 5, false}}));
}

TEST_F(CServiceClientTest, LinesWaitForAFreeMessageAndNoneIsLost)
{
    ScopedLogCapture log;
    std::vector<CMessageServiceObject*> taken;
    while (CMessageServiceObject* message = CMessageServiceObject::Allocate()) {
        taken.push_back(message);
    }
    // Two lines wait for blocks; each block that comes back carries one.
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        Feed("FIRST\r\nSECOND\r\n");
        fed.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!log.Contains("Memory pool empty") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(fed.load());
    for (int i = 0; i < 2; ++i) {
        CMessageServiceObject::Free(taken.back());
        taken.pop_back();
    }
    feeder.join();
    EXPECT_TRUE(fed.load());
    EXPECT_EQ(Drain(), (std::vector<Posted>{{"FIRST", 6, true}, {"SECOND", 7, false}}));

    // A shortage is logged once, however many lines meet it.
    for (auto* message = CMessageServiceObject::Allocate(); message != nullptr;
         message = CMessageServiceObject::Allocate()) {
        taken.push_back(message);
    }
    int empty_lines = 0;
    for (const auto& line : log.Lines()) {
        empty_lines += line.find("Memory pool empty - returning nullptr") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(empty_lines, 2);  // one per shortage: before FIRST, and now

    // A cancelled wait posts nothing and drops the rest of the chunk.
    std::thread canceller([&] {
        m_cancelled.store(true);
        CMessageServiceObject::WakeWaiters();
    });
    EXPECT_FALSE(Feed("LOST\r\nALSO\r\n"));
    canceller.join();
    EXPECT_TRUE(Drain().empty());
    for (auto* message : taken) {
        CMessageServiceObject::Free(message);
    }
}

}  // namespace
