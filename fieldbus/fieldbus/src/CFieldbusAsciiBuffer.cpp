#include "CFieldbusAsciiBuffer.h"

#include <algorithm>
#include <cstring>

#include "CAsciiSdoCharBuf.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "CSemaphore.h"
#include "CmdStatus.h"
#include "ServiceQueue.h"

namespace {
// Answers of AddInputChar besides 0 (line posted) and 34 (line full).
// The fieldbus reads code 1 here as "more characters needed".
constexpr EStatus MORE_NEEDED = CmdStatus::UnknownFault;
}  // namespace

CFieldbusAsciiBuffer::CFieldbusAsciiBuffer(vrx::CMessageQueue& service_queue)
    : m_ring(std::make_unique<std::array<char, RING_SIZE>>()),
      m_service_queue(service_queue),
      m_reply_buffer(std::make_unique<CAsciiSdoCharBuf>(*this))
{
    m_ring->fill('\0');
}

CFieldbusAsciiBuffer::~CFieldbusAsciiBuffer() = default;

CCharBuf& CFieldbusAsciiBuffer::GetReplyBuffer()
{
    return *m_reply_buffer;
}

std::uint32_t CFieldbusAsciiBuffer::GetReplyCount() const
{
    return (m_write_position.load(std::memory_order_acquire) + RING_SIZE -
            m_read_position.load(std::memory_order_acquire)) %
           RING_SIZE;
}

bool CFieldbusAsciiBuffer::WriteReply(const char*& text, std::uint32_t& length)
{
    const std::uint32_t free_bytes = RING_SIZE - GetReplyCount();
    // One byte stays free, so that a full ring never looks empty.
    if (length >= free_bytes) {
        return false;
    }
    const std::uint32_t position = m_write_position.load(std::memory_order_relaxed);
    const std::uint32_t first = std::min(length, RING_SIZE - position);
    std::memcpy(m_ring->data() + position, text, first);
    std::memcpy(m_ring->data(), text + first, length - first);
    m_write_position.store((position + length) % RING_SIZE, std::memory_order_release);
    text += length;
    length = 0;
    if (m_reply_signal != nullptr) {
        (void)m_reply_signal->Post();
    }
    return true;
}

void CFieldbusAsciiBuffer::ReadReplyByte(char* output, std::uint16_t& length)
{
    std::uint16_t count = 0;
    if (GetReplyCount() != 0) {
        const std::uint32_t position = m_read_position.load(std::memory_order_relaxed);
        output[0] = (*m_ring)[position];
        m_read_position.store((position + 1U) % RING_SIZE, std::memory_order_release);
        count = 1;
    }
    output[count] = '\0';
    length = static_cast<std::uint16_t>(count + 1U);
}

EStatus CFieldbusAsciiBuffer::AddInputChar(const char* character)
{
    if (m_line_pending) {
        // A complete line still waits for the service queue and goes again at
        // the next CR LF. Anything else typed meanwhile is refused: appended
        // behind the line's end, it would never reach the interpreter.
        if (*character == ServiceQueue::CR) {
            return MORE_NEEDED;
        }
        if (*character != ServiceQueue::LF) {
            return CmdStatus::BufferOverflow;
        }
        return PostLine() ? STATUS_SUCCESS : MORE_NEEDED;
    }
    if (m_line_length >= LINE_SIZE) {
        m_line_length = 0;
        return CmdStatus::BufferOverflow;
    }
    m_line[m_line_length++] = *character;
    if (m_line_length < 2 || m_line[m_line_length - 2U] != ServiceQueue::CR ||
        m_line[m_line_length - 1U] != ServiceQueue::LF) {
        return MORE_NEEDED;
    }
    // The line ends before its CR LF; its length counts them.
    m_line[m_line_length - 2U] = '\0';
    return PostLine() ? STATUS_SUCCESS : MORE_NEEDED;
}

bool CFieldbusAsciiBuffer::PostLine()
{
    CMessageServiceObject* message =
        CMessageServiceObject::GetPool() != nullptr ? CMessageServiceObject::Allocate() : nullptr;
    if (message != nullptr) {
        message->Set(m_line.data(), ServiceQueue::SENDER_FIELDBUS_ASCII, m_line_length, m_reply_buffer.get(), false);
        if (m_service_queue.Send(&message)) {
            m_line_length = 0;
            m_line_pending = false;
            return true;
        }
        CMessageServiceObject::Free(message);
    }
    // No free message, or the queue is full: the line stays.
    m_line_pending = true;
    return false;
}
