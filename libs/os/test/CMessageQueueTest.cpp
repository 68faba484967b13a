#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "CMessageQueue.h"
#include "CMutex.h"
#include "CSemaphore.h"

TEST(CMessageQueueTest, FullQueueRefusesAndKeepsOrder)
{
    vrx::CMessageQueue queue(4, 32);
    for (std::uint32_t i = 0; i < 32; ++i) {
        EXPECT_TRUE(queue.Send(&i, 0));
    }
    std::uint32_t extra = 99;
    EXPECT_FALSE(queue.Send(&extra, 0));
    EXPECT_EQ(queue.Count(), 32u);
    for (std::uint32_t i = 0; i < 32; ++i) {
        std::uint32_t got = 0;
        ASSERT_TRUE(queue.Receive(&got, 100));
        EXPECT_EQ(got, i);
    }
}

TEST(CMessageQueueTest, DepthZeroRefusesEverything)
{
    vrx::CMessageQueue queue(1, 0);
    std::uint8_t byte = 1;
    EXPECT_FALSE(queue.Send(&byte, 0));
}

TEST(CMessageQueueTest, ReceiveWaitsForASender)
{
    vrx::CMessageQueue queue(4, 4);
    std::thread sender([&] {
        std::uint32_t value = 7;
        queue.Send(&value, 0);
    });
    std::uint32_t got = 0;
    EXPECT_TRUE(queue.Receive(&got, 100));
    EXPECT_EQ(got, 7u);
    sender.join();
}

TEST(CMessageQueueTest, WakeAheadNeitherEndsAReceiveNorLosesAMessage)
{
    // A receiver woken ahead of a message that comes late (or not at all)
    // goes back to waiting; every Receive still returns one message, in order.
    for (const auto spin : {std::chrono::microseconds{0}, std::chrono::microseconds{20}}) {
        vrx::CMessageQueue queue(4, 4);
        queue.SetReceiveSpin(spin);
        std::atomic<std::uint32_t> received{0};
        std::thread receiver([&] {
            for (std::uint32_t expected = 1; expected <= 3; ++expected) {
                std::uint32_t got = 0;
                EXPECT_TRUE(queue.Receive(&got, 0));
                EXPECT_EQ(got, expected);
                received.store(got);
            }
        });
        for (std::uint32_t value = 1; value <= 3; ++value) {
            for (int i = 0; i < 2000; ++i) {
                queue.WakeReceiverAhead();
                std::this_thread::yield();
            }
            EXPECT_EQ(received.load(), value - 1);
            EXPECT_TRUE(queue.Send(&value, 0));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (received.load() != value && std::chrono::steady_clock::now() < deadline) {
                queue.WakeReceiverAhead();
            }
            ASSERT_EQ(received.load(), value);
        }
        receiver.join();
        queue.WakeReceiverAhead();
        EXPECT_EQ(queue.Count(), 0u);
    }
}

TEST(CSemaphoreTest, MaximumOneRefusesSecondPost)
{
    vrx::CSemaphore semaphore("Test.m_semaphore", 1);
    EXPECT_TRUE(semaphore.Post());
    EXPECT_FALSE(semaphore.Post());
    EXPECT_TRUE(semaphore.Wait(10));
    EXPECT_FALSE(semaphore.Wait(10));
    EXPECT_FALSE(semaphore.IsInvalid());
}

TEST(CSemaphoreTest, WaitWithoutLimitEndsOnPost)
{
    vrx::CFastSemaphore semaphore;
    std::thread poster([&] { semaphore.Post(); });
    EXPECT_TRUE(semaphore.Wait(0));
    poster.join();
}

TEST(CMutexTest, DisabledMutexNeverBlocks)
{
    vrx::CMutex mutex(false);
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_TRUE(mutex.Lock(0));
    mutex.Unlock();
}

TEST(CMutexTest, SecondLockFromTheOwnerThrowsInsteadOfHanging)
{
    vrx::CMutex mutex;
    vrx::CMutexLock lock(mutex);
    EXPECT_THROW(mutex.Lock(0), std::system_error);
    // Another thread still waits for the owner as usual.
    std::atomic<bool> locked{false};
    std::thread other([&] {
        mutex.Lock(0);
        locked = true;
        mutex.Unlock();
    });
    EXPECT_FALSE(locked.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(locked.load());
    mutex.Lock(0);  // the scoped lock releases it again
}
