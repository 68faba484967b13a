// The storage the flash file system keeps its directory and files on: a
// device of erasable 64 KiB sectors and 4 KiB subsectors that is read and
// programmed by address. The flash drivers implement it.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CProgressNotifier;

class IBlockDevice
{
public:
    static constexpr std::uint32_t SECTOR_SIZE = 0x10000;
    static constexpr std::uint32_t SUBSECTOR_SIZE = 0x1000;

    // Reads bytes from the address; non-zero outside the device.
    virtual EStatus Read(std::uint32_t address, void* destination, std::uint32_t length,
                         CProgressNotifier* progress = nullptr) = 0;
    // Programs erased bytes at the address; non-zero outside the device.
    virtual EStatus Write(std::uint32_t address, const void* source, std::uint32_t length,
                          CProgressNotifier* progress = nullptr) = 0;
    // Erases one 64 KiB sector; non-zero for a sector beyond the device.
    virtual EStatus EraseSector(std::uint32_t sector, CProgressNotifier* progress = nullptr) = 0;
    // Erases one 4 KiB subsector; non-zero for a subsector beyond the device.
    virtual EStatus EraseSubSector(std::uint32_t subsector) = 0;
    // The device size in bytes.
    virtual std::uint32_t GetSize() const = 0;
    // A number that changes whenever the bytes in the range may have changed;
    // false when the device cannot tell.
    virtual bool GetContentVersion(std::uint32_t address, std::uint32_t length, std::uint64_t& version) const = 0;

protected:
    ~IBlockDevice() = default;
};
