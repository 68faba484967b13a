#include "CMessageQueue.h"

#include <cstring>

namespace vrx {

bool CMessageQueue::Send(const void* message, std::uint32_t /*timeout_ms*/)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_queue.size() >= m_max_depth) {
        return false;
    }
    auto copy = std::make_unique<std::uint8_t[]>(m_message_size);
    if (m_message_size > 0) {
        std::memcpy(copy.get(), message, m_message_size);
    }
    m_queue.push_back(std::move(copy));
    m_cv.notify_all();
    return true;
}

bool CMessageQueue::Receive(void* buffer, std::uint32_t /*timeout_ms*/)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return !m_queue.empty(); });
    if (m_message_size > 0) {
        std::memcpy(buffer, m_queue.front().get(), m_message_size);
    }
    m_queue.pop_front();
    return true;
}

std::uint32_t CMessageQueue::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::uint32_t>(m_queue.size());
}

}  // namespace vrx
