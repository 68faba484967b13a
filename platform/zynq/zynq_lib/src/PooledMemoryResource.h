// The memory resource through which components take scratch memory. In this
// program it hands out ordinary heap memory; a negative state marks it as not
// initialized. It also serves the scratch-memory test keywords, which may only
// give back what they took and may hold a bounded amount at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>

#include "CMutex.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;

class PooledMemoryResource : public std::pmr::memory_resource
{
public:
    // Most the scratch keywords may hold at one time, in bytes and in blocks
    // (the block count also bounds blocks of size 0).
    static constexpr std::size_t SCRATCH_LIMIT = 16U * 1024U * 1024U;
    static constexpr std::size_t SCRATCH_BLOCK_LIMIT = 4096U;

    explicit PooledMemoryResource(std::int32_t state);
    ~PooledMemoryResource() override;

    std::int32_t GetState() const { return m_state; }

    // Heap memory, or null (logged) when the resource is not initialized or
    // the alignment is above 8. The standard allocate() throws std::bad_alloc
    // instead of answering null, as its interface requires.
    void* Allocate(std::size_t bytes, std::size_t alignment);
    // Gives memory back (logged and kept when not initialized).
    void Deallocate(void* p);

    // Scratch memory for the test keywords: alignment 8, at most
    // SCRATCH_LIMIT bytes held in all. Null when refused or not available.
    void* AllocateScratch(std::size_t size);
    // Gives back a block that AllocateScratch handed out; 145 for any other
    // address.
    EStatus DeallocateScratch(std::uintptr_t address);
    std::size_t GetScratchBytes();

    // The scratch-memory test keywords TEST.ALLOCSCRATCHMEM,
    // TEST.DEALLOCSCRATCHMEM and TEST.SCRATCHMEMFREEBYTES.
    void RegisterCommands(CCommandList& list);

protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

private:
    // Keyword bodies: one optional argument text each.
    EStatus PrintAllocateScratch(CCharBuf& reply, std::uint16_t count, const char* const* texts);
    EStatus DeallocateScratchText(std::uint16_t count, const char* const* texts);
    EStatus PrintFreeBytes(CCharBuf& reply);

    std::int32_t m_state;
    // Blocks the scratch keywords hold, by address, with their sizes.
    std::map<std::uintptr_t, std::size_t> m_scratch;
    std::size_t m_scratch_bytes = 0;
    vrx::CMutex m_scratch_mutex;
};
