// Keyword lines over the fieldbus: a master writes the characters of a line
// one at a time; a complete line goes to the service queue as a pooled
// message (sender 1) whose reply buffer delivers the reply text into a ring,
// which the master reads back one byte at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "CNullAsciiBuffer.h"
#include "EStatus.h"

class CAsciiSdoCharBuf;
class CCharBuf;

namespace vrx {
class CMessageQueue;
class CSemaphore;
}  // namespace vrx

class CFieldbusAsciiBuffer : public CNullAsciiBuffer
{
public:
    static constexpr std::uint32_t RING_SIZE = 0x50000;
    static constexpr std::uint16_t LINE_SIZE = 2048;

    // `service_queue` carries message pointers (ServiceQueue::ENTRY_SIZE).
    explicit CFieldbusAsciiBuffer(vrx::CMessageQueue& service_queue);
    ~CFieldbusAsciiBuffer() override;
    CFieldbusAsciiBuffer(const CFieldbusAsciiBuffer&) = delete;
    CFieldbusAsciiBuffer& operator=(const CFieldbusAsciiBuffer&) = delete;

    // Appends the reply text to the ring, all or nothing: false (and nothing
    // written) unless it fits with one byte to spare. Posts the reply signal
    // when one is set. Runs on service_thread; the ring's only writer.
    bool WriteReply(const char*& text, std::uint32_t& length) override;

    // Takes one character of a line. Answers 0 when a complete line went to
    // the service queue, 1 while more characters are needed (or the line could
    // not be posted yet: it stays, and the next CR LF posts it), 34 when the
    // line was full (the line is dropped). Runs on the thread that serves the
    // fieldbus's requests.
    EStatus AddInputChar(const char* character);
    // Gives out at most one byte of reply text: `output` gets the byte (or
    // nothing) and a NUL, `length` the byte count + 1. Runs on the thread
    // that serves the fieldbus's requests; the ring's only reader.
    void ReadReplyByte(char* output, std::uint16_t& length);

    // The semaphore posted when reply text arrived (the fieldbus's response
    // signal); none until the fieldbus sets it.
    void SetReplySignal(vrx::CSemaphore* signal) { m_reply_signal = signal; }
    CCharBuf& GetReplyBuffer();
    std::uint16_t GetLineLength() const { return m_line_length; }
    // Reply bytes waiting to be read.
    std::uint32_t GetReplyCount() const;

private:
    std::unique_ptr<std::array<char, RING_SIZE>> m_ring;
    // Written only by the writer (service_thread) and by the reader.
    std::atomic<std::uint32_t> m_write_position{0};
    std::atomic<std::uint32_t> m_read_position{0};
    std::array<char, LINE_SIZE> m_line{};
    std::uint16_t m_line_length = 0;
    vrx::CMessageQueue& m_service_queue;
    vrx::CSemaphore* m_reply_signal = nullptr;
    std::unique_ptr<CAsciiSdoCharBuf> m_reply_buffer;
};
