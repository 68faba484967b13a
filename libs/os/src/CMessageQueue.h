// Queue of fixed-size messages copied in and out of a ring allocated once.
// Send never blocks and refuses when the queue is full; Receive blocks until
// a message is there.
#pragma once

#include <atomic>
#include <chrono>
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
    // Blocks like Receive until a message is there, then takes up to `most`
    // messages, oldest first, into `buffer` under one lock; it stops after a
    // message for which `last` (when given) answers true, so that what
    // follows such a message stays queued. Returns how many.
    using LastMessageTest = bool (*)(const void* message);
    std::uint32_t ReceiveMany(void* buffer, std::uint32_t most, LastMessageTest last = nullptr);
    std::uint32_t Count();
    std::uint32_t GetMessageSize() const { return m_message_size; }
    // Before it sleeps, an empty Receive watches the queue for up to this
    // long (default 0): a message that follows at once is taken without a
    // wake-up. Set before the queue is used.
    void SetReceiveSpin(std::chrono::microseconds spin) { m_receive_spin = spin; }
    // Wakes a receiver that sleeps on the empty queue without giving it a
    // message: it watches the queue for the receive spin again before it
    // sleeps. A sender that knows a message will follow in a moment calls it
    // first, so that the receiver's wake-up overlaps the sender's work.
    // Nothing happens when no receiver sleeps.
    void WakeReceiverAhead();

private:
    // Watches the empty queue for up to the receive spin.
    void SpinForMessage() const;

    std::uint32_t m_message_size;
    std::uint32_t m_max_depth;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex: max_depth slots, the oldest message at m_head.
    std::unique_ptr<std::uint8_t[]> m_slots;
    std::uint32_t m_head = 0;
    std::uint32_t m_count = 0;
    // Receivers asleep on m_cv; a send wakes one only when there is one.
    std::uint32_t m_sleepers = 0;
    // m_count as last written, for the spin outside the mutex.
    std::atomic<std::uint32_t> m_count_seen{0};
    std::chrono::microseconds m_receive_spin{0};
    // Guarded by m_mutex: the sleeping receiver was woken without a message.
    bool m_woken_ahead = false;
    // m_sleepers as last written, so that a wake ahead finds no sleeper
    // without taking the mutex.
    std::atomic<std::uint32_t> m_sleepers_seen{0};
};

}  // namespace vrx
