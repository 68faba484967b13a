#include "CZeroedMemory.h"

#include <new>
#include <sys/mman.h>

CZeroedMemory::CZeroedMemory(std::size_t size) : m_data(nullptr), m_size(size)
{
    // A private anonymous mapping is zero-filled by the kernel page by page as
    // it is first touched. Small pages only: a simulation writes a few bytes
    // here and there, and a huge page would make each of them cost 2 MiB.
    void* block = ::mmap(nullptr, size != 0 ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
#ifdef MADV_NOHUGEPAGE
    ::madvise(block, size != 0 ? size : 1, MADV_NOHUGEPAGE);
#endif
    m_data = static_cast<std::uint8_t*>(block);
}

CZeroedMemory::~CZeroedMemory()
{
    ::munmap(m_data, m_size != 0 ? m_size : 1);
}
