// Fixed-block memory pool: a stack of free block indexes over one array of
// equal blocks. Allocation pops, freeing pushes, both under the pool's mutex;
// blocks are handed out last-freed first and never cleared. A sender that
// must not lose its data can wait for a block instead of taking a refusal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class CMemoryPool
{
public:
    // The block size must be even.
    CMemoryPool(std::uint16_t block_size, std::uint16_t block_count);
    ~CMemoryPool();
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // A free block, or null when every block is handed out. The refusal is
    // logged once per shortage: the next one is logged after a block came back.
    void* Allocate();
    // A free block; waits while none is free. Returns null only when
    // `cancelled` reads true, which is checked on WakeWaiters and whenever
    // the caller is woken. A caller that found the pool empty is woken once
    // `wake_at` blocks are free (at least 1, at most the pool): a sender of
    // many messages then goes on with a batch instead of one wake-up per
    // returned block.
    void* AllocateWaiting(const std::atomic<bool>& cancelled, std::uint16_t wake_at = 1);
    // Up to `most` free blocks into `blocks` under one lock, logging nothing;
    // returns how many (0 when every block is handed out).
    std::uint16_t AllocateMany(void** blocks, std::uint16_t most);
    // Gives `count` blocks back under one lock, each as Free does.
    void FreeMany(void* const* blocks, std::uint16_t count);
    // Wakes every waiter of AllocateWaiting to check its cancel flag.
    void WakeWaiters();
    // Gives a block back. A pointer outside the pool is ignored; giving back a
    // block that is not handed out asserts.
    void Free(void* block);

    std::uint16_t GetBlockSize() const { return m_block_size; }
    std::uint16_t GetBlockCount() const { return m_block_count; }
    // Number of blocks on the free stack.
    std::uint16_t GetFreeCount();

private:
    std::uint16_t m_block_size;
    std::uint16_t m_block_count;
    std::unique_ptr<std::uint8_t[]> m_storage;
    std::unique_ptr<std::uint16_t[]> m_free_stack;
    std::uint16_t m_top;
    // One flag per block, set while it is handed out; keeps a second free of
    // the same block from putting its index on the stack twice.
    std::unique_ptr<bool[]> m_in_use;
    // Set when a refusal was logged; cleared when a block comes back.
    bool m_shortage_logged = false;
    // Callers asleep in AllocateWaiting; a returned block wakes one only
    // when there is one.
    std::uint32_t m_sleepers = 0;
    // The smallest free count a sleeper waits for.
    std::uint16_t m_wake_at = 1;
    std::mutex m_mutex;
    std::condition_variable m_block_returned;
};
