#include "CMessageQueue.h"

#include <cstddef>
#include <cstring>
#include <thread>

#include "BriefLock.h"

namespace vrx {

CMessageQueue::CMessageQueue(std::uint32_t message_size, std::uint32_t max_depth)
    : m_message_size(message_size),
      m_max_depth(max_depth),
      m_slots(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(message_size) * max_depth + 1U))
{
}

bool CMessageQueue::Send(const void* message, std::uint32_t /*timeout_ms*/)
{
    bool wake = false;
    {
        const auto lock = LockBriefly(m_mutex);
        if (m_count >= m_max_depth) {
            return false;
        }
        const std::uint32_t slot = (m_head + m_count) % m_max_depth;
        if (m_message_size > 0) {
            std::memcpy(m_slots.get() + static_cast<std::size_t>(slot) * m_message_size, message, m_message_size);
        }
        ++m_count;
        m_count_seen.store(m_count, std::memory_order_release);
        wake = m_sleepers > 0;
    }
    // One message wakes one receiver, and only one that sleeps.
    if (wake) {
        m_cv.notify_one();
    }
    return true;
}

void CMessageQueue::SpinForMessage() const
{
    if (m_receive_spin.count() <= 0 || m_count_seen.load(std::memory_order_acquire) != 0) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + m_receive_spin;
    for (std::uint32_t round = 1; m_count_seen.load(std::memory_order_acquire) == 0; ++round) {
        // The clock is read every few rounds only.
        if ((round % 64U) == 0U) {
            if (std::chrono::steady_clock::now() >= until) {
                break;
            }
            std::this_thread::yield();
        }
        SpinPause();
    }
}

void CMessageQueue::WakeReceiverAhead()
{
    if (m_sleepers_seen.load(std::memory_order_acquire) == 0) {
        return;
    }
    bool wake = false;
    {
        const auto lock = LockBriefly(m_mutex);
        wake = m_sleepers > 0 && m_count == 0;
        m_woken_ahead = m_woken_ahead || wake;
    }
    if (wake) {
        m_cv.notify_one();
    }
}

std::uint32_t CMessageQueue::ReceiveMany(void* buffer, std::uint32_t most, LastMessageTest last)
{
    if (most == 0) {
        return 0;
    }
    for (;;) {
        SpinForMessage();
        auto lock = LockBriefly(m_mutex);
        if (m_count == 0) {
            ++m_sleepers;
            m_sleepers_seen.store(m_sleepers, std::memory_order_release);
            m_cv.wait(lock, [this] { return m_count > 0 || m_woken_ahead; });
            --m_sleepers;
            m_sleepers_seen.store(m_sleepers, std::memory_order_release);
            m_woken_ahead = false;
            if (m_count == 0) {
                // Woken ahead of a message: watch for it as after a message.
                continue;
            }
        }
        auto* target = static_cast<std::uint8_t*>(buffer);
        std::uint32_t taken = 0;
        while (taken < most && m_count > 0) {
            std::uint8_t* const entry = target + static_cast<std::size_t>(taken) * m_message_size;
            if (m_message_size > 0) {
                std::memcpy(entry, m_slots.get() + static_cast<std::size_t>(m_head) * m_message_size,
                            m_message_size);
            }
            m_head = (m_head + 1) % m_max_depth;
            --m_count;
            ++taken;
            if (last != nullptr && last(entry)) {
                break;
            }
        }
        m_count_seen.store(m_count, std::memory_order_release);
        return taken;
    }
}

bool CMessageQueue::Receive(void* buffer, std::uint32_t /*timeout_ms*/)
{
    return ReceiveMany(buffer, 1) == 1;
}

std::uint32_t CMessageQueue::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

}  // namespace vrx
