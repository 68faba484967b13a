#include "CServiceClient.h"

#include <cstring>

#include "AssertException.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "Log.h"
#include "ServiceQueue.h"

namespace {
constexpr const char* SOURCE_PATH = "base/src/CServiceClient";
constexpr const char LONG_LINE_TEXT[] = "LONG";
constexpr char CR = '\r';
constexpr char LF = '\n';
}  // namespace

CServiceClient::CServiceClient(vrx::CMessageQueue& service_queue, const std::atomic<bool>& cancelled)
    : m_service_queue(service_queue), m_cancelled(cancelled)
{
    VRX_ASSERT_AT(service_queue.GetMessageSize() == ServiceQueue::ENTRY_SIZE, SOURCE_PATH, __LINE__);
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
    for (std::uint16_t i = 0; i < count; ++i) {
        const char byte = bytes[i];
        if (m_length >= LINE_BUFFER_SIZE && !m_overflow) {
            // Once per line: the rest of an overlong line is not stored.
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Info, "Overflow detected for sender [%d].", sender);
            m_overflow = true;
        }
        if (byte == LF && previous_byte == CR) {
            previous_byte = LF;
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
            const bool sent = PostLine(sender, reply_buffer, i + 1 < count);
            m_length = 0;
            if (!sent) {
                SendBatch();
                ReturnSpares();
                return posted;
            }
            posted = true;
            continue;
        }
        if (!m_overflow) {
            m_line[m_length++] = byte;
        }
        previous_byte = byte;
    }
    SendBatch();
    ReturnSpares();
    return posted;
}

bool CServiceClient::PostLine(std::uint8_t sender, CCharBuf& reply_buffer, bool more_follows)
{
    if (m_spare_count == 0) {
        m_spare_count = CMessageServiceObject::AllocateMany(m_spares, SEND_BATCH);
    }
    CMessageServiceObject* message = m_spare_count != 0 ? m_spares[--m_spare_count] : nullptr;
    if (message == nullptr) {
        // Every message is in flight: the batch goes first, so that the
        // service thread can give messages back while this one waits.
        SendBatch();
        message = CMessageServiceObject::AllocateWaiting(m_cancelled);
        if (message == nullptr) {
            return false;
        }
    }
    message->Set(m_line, sender, m_length, &reply_buffer, more_follows);
    m_batch[m_batch_count++] = message;
    if (m_batch_count == SEND_BATCH) {
        SendBatch();
    }
    return true;
}

void CServiceClient::SendBatch()
{
    if (m_batch_count == 0) {
        return;
    }
    const std::uint32_t sent = m_service_queue.SendMany(m_batch, m_batch_count);
    // Cannot happen: the queue has room for every pooled message; never
    // leak a block.
    for (std::uint32_t i = sent; i < m_batch_count; ++i) {
        CMessageServiceObject::Free(m_batch[i]);
    }
    m_batch_count = 0;
}

void CServiceClient::ReturnSpares()
{
    CMessageServiceObject::FreeMany(m_spares, m_spare_count);
    m_spare_count = 0;
}
