// Cuts the byte stream of one sender into command lines: bytes are collected
// until CR LF, and the lines go in pooled messages to the service queue,
// where the service thread executes them. The lines of one received chunk
// share messages (packed as many as fit), so a burst of lines costs a few
// hand-offs rather than one per line. No line is dropped: while every pooled
// message is in flight the client waits for one to come back, which holds
// back its reader and, through TCP flow control, the sender.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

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
    // Called once for each line, on the thread that hands the bytes over,
    // after the line was put into a message and before that message is
    // posted: whoever tracks the lines in progress counts it before the
    // service thread can see it. Set before the first chunk.
    void SetLineHook(std::function<void()> hook) { m_line_hook = std::move(hook); }

private:
    // False when the wait for a message was cancelled.
    bool PostLine(std::uint8_t sender, CCharBuf& reply_buffer, bool more_follows);
    // Hands the message being filled to the service queue.
    void SendCurrent();
    void NoteLine()
    {
        if (m_line_hook) {
            m_line_hook();
        }
    }
    // Puts a filled message on the service queue.
    void Post(CMessageServiceObject* message);
    // Adds bytes of the line being collected; past the line buffer they are
    // dropped and the line is marked overlong (logged once per line).
    void Collect(std::uint8_t sender, const char* bytes, std::size_t count);

    vrx::CMessageQueue& m_service_queue;
    const std::atomic<bool>& m_cancelled;
    char m_line[LINE_BUFFER_SIZE] = {};
    std::uint16_t m_length = 0;
    bool m_overflow = false;
    // The message that the chunk's lines are packed into; none is kept once
    // a chunk is done.
    CMessageServiceObject* m_current = nullptr;
    std::function<void()> m_line_hook;
};
