#include "CServiceClient.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "Log.h"
#include "ServiceQueue.h"

namespace {
constexpr const char* SERVICE_CLIENT_SOURCE_PATH = "base/src/CServiceClient";
constexpr const char LONG_LINE_TEXT[] = "LONG";
}  // namespace

CServiceClient::CServiceClient(vrx::CMessageQueue& service_queue, const std::atomic<bool>& cancelled)
    : m_service_queue(service_queue), m_cancelled(cancelled)
{
    VRX_ASSERT_AT(service_queue.GetMessageSize() == ServiceQueue::ENTRY_SIZE, SERVICE_CLIENT_SOURCE_PATH, __LINE__);
}

void CServiceClient::Clear()
{
    m_length = 0;
    m_overflow = false;
}

bool CServiceClient::HandleReceivedData(std::uint8_t sender, const char* bytes, std::uint16_t count,
                                        CCharBuf& reply_buffer, char& previous_byte)
{
    bool posted = false;
    if (bytes == nullptr) {
        return false;
    }
    std::size_t at = 0;
    while (at < count) {
        // The bytes up to the next LF are line data, taken in one piece.
        const auto* found = static_cast<const char*>(std::memchr(bytes + at, ServiceQueue::LF, count - at));
        const std::size_t end = found == nullptr ? count : static_cast<std::size_t>(found - bytes);
        if (end > at) {
            Collect(sender, bytes + at, end - at);
            previous_byte = bytes[end - 1];
        }
        if (found == nullptr) {
            break;
        }
        at = end + 1;
        // Like every byte, the LF overflows a full line buffer.
        if (m_length >= LINE_BUFFER_SIZE && !m_overflow) {
            VRX_LOG(SERVICE_CLIENT_SOURCE_PATH, Log::Thread, Log::Info, "Overflow detected for sender [%d].", sender);
            m_overflow = true;
        }
        if (previous_byte != ServiceQueue::CR) {
            // A lone LF is data.
            if (!m_overflow) {
                m_line[m_length++] = ServiceQueue::LF;
            }
            previous_byte = ServiceQueue::LF;
            continue;
        }
        previous_byte = ServiceQueue::LF;
        if (m_overflow) {
            std::memset(m_line, 0, sizeof(m_line));
            std::memcpy(m_line, LONG_LINE_TEXT, sizeof(LONG_LINE_TEXT));
            m_overflow = false;
            m_length = sizeof(LONG_LINE_TEXT);
        } else if (m_length > 0) {
            // The CR is the last stored byte; it becomes the terminator
            // and stays counted in the length.
            m_line[m_length - 1] = '\0';
        } else {
            // A caller that kept a CR across connections: an empty line.
            m_line[0] = '\0';
            m_length = 1;
        }
        const bool sent = PostLine(sender, reply_buffer, at < count);
        m_length = 0;
        if (!sent) {
            SendCurrent();
            return posted;
        }
        posted = true;
    }
    SendCurrent();
    return posted;
}

void CServiceClient::Collect(std::uint8_t sender, const char* bytes, std::size_t count)
{
    if (m_overflow) {
        return;
    }
    const std::size_t kept = std::min<std::size_t>(count, LINE_BUFFER_SIZE - m_length);
    std::memcpy(m_line + m_length, bytes, kept);
    m_length = static_cast<std::uint16_t>(m_length + kept);
    if (kept < count) {
        // Once per line: the rest of an overlong line is not stored.
        VRX_LOG(SERVICE_CLIENT_SOURCE_PATH, Log::Thread, Log::Info, "Overflow detected for sender [%d].", sender);
        m_overflow = true;
    }
}

bool CServiceClient::PostLine(std::uint8_t sender, CCharBuf& reply_buffer, bool more_follows)
{
    if (m_current != nullptr) {
        if (m_current->AppendPacked(m_line, m_length, more_follows)) {
            NoteLine();
            return true;
        }
        SendCurrent();
    }
    CMessageServiceObject* message = nullptr;
    if (CMessageServiceObject::AllocateMany(&message, 1) == 0) {
        // Every message is in flight (the lines packed so far went first):
        // wait until the service thread gives messages back.
        message = CMessageServiceObject::AllocateWaiting(m_cancelled);
        if (message == nullptr) {
            return false;
        }
    }
    if (message->StartPacked(m_line, m_length, sender, &reply_buffer, more_follows)) {
        m_current = message;
        NoteLine();
        return true;
    }
    // A line too long to share a message goes alone.
    message->Set(m_line, sender, m_length, &reply_buffer, more_follows);
    NoteLine();
    Post(message);
    return true;
}

void CServiceClient::SendCurrent()
{
    if (m_current == nullptr) {
        return;
    }
    CMessageServiceObject* message = m_current;
    m_current = nullptr;
    // A single line travels as a plain message.
    message->UnpackSingle();
    Post(message);
}

void CServiceClient::Post(CMessageServiceObject* message)
{
    // The queue has room for every pooled message, so it cannot refuse;
    // should it, the block is not leaked.
    if (!m_service_queue.Send(&message)) {
        CMessageServiceObject::Free(message);
    }
}
