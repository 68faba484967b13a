// The memory-backed file system of the drive, over the pooled memory
// resource. No pool backs the resource in this program, so the file system
// is never opened: its handle stays null for the life of the drive.
#pragma once

#include <cstdint>

class PooledMemoryResource;

class CMemoryFileSystem
{
public:
    // Offers the handle as debug variable "CMemoryFileSystem"."m_mfs_ptr"
    // (U32); the entry takes effect only while registration is switched on.
    explicit CMemoryFileSystem(PooledMemoryResource& memory);
    CMemoryFileSystem(const CMemoryFileSystem&) = delete;
    CMemoryFileSystem& operator=(const CMemoryFileSystem&) = delete;

    // Registers the debug variable again: the drive core builds the file
    // system before it switches registration on.
    void RegisterDebugVariables();

private:
    PooledMemoryResource& m_memory;
    // The open file system's handle (a 32-bit address on the drive); 0 while
    // none is open.
    std::uint32_t m_mfs_ptr = 0;
};
