// Cuts the byte stream of one sender into command lines: bytes are collected
// until CR LF, and each line goes as a pooled message to the service queue,
// where the service thread executes it. No line is dropped: while every
// pooled message is in flight the client waits for one to come back, which
// holds back its reader and, through TCP flow control, the sender.
#pragma once

#include <atomic>
#include <cstdint>

class CCharBuf;
class CMessageServiceObject;

namespace vrx {
class CMessageQueue;
}

class CServiceClient
{
public:
    // Size of the line buffer: the longest accepted line has 2046 characters
    // before its CR LF (the CR is stored too and becomes the NUL).
    static constexpr std::uint16_t LINE_BUFFER_SIZE = 2048;

    // The queue must carry message pointers (ServiceQueue::ENTRY_SIZE). A
    // wait for a free message ends without posting once `cancelled` reads
    // true (the owner sets it and calls CMessageServiceObject::WakeWaiters).
    CServiceClient(vrx::CMessageQueue& service_queue, const std::atomic<bool>& cancelled);
    CServiceClient(const CServiceClient&) = delete;
    CServiceClient& operator=(const CServiceClient&) = delete;

    // Processes one received chunk. previous_byte is kept by the caller
    // between the chunks of one connection (a CR at the end of one chunk and
    // the LF at the start of the next end a line) and set to 0 when a
    // connection begins. Returns true when at least one line was posted; the
    // rest of the chunk is dropped once a wait for a message was cancelled.
    bool HandleReceivedData(std::uint8_t sender, const char* bytes, std::uint16_t count, CCharBuf& reply_buffer,
                            char& previous_byte);
    // Forgets the line being collected.
    void Clear();

private:
    // Lines of one chunk are queued together: up to this many wait in the
    // batch until the chunk ends, the batch is full or no message is free.
    static constexpr std::uint32_t SEND_BATCH = 16;

    // False when the wait for a message was cancelled.
    bool PostLine(std::uint8_t sender, CCharBuf& reply_buffer, bool more_follows);
    // Hands the batch to the service queue.
    void SendBatch();
    // Gives the messages taken ahead but not used back to the pool.
    void ReturnSpares();

    vrx::CMessageQueue& m_service_queue;
    const std::atomic<bool>& m_cancelled;
    char m_line[LINE_BUFFER_SIZE] = {};
    std::uint16_t m_length = 0;
    bool m_overflow = false;
    CMessageServiceObject* m_batch[SEND_BATCH] = {};
    std::uint32_t m_batch_count = 0;
    // Messages taken from the pool ahead, several under one lock; none stay
    // here once a chunk is done.
    CMessageServiceObject* m_spares[SEND_BATCH] = {};
    std::uint16_t m_spare_count = 0;
};
