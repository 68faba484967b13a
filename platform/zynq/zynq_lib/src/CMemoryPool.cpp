#include "CMemoryPool.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <new>

#include "AssertException.h"
#include "BriefLock.h"
#include "Log.h"

namespace {
constexpr const char* MEMORY_POOL_SOURCE_PATH = "base/src/CMemoryPool";
// How long a caller of AllocateWaiting waits for its batch of free blocks.
constexpr std::chrono::milliseconds BATCH_WAIT{2};
}

CMemoryPool::CMemoryPool(std::uint16_t block_size, std::uint16_t block_count)
    : m_block_size(block_size), m_block_count(block_count), m_top(0)
{
    VRX_ASSERT_AT((block_size % 2U) == 0U, MEMORY_POOL_SOURCE_PATH, 14);
    const std::size_t storage_size = static_cast<std::size_t>(block_size) * block_count;
    m_storage.reset(new (std::nothrow) std::uint8_t[storage_size == 0U ? 1U : storage_size]);
    VRX_ASSERT_AT(m_storage != nullptr, MEMORY_POOL_SOURCE_PATH, 17);
    m_free_stack.reset(new (std::nothrow) std::uint16_t[block_count == 0U ? 1U : block_count]);
    VRX_ASSERT_AT(m_free_stack != nullptr, MEMORY_POOL_SOURCE_PATH, 20);
    m_in_use.reset(new (std::nothrow) bool[block_count == 0U ? 1U : block_count]());
    VRX_ASSERT_AT(m_in_use != nullptr, MEMORY_POOL_SOURCE_PATH, 20);
    for (std::uint16_t index = 0; index < block_count; ++index) {
        m_free_stack[index] = index;
    }
    m_top = block_count;
}

CMemoryPool::~CMemoryPool()
{
    if (m_top != m_block_count) {
        VRX_LOG_AT(31, MEMORY_POOL_SOURCE_PATH, Log::Thread, Log::Error, "Memory Pool freed with %d blocks not deallocated",
                   static_cast<int>(m_block_count - m_top));
    }
}

void* CMemoryPool::Allocate()
{
    std::uint16_t index = 0;
    bool log_shortage = false;
    {
        const auto lock = vrx::LockBriefly(m_mutex);
        if (m_top == 0U) {
            index = m_block_count;
            log_shortage = !m_shortage_logged;
            m_shortage_logged = true;
        } else {
            --m_top;
            index = m_free_stack[m_top];
            m_in_use[index] = true;
        }
    }
    if (index == m_block_count) {
        if (log_shortage) {
            VRX_LOG_AT(40, MEMORY_POOL_SOURCE_PATH, Log::Thread, Log::Error, "Memory pool empty - returning nullptr");
        }
        return nullptr;
    }
    return m_storage.get() + static_cast<std::size_t>(index) * m_block_size;
}

std::uint16_t CMemoryPool::AllocateMany(void** blocks, std::uint16_t most)
{
    std::uint16_t taken = 0;
    const auto lock = vrx::LockBriefly(m_mutex);
    while (taken < most && m_top > 0U) {
        --m_top;
        const std::uint16_t index = m_free_stack[m_top];
        m_in_use[index] = true;
        blocks[taken++] = m_storage.get() + static_cast<std::size_t>(index) * m_block_size;
    }
    return taken;
}

void* CMemoryPool::AllocateWaiting(const std::atomic<bool>& cancelled, std::uint16_t wake_at)
{
    wake_at = std::clamp<std::uint16_t>(wake_at, 1, m_block_count == 0U ? 1 : m_block_count);
    for (;;) {
        if (cancelled.load()) {
            return nullptr;
        }
        if (void* block = Allocate()) {
            return block;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_sleepers == 0U || wake_at < m_wake_at) {
            m_wake_at = wake_at;
        }
        ++m_sleepers;
        // The batch is waited for a short time only: blocks that others keep
        // must not hold back a caller that one free block would serve.
        if (!m_block_returned.wait_for(lock, BATCH_WAIT, [&] { return m_top >= m_wake_at || cancelled.load(); })) {
            m_wake_at = 1;
            m_block_returned.wait(lock, [&] { return m_top > 0U || cancelled.load(); });
        }
        --m_sleepers;
    }
}

void CMemoryPool::WakeWaiters()
{
    // Taking the mutex orders the waker's flag store before a waiter's check.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_block_returned.notify_all();
}

void CMemoryPool::Free(void* block)
{
    FreeMany(&block, 1);
}

void CMemoryPool::FreeMany(void* const* blocks, std::uint16_t count)
{
    if (m_block_size == 0U || count == 0U) {
        return;
    }
    bool wake = false;
    {
        const auto lock = vrx::LockBriefly(m_mutex);
        for (std::uint16_t i = 0; i < count; ++i) {
            // Unsigned arithmetic: a pointer below the storage wraps to a large index.
            const std::uintptr_t offset =
                reinterpret_cast<std::uintptr_t>(blocks[i]) - reinterpret_cast<std::uintptr_t>(m_storage.get());
            const std::uintptr_t index = offset / m_block_size;
            if (index >= m_block_count) {
                continue;
            }
            // More frees than allocations, or a block given back twice.
            VRX_ASSERT_AT(m_top < m_block_count && m_in_use[index], MEMORY_POOL_SOURCE_PATH, 61);
            m_in_use[index] = false;
            m_free_stack[m_top] = static_cast<std::uint16_t>(index);
            ++m_top;
            m_shortage_logged = false;
        }
        wake = m_sleepers > 0 && m_top >= m_wake_at;
    }
    if (wake) {
        m_block_returned.notify_all();
    }
}

std::uint16_t CMemoryPool::GetFreeCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_top;
}
