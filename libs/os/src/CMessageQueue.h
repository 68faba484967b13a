// Queue of fixed-size messages copied in and out of a ring allocated once.
// Send never blocks and refuses when the queue is full; Receive blocks until
// a message is there.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vrx {

class CMessageQueue
{
public:
    CMessageQueue(std::uint32_t message_size, std::uint32_t max_depth);
    virtual ~CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // The time-outs are not used.
    virtual bool Send(const void* message, std::uint32_t timeout_ms = 0);
    virtual bool Receive(void* buffer, std::uint32_t timeout_ms = 0);
    std::uint32_t Count();
    std::uint32_t GetMessageSize() const { return m_message_size; }

private:
    std::uint32_t m_message_size;
    std::uint32_t m_max_depth;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex: max_depth slots, the oldest message at m_head.
    std::unique_ptr<std::uint8_t[]> m_slots;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
};

}  // namespace vrx
