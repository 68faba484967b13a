#include "CServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CMemoryPool.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "IServiceExecutor.h"
#include "ServiceQueue.h"

namespace {

using namespace std::chrono_literals;

// Records every executed line; a line "WAIT" blocks until Release.
class RecordingExecutor : public IServiceExecutor
{
public:
    struct Call
    {
        std::string text;
        std::uint8_t sender;
        std::uint32_t multiplier;
        std::uint16_t length = 0;
        bool more_follows = false;
    };

    void ExecuteLine(CMessageServiceObject& message, std::uint32_t timeout_multiplier) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_calls.push_back(
            {message.m_text, message.m_channel, timeout_multiplier, message.m_length, message.m_more_follows != 0});
        m_changed.notify_all();
        if (std::string(message.m_text) == "WAIT") {
            m_changed.wait(lock, [this] { return m_released; });
        }
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    bool WaitForCalls(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 2s, [&] { return m_calls.size() >= count; });
    }

    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    bool m_released = false;
};

class CServiceThreadTest : public ::testing::Test
{
protected:
    CServiceThreadTest() { CMessageServiceObject::CreatePool(); }
    ~CServiceThreadTest() override
    {
        m_executor.Release();
        m_thread.Stop();
        CMessageServiceObject::DestroyPool();
    }

    bool Post(const char* text, std::uint8_t sender = ServiceQueue::SENDER_TELNET)
    {
        CMessageServiceObject* message = CMessageServiceObject::Allocate();
        if (message == nullptr) {
            return false;
        }
        message->Set(text, sender, std::strlen(text) + 1, nullptr, false);
        return m_queue.Send(&message);
    }

    std::uint16_t FreeBlocks() { return CMessageServiceObject::GetPool()->GetFreeCount(); }

    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    RecordingExecutor m_executor;
    CServiceThread m_thread{m_queue, m_executor};
};

TEST_F(CServiceThreadTest, ExecutesLinesInOrderAndGivesTheBlocksBack)
{
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("A"));
    ASSERT_TRUE(Post("B"));
    ASSERT_TRUE(Post("C"));
    ASSERT_TRUE(m_executor.WaitForCalls(3));
    m_thread.Stop();
    const auto calls = m_executor.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "A");
    EXPECT_EQ(calls[1].text, "B");
    EXPECT_EQ(calls[2].text, "C");
    EXPECT_EQ(FreeBlocks(), CMessageServiceObject::POOL_SIZE);
    EXPECT_FALSE(m_thread.IsRunning());
}

TEST_F(CServiceThreadTest, TimeoutMultiplierBySender)
{
    bool doubled = false;
    m_thread.SetDoubledTimeoutQuery([&] { return doubled; });
    ASSERT_TRUE(m_thread.Start());
    const std::uint8_t senders[] = {0, 1, 8, 9, 42};
    for (auto sender : senders) {
        ASSERT_TRUE(Post("X", sender));
    }
    ASSERT_TRUE(m_executor.WaitForCalls(5));
    const auto normal = m_executor.Calls();
    const std::uint32_t expected[] = {1, 1, 3, 1, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(static_cast<int>(senders[i]));
        EXPECT_EQ(normal[i].sender, senders[i]);
        EXPECT_EQ(normal[i].multiplier, expected[i]);
    }

    m_thread.Stop();
    doubled = true;
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("X", 0));
    ASSERT_TRUE(Post("X", 8));
    ASSERT_TRUE(m_executor.WaitForCalls(7));
    EXPECT_EQ(m_executor.Calls()[5].multiplier, 2u);
    EXPECT_EQ(m_executor.Calls()[6].multiplier, 2u);
}

TEST_F(CServiceThreadTest, EndingRequestExecutesNothingAndLaterLinesNever)
{
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("WAIT"));
    ASSERT_TRUE(m_executor.WaitForCalls(1));
    ASSERT_TRUE(Post("BEFORE"));
    m_thread.PostEndingRequest();
    ASSERT_TRUE(Post("AFTER"));
    m_executor.Release();
    m_thread.Stop();

    const auto calls = m_executor.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, "BEFORE");
    // The ending request's block is back; the line behind it stays queued.
    EXPECT_EQ(m_queue.Count(), 1u);
    EXPECT_EQ(FreeBlocks(), CMessageServiceObject::POOL_SIZE - 1);
    CMessageServiceObject* left = nullptr;
    m_queue.Receive(&left);
    CMessageServiceObject::Free(left);
}

TEST_F(CServiceThreadTest, NoFurtherLineWhileAllBlocksAreInFlight)
{
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("WAIT"));
    ASSERT_TRUE(m_executor.WaitForCalls(1));
    for (int i = 1; i < CMessageServiceObject::POOL_SIZE; ++i) {
        ASSERT_TRUE(Post(std::to_string(i).c_str()));
    }
    EXPECT_FALSE(Post("ONE TOO MANY"));
    m_executor.Release();
    ASSERT_TRUE(m_executor.WaitForCalls(CMessageServiceObject::POOL_SIZE));
    // Shutdown still ends the thread after the queued lines.
    m_thread.Stop();
    const auto calls = m_executor.Calls();
    EXPECT_EQ(calls.back().text, std::to_string(CMessageServiceObject::POOL_SIZE - 1));
    EXPECT_EQ(FreeBlocks(), CMessageServiceObject::POOL_SIZE);
}

TEST_F(CServiceThreadTest, EndsEvenWhenThePoolIsExhausted)
{
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("WAIT"));
    ASSERT_TRUE(m_executor.WaitForCalls(1));
    std::vector<CMessageServiceObject*> taken;
    while (CMessageServiceObject* message = CMessageServiceObject::Allocate()) {
        taken.push_back(message);
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        m_executor.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    m_thread.Stop();
    releaser.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(m_thread.IsRunning());
    for (auto* message : taken) {
        CMessageServiceObject::Free(message);
    }
}

TEST_F(CServiceThreadTest, RunsTheHookEachLoopPassAndTimesEachLine)
{
    std::atomic<int> hook_runs{0};
    m_thread.SetLoopHook([&] { ++hook_runs; });
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(Post("WAIT"));
    ASSERT_TRUE(m_executor.WaitForCalls(1));
    std::this_thread::sleep_for(5ms);
    m_executor.Release();
    m_thread.Stop();
    // One pass before the line, one after it before the ending request.
    EXPECT_EQ(hook_runs.load(), 2);
    EXPECT_GE(m_thread.ExecuteTime(), 5'000'000u);
    EXPECT_GE(m_thread.ExecuteTimeMax(), m_thread.ExecuteTime());
}

TEST_F(CServiceThreadTest, PackedLinesRunOnePerLoopPassAsIfPostedOneByOne)
{
    std::uint32_t loops = 0;
    m_thread.SetLoopHook([&loops] { ++loops; });
    CMessageServiceObject* message = CMessageServiceObject::Allocate();
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->StartPacked("A", 2, ServiceQueue::SENDER_LONG_TIMEOUT, nullptr, true));
    ASSERT_TRUE(message->AppendPacked("", 1, true));
    ASSERT_TRUE(message->AppendPacked("BC", 3, false));
    ASSERT_TRUE(m_queue.Send(&message));
    ASSERT_TRUE(Post("D"));
    ASSERT_TRUE(m_thread.Start());
    ASSERT_TRUE(m_executor.WaitForCalls(4));
    m_thread.Stop();
    const auto calls = m_executor.Calls();
    ASSERT_EQ(calls.size(), 4u);
    struct Expected
    {
        const char* text;
        std::uint16_t length;
        bool more_follows;
        std::uint32_t multiplier;
    };
    const Expected expected[] = {{"A", 2, true, 3}, {"", 1, true, 3}, {"BC", 3, false, 3}, {"D", 2, false, 1}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].text, expected[i].text);
        EXPECT_EQ(calls[i].length, expected[i].length);
        EXPECT_EQ(calls[i].more_follows, expected[i].more_follows);
        EXPECT_EQ(calls[i].multiplier, expected[i].multiplier);
    }
    // A pass per line and one for the ending request; every block is back.
    EXPECT_EQ(loops, 5u);
    EXPECT_EQ(FreeBlocks(), CMessageServiceObject::POOL_SIZE);
}

}  // namespace
