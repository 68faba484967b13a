// Common driver of the serial NOR flashes: bound checks, page and chunk
// splitting and locking. The derived drivers send the device commands; every
// chunk runs under the device's lock so other users can interleave between
// chunks.
#pragma once

#include <cstdint>

#include "CmdStatus.h"
#include "EStatus.h"
#include "IBlockDevice.h"

class CCharBuf;
class CProgressNotifier;
namespace vrx {
class CMutex;
}

class CFlashDriver : public IBlockDevice
{
public:
    static constexpr std::uint32_t PAGE_SIZE = 256;
    static constexpr EStatus STATUS_OUT_OF_RANGE = CmdStatus::AboveMaximum;

    // Geometry from the device size: 64 KiB sectors, sixteen 4 KiB subsectors each.
    explicit CFlashDriver(std::uint32_t size_bytes);
    virtual ~CFlashDriver() = default;
    CFlashDriver(const CFlashDriver&) = delete;
    CFlashDriver& operator=(const CFlashDriver&) = delete;

    // Device commands of the derived drivers.
    virtual EStatus Initialize() = 0;
    virtual EStatus ReadId(std::uint32_t& id) = 0;
    virtual EStatus WriteEnable() = 0;
    virtual EStatus WaitUntilReady() = 0;
    virtual vrx::CMutex& GetLock() = 0;
    virtual EStatus EraseChip() = 0;
    virtual EStatus ReadCommand(std::uint32_t address, std::uint8_t* destination, std::uint32_t length) = 0;
    virtual EStatus EraseSectorCommand(std::uint32_t sector) = 0;
    virtual EStatus EraseSubsectorCommand(std::uint32_t subsector) = 0;
    virtual EStatus PageProgramCommand(std::uint32_t address, const std::uint8_t* source, std::uint32_t length) = 0;
    // A number that changes whenever the bytes in the range may have changed
    // (see CQSpi); false when the device cannot tell.
    bool GetContentVersion(std::uint32_t /*address*/, std::uint32_t /*length*/,
                           std::uint64_t& /*version*/) const override
    {
        return false;
    }

    // Erases one 64 KiB sector; 4 for a sector at or above the sector count.
    EStatus EraseSector(std::uint32_t sector, CProgressNotifier* progress = nullptr) override;
    // Erases one 4 KiB subsector; 4 for a subsector at or above the count.
    EStatus EraseSubSector(std::uint32_t subsector) override;
    // Programs bytes split at 256-byte page boundaries; 4 outside the device.
    EStatus Write(std::uint32_t address, const void* source, std::uint32_t length,
                  CProgressNotifier* progress = nullptr) override;
    // Reads at most one page worth of bytes in one command.
    EStatus ReadPage(std::uint32_t address, void* destination, std::uint32_t length);
    // Reads in 256-byte chunks from the address; 4 outside the device.
    EStatus Read(std::uint32_t address, void* destination, std::uint32_t length,
                 CProgressNotifier* progress = nullptr) override;

    // Prints the bytes as upper-case hexadecimal pairs, with an address line
    // before every 64 KiB boundary; 4 outside the device.
    EStatus Dump(CCharBuf& out, std::uint32_t address, std::uint32_t length);

    std::uint32_t GetSize() const override { return m_size; }
    std::uint16_t GetSectorCount() const { return m_sectors; }
    std::uint16_t GetSubsectorCount() const { return m_subsectors; }

protected:
    // Replaces the geometry once the device is identified.
    void SetSize(std::uint32_t size_bytes);

private:
    bool RangeFits(std::uint32_t address, std::uint32_t length, const void* buffer) const;
    bool PageFits(std::uint32_t address) const;

    std::uint32_t m_size;
    std::uint16_t m_sectors;
    std::uint16_t m_subsectors;
};
