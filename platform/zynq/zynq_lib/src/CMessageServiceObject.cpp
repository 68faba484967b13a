#include "CMessageServiceObject.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "AssertException.h"
#include "CMemoryPool.h"
#include "Log.h"

namespace {
constexpr const char* MESSAGE_SERVICE_OBJECT_SOURCE_PATH = "base/src/CMessageServiceObject";

CMemoryPool* g_message_pool = nullptr;
}  // namespace

static_assert(std::is_trivially_copyable_v<CMessageServiceObject>);
static_assert(sizeof(CMessageServiceObject) % 2U == 0U, "pool blocks must be of even size");
static_assert(sizeof(CMessageServiceObject) <= 0xFFFFU);

void CMessageServiceObject::CreatePool()
{
    if (g_message_pool != nullptr) {
        VRX_LOG_AT(22, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, Log::Thread, Log::Warning, "Memory pool already allocated");
        VRX_FAIL_AT(MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 23);
    }
    g_message_pool = new CMemoryPool(static_cast<std::uint16_t>(sizeof(CMessageServiceObject)), POOL_SIZE);
}

void CMessageServiceObject::DestroyPool()
{
    CMemoryPool* pool = g_message_pool;
    g_message_pool = nullptr;
    delete pool;
}

CMemoryPool* CMessageServiceObject::GetPool()
{
    return g_message_pool;
}

CMessageServiceObject* CMessageServiceObject::Allocate()
{
    VRX_ASSERT_AT(g_message_pool != nullptr, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 40);
    void* block = g_message_pool->Allocate();
    if (block == nullptr) {
        return nullptr;
    }
    // The block keeps whatever it held; Set writes every field that is read.
    return new (block) CMessageServiceObject;
}

std::uint16_t CMessageServiceObject::AllocateMany(CMessageServiceObject** messages, std::uint16_t most)
{
    VRX_ASSERT_AT(g_message_pool != nullptr, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 40);
    void* blocks[POOL_SIZE];
    const std::uint16_t taken = g_message_pool->AllocateMany(blocks, std::min<std::uint16_t>(most, POOL_SIZE));
    for (std::uint16_t i = 0; i < taken; ++i) {
        messages[i] = new (blocks[i]) CMessageServiceObject;
    }
    return taken;
}

CMessageServiceObject* CMessageServiceObject::AllocateWaiting(const std::atomic<bool>& cancelled)
{
    VRX_ASSERT_AT(g_message_pool != nullptr, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 40);
    void* block = g_message_pool->AllocateWaiting(cancelled, POOL_SIZE / 4);
    return block == nullptr ? nullptr : new (block) CMessageServiceObject;
}

void CMessageServiceObject::WakeWaiters()
{
    if (g_message_pool != nullptr) {
        g_message_pool->WakeWaiters();
    }
}

void CMessageServiceObject::Free(CMessageServiceObject* message)
{
    VRX_ASSERT_AT(g_message_pool != nullptr, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 46);
    g_message_pool->Free(message);
}

void CMessageServiceObject::FreeMany(CMessageServiceObject* const* messages, std::uint16_t count)
{
    if (count == 0) {
        return;
    }
    VRX_ASSERT_AT(g_message_pool != nullptr, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, 46);
    void* blocks[POOL_SIZE];
    while (count > 0) {
        const std::uint16_t part = std::min<std::uint16_t>(count, POOL_SIZE);
        for (std::uint16_t i = 0; i < part; ++i) {
            blocks[i] = messages[i];
        }
        g_message_pool->FreeMany(blocks, part);
        messages += part;
        count = static_cast<std::uint16_t>(count - part);
    }
}

CMessageServiceObject* CMessageServiceObject::Set(const char* text, std::uint8_t channel, std::size_t length,
                                                  CCharBuf* reply_buffer, bool more_follows)
{
    length = std::min(length, MAX_TEXT_LENGTH);
    // The text up to its first NUL (the text may be this message's own).
    const std::size_t copied = text != nullptr ? strnlen(text, length) : 0;
    if (copied > 0) {
        std::memmove(m_text, text, copied);
    }
    std::memset(m_text + copied, 0, length - copied + 1U);
    m_channel = channel;
    m_length = static_cast<std::uint16_t>(length);
    m_reply_buffer = reply_buffer;
    m_more_follows = more_follows ? 1U : 0U;
    m_notice = nullptr;
    m_line_count = 0;
    std::memset(m_channel_data, 0, sizeof(m_channel_data));
    return this;
}

namespace {
constexpr std::size_t RECORD_HEADER = 2;
constexpr std::size_t PACKED_CAPACITY = CMessageServiceObject::MAX_TEXT_LENGTH + 1;
}  // namespace

bool CMessageServiceObject::StartPacked(const char* text, std::uint16_t length, std::uint8_t channel,
                                        CCharBuf* reply_buffer, bool more_follows)
{
    if (RECORD_HEADER + length > PACKED_CAPACITY) {
        return false;
    }
    m_channel = channel;
    m_length = 0;
    m_line_count = 0;
    m_reply_buffer = reply_buffer;
    m_notice = nullptr;
    std::memset(m_channel_data, 0, sizeof(m_channel_data));
    return AppendPacked(text, length, more_follows);
}

bool CMessageServiceObject::AppendPacked(const char* text, std::uint16_t length, bool more_follows)
{
    const std::size_t at = m_length;
    if (at + RECORD_HEADER + length > PACKED_CAPACITY) {
        return false;
    }
    m_text[at] = static_cast<char>(length & 0xFFU);
    m_text[at + 1] = static_cast<char>(length >> 8);
    if (length > 0) {
        std::memcpy(m_text + at + RECORD_HEADER, text, length);
    }
    m_length = static_cast<std::uint16_t>(at + RECORD_HEADER + length);
    ++m_line_count;
    m_more_follows = more_follows ? 1U : 0U;
    return true;
}

void CMessageServiceObject::UnpackSingle()
{
    if (m_line_count != 1) {
        return;
    }
    const std::size_t length =
        static_cast<std::uint8_t>(m_text[0]) | (static_cast<std::size_t>(static_cast<std::uint8_t>(m_text[1])) << 8);
    std::memmove(m_text, m_text + RECORD_HEADER, length);
    // Set copies the text onto itself and clears what follows it.
    Set(m_text, m_channel, length, m_reply_buffer, m_more_follows != 0);
}

std::size_t CMessageServiceObject::ReadPacked(std::size_t offset, bool last, CMessageServiceObject& line) const
{
    VRX_ASSERT_AT(offset + RECORD_HEADER <= m_length, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, __LINE__);
    const std::size_t length = static_cast<std::uint8_t>(m_text[offset]) |
                               (static_cast<std::size_t>(static_cast<std::uint8_t>(m_text[offset + 1])) << 8);
    VRX_ASSERT_AT(offset + RECORD_HEADER + length <= m_length, MESSAGE_SERVICE_OBJECT_SOURCE_PATH, __LINE__);
    line.Set(m_text + offset + RECORD_HEADER, m_channel, length, m_reply_buffer, !last || m_more_follows != 0);
    std::memcpy(line.m_channel_data, m_channel_data, sizeof(m_channel_data));
    return offset + RECORD_HEADER + length;
}
