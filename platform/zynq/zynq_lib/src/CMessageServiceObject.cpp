#include "CMessageServiceObject.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "AssertException.h"
#include "CMemoryPool.h"
#include "Log.h"

namespace {
constexpr const char* SOURCE_PATH = "base/src/CMessageServiceObject";

CMemoryPool* g_message_pool = nullptr;
}  // namespace

static_assert(std::is_trivially_copyable_v<CMessageServiceObject>);
static_assert(sizeof(CMessageServiceObject) % 2U == 0U, "pool blocks must be of even size");
static_assert(sizeof(CMessageServiceObject) <= 0xFFFFU);

void CMessageServiceObject::CreatePool()
{
    if (g_message_pool != nullptr) {
        VRX_LOG_AT(22, SOURCE_PATH, Log::Thread, Log::Warning, "Memory pool already allocated");
        VRX_FAIL_AT(SOURCE_PATH, 23);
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
    VRX_ASSERT_AT(g_message_pool != nullptr, SOURCE_PATH, 40);
    void* block = g_message_pool->Allocate();
    if (block == nullptr) {
        return nullptr;
    }
    // The block keeps whatever it held; Set writes every field that is read.
    return new (block) CMessageServiceObject;
}

std::uint16_t CMessageServiceObject::AllocateMany(CMessageServiceObject** messages, std::uint16_t most)
{
    VRX_ASSERT_AT(g_message_pool != nullptr, SOURCE_PATH, 40);
    void* blocks[POOL_SIZE];
    const std::uint16_t taken = g_message_pool->AllocateMany(blocks, std::min<std::uint16_t>(most, POOL_SIZE));
    for (std::uint16_t i = 0; i < taken; ++i) {
        messages[i] = new (blocks[i]) CMessageServiceObject;
    }
    return taken;
}

CMessageServiceObject* CMessageServiceObject::AllocateWaiting(const std::atomic<bool>& cancelled)
{
    VRX_ASSERT_AT(g_message_pool != nullptr, SOURCE_PATH, 40);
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
    VRX_ASSERT_AT(g_message_pool != nullptr, SOURCE_PATH, 46);
    g_message_pool->Free(message);
}

void CMessageServiceObject::FreeMany(CMessageServiceObject* const* messages, std::uint16_t count)
{
    if (count == 0) {
        return;
    }
    VRX_ASSERT_AT(g_message_pool != nullptr, SOURCE_PATH, 46);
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
    std::size_t copied = 0;
    if (text != nullptr) {
        while (copied < length && text[copied] != '\0') {
            m_text[copied] = text[copied];
            ++copied;
        }
    }
    std::memset(m_text + copied, 0, length - copied + 1U);
    m_channel = channel;
    m_length = static_cast<std::uint16_t>(length);
    m_reply_buffer = reply_buffer;
    m_more_follows = more_follows ? 1U : 0U;
    m_notice = nullptr;
    std::memset(m_channel_data, 0, sizeof(m_channel_data));
    return this;
}
