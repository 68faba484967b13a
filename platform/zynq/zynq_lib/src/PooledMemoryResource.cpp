#include "PooledMemoryResource.h"

#include <cstdlib>
#include <new>

#include "Log.h"

namespace {
constexpr const char* SOURCE_PATH = "platform/zynq/zynq_lib/src/PooledMemoryResource";
constexpr std::size_t MAX_ALIGNMENT = 8;
constexpr std::size_t SCRATCH_ALIGNMENT = 8;
constexpr EStatus STATUS_INVALID_ADDRESS = 145;
}  // namespace

PooledMemoryResource::PooledMemoryResource(std::int32_t state) : m_state(state), m_scratch_mutex(true) {}

PooledMemoryResource::~PooledMemoryResource()
{
    // Scratch blocks still held by the test keywords go with the resource.
    for (const auto& [address, size] : m_scratch) {
        Deallocate(reinterpret_cast<void*>(address));
    }
}

void* PooledMemoryResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    void* block = Allocate(bytes, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void PooledMemoryResource::do_deallocate(void* p, std::size_t /*bytes*/, std::size_t /*alignment*/)
{
    Deallocate(p);
}

void* PooledMemoryResource::Allocate(std::size_t bytes, std::size_t alignment)
{
    if (m_state < 0) {
        VRX_LOG_AT(29, SOURCE_PATH, Log::Thread, Log::Error, "Pool not initialized");
        return nullptr;
    }
    if (alignment > MAX_ALIGNMENT) {
        VRX_LOG_AT(35, SOURCE_PATH, Log::Thread, Log::Error, "Memory Pool alignment > 8");
        return nullptr;
    }
    // malloc's alignment covers every alignment up to 8; a zero size still
    // gives a distinct block.
    return std::malloc(bytes == 0U ? 1U : bytes);
}

void PooledMemoryResource::Deallocate(void* p)
{
    if (m_state < 0) {
        VRX_LOG_AT(46, SOURCE_PATH, Log::Thread, Log::Error, "Pool not initialized");
        return;
    }
    std::free(p);
}

bool PooledMemoryResource::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}

void* PooledMemoryResource::AllocateScratch(std::size_t size)
{
    vrx::CMutexLock lock(m_scratch_mutex);
    if (size > SCRATCH_LIMIT - m_scratch_bytes) {
        return nullptr;
    }
    void* block = Allocate(size, SCRATCH_ALIGNMENT);
    if (block != nullptr) {
        m_scratch.emplace(reinterpret_cast<std::uintptr_t>(block), size);
        m_scratch_bytes += size;
    }
    return block;
}

EStatus PooledMemoryResource::DeallocateScratch(std::uintptr_t address)
{
    vrx::CMutexLock lock(m_scratch_mutex);
    const auto it = m_scratch.find(address);
    if (it == m_scratch.end()) {
        return STATUS_INVALID_ADDRESS;
    }
    Deallocate(reinterpret_cast<void*>(address));
    m_scratch_bytes -= it->second;
    m_scratch.erase(it);
    return STATUS_SUCCESS;
}

std::size_t PooledMemoryResource::GetScratchBytes()
{
    vrx::CMutexLock lock(m_scratch_mutex);
    return m_scratch_bytes;
}
