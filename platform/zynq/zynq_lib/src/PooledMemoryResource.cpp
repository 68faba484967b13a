#include "PooledMemoryResource.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CInfoCommand.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* POOLED_MEMORY_RESOURCE_SOURCE_PATH = "platform/zynq/zynq_lib/src/PooledMemoryResource";
constexpr std::size_t MAX_ALIGNMENT = 8;
constexpr std::size_t SCRATCH_ALIGNMENT = 8;

constexpr const char* KEYWORD_ALLOCATE = "TEST.ALLOCSCRATCHMEM";
constexpr const char* KEYWORD_DEALLOCATE = "TEST.DEALLOCSCRATCHMEM";
constexpr const char* KEYWORD_FREE_BYTES = "TEST.SCRATCHMEMFREEBYTES";
constexpr const char* REPLY_POINTER = "Ptr: 0x%llx";
constexpr const char* REPLY_FREE_SIZE = "Free size: %u B, %u KB";
constexpr const char* LOG_BAD_ADDRESS = "test_deallocate argument: [%s]";

// An unsigned number with automatic base ("0x" hexadecimal, leading 0 octal,
// else decimal) that makes up the whole text and fits 64 bits.
bool ParseUnsigned(const char* text, std::uint64_t& value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0' || errno == ERANGE) {
        return false;
    }
    value = number;
    return true;
}

const char* OptionalArgument(std::uint16_t count, const char* const* texts)
{
    return count != 0 ? texts[0] : nullptr;
}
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
        VRX_LOG_AT(29, POOLED_MEMORY_RESOURCE_SOURCE_PATH, Log::Thread, Log::Error, "Pool not initialized");
        return nullptr;
    }
    if (alignment > MAX_ALIGNMENT) {
        VRX_LOG_AT(35, POOLED_MEMORY_RESOURCE_SOURCE_PATH, Log::Thread, Log::Error, "Memory Pool alignment > 8");
        return nullptr;
    }
    // malloc's alignment covers every alignment up to 8; a zero size still
    // gives a distinct block.
    return std::malloc(bytes == 0U ? 1U : bytes);
}

void PooledMemoryResource::Deallocate(void* p)
{
    if (m_state < 0) {
        VRX_LOG_AT(46, POOLED_MEMORY_RESOURCE_SOURCE_PATH, Log::Thread, Log::Error, "Pool not initialized");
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
    if (size > SCRATCH_LIMIT - m_scratch_bytes || m_scratch.size() >= SCRATCH_BLOCK_LIMIT) {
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
        return CmdStatus::InvalidAddress;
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

void PooledMemoryResource::RegisterCommands(CCommandList& list)
{
    using R = PooledMemoryResource;
    // Maintainer-only test keywords, kept out of the listings.
    constexpr auto FLAGS_HIGH = static_cast<std::uint32_t>((ATT_NOLIST | ATT_MAINTAINER) >> 32);
    list.RegisterCommand(MakeCommand<CInfoCommandWithArguments<R>>(
        CCommandList::AUTOMATIC_ID, KEYWORD_ALLOCATE, this, &R::PrintAllocateScratch, 0, 1, FLAGS_HIGH));
    list.RegisterCommand(MakeCommand<CInfoCommandWithArguments<R>>(
        CCommandList::AUTOMATIC_ID, KEYWORD_DEALLOCATE, this,
        [](R* resource, CCharBuf&, std::uint16_t count, const char* const* texts) {
            return resource->DeallocateScratchText(count, texts);
        },
        0, 1, FLAGS_HIGH));
    list.RegisterCommand(MakeCommand<CInfoCommandWithArguments<R>>(
        CCommandList::AUTOMATIC_ID, KEYWORD_FREE_BYTES, this,
        [](R* resource, CCharBuf& reply, std::uint16_t, const char* const*) { return resource->PrintFreeBytes(reply); },
        0, 0, FLAGS_HIGH));
}

EStatus PooledMemoryResource::PrintAllocateScratch(CCharBuf& reply, std::uint16_t count, const char* const* texts)
{
    std::uint64_t size = 0;
    if (!ParseUnsigned(OptionalArgument(count, texts), size)) {
        return CmdStatus::DataTypeIncorrect;
    }
    if (size > SCRATCH_LIMIT) {
        return CmdStatus::NotEnoughMemory;
    }
    void* block = AllocateScratch(static_cast<std::size_t>(size));
    if (block == nullptr) {
        return CmdStatus::NotEnoughMemory;
    }
    // The whole address, so that it can be given back as printed.
    reply.Printf(REPLY_POINTER, static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(block)));
    return STATUS_SUCCESS;
}

EStatus PooledMemoryResource::DeallocateScratchText(std::uint16_t count, const char* const* texts)
{
    const char* text = OptionalArgument(count, texts);
    std::uint64_t address = 0;
    if (!ParseUnsigned(text, address)) {
        VRX_LOG_AT(99, POOLED_MEMORY_RESOURCE_SOURCE_PATH, Log::Thread, Log::Debug, LOG_BAD_ADDRESS, text != nullptr ? text : "");
        return CmdStatus::DataTypeIncorrect;
    }
    // Only a block these keywords handed out is freed; any other address is
    // refused and left alone.
    return DeallocateScratch(static_cast<std::uintptr_t>(address));
}

EStatus PooledMemoryResource::PrintFreeBytes(CCharBuf& reply)
{
    // The scratch memory is the heap: there is no pool whose free size to show.
    reply.Printf(REPLY_FREE_SIZE, 0U, 0U);
    return STATUS_SUCCESS;
}
