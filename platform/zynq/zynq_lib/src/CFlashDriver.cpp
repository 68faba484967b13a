#include "CFlashDriver.h"

#include <algorithm>
#include <cstdio>

#include "CCharBuf.h"
#include "CMutex.h"
#include "FlashProgress.h"
#include "HexText.h"
#include "Log.h"

namespace {
constexpr const char* FLASH_DRIVER_LOG_PATH = "CFlashDriver";
}

CFlashDriver::CFlashDriver(std::uint32_t size_bytes)
    : m_size(size_bytes),
      m_sectors(static_cast<std::uint16_t>(size_bytes / SECTOR_SIZE)),
      m_subsectors(static_cast<std::uint16_t>(16u * (size_bytes / SECTOR_SIZE)))
{
}

void CFlashDriver::SetSize(std::uint32_t size_bytes)
{
    m_size = size_bytes;
    m_sectors = static_cast<std::uint16_t>(size_bytes / SECTOR_SIZE);
    m_subsectors = static_cast<std::uint16_t>(16u * (size_bytes / SECTOR_SIZE));
}

EStatus CFlashDriver::EraseSector(std::uint32_t sector, CProgressNotifier* progress)
{
    if (sector >= m_sectors) {
        VRX_LOG_AT(25, FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Invalid sector %d too high - max %d",
                   static_cast<int>(sector), static_cast<int>(m_sectors));
        return STATUS_OUT_OF_RANGE;
    }
    EStatus status;
    {
        vrx::CMutexLock lock(GetLock());
        status = WaitUntilReady();
        if (status == 0) {
            status = WriteEnable();
        }
        if (status == 0) {
            status = EraseSectorCommand(sector);
        }
    }
    if (status == 0) {
        AddFlashProgress(progress, static_cast<double>(SECTOR_SIZE));
    }
    return status;
}

EStatus CFlashDriver::EraseSubSector(std::uint32_t subsector)
{
    if (subsector >= m_subsectors) {
        return STATUS_OUT_OF_RANGE;
    }
    vrx::CMutexLock lock(GetLock());
    EStatus status = WaitUntilReady();
    if (status == 0) {
        status = WriteEnable();
    }
    if (status == 0) {
        status = EraseSubsectorCommand(subsector);
    }
    return status;
}

// The bytes lie inside the device, and a buffer is given for them.
bool CFlashDriver::RangeFits(std::uint32_t address, std::uint32_t length, const void* buffer) const
{
    return std::uint64_t{address} + length <= m_size && (length == 0 || buffer != nullptr);
}

// A whole page starting at the address lies inside the device.
bool CFlashDriver::PageFits(std::uint32_t address) const
{
    return m_size >= PAGE_SIZE && address <= m_size - PAGE_SIZE;
}

EStatus CFlashDriver::Write(std::uint32_t address, const void* source, std::uint32_t length,
                            CProgressNotifier* progress)
{
    if (!RangeFits(address, length, source)) {
        return STATUS_OUT_OF_RANGE;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    while (length > 0) {
        const std::uint32_t chunk = std::min(length, PAGE_SIZE - address % PAGE_SIZE);
        if (!PageFits(address)) {
            return STATUS_OUT_OF_RANGE;
        }
        EStatus status;
        {
            vrx::CMutexLock lock(GetLock());
            status = WaitUntilReady();
            if (status == 0) {
                status = WriteEnable();
            }
            if (status == 0) {
                status = PageProgramCommand(address, bytes, chunk);
            }
        }
        if (status != 0) {
            return status;
        }
        AddFlashProgress(progress, static_cast<double>(chunk));
        address += chunk;
        bytes += chunk;
        length -= chunk;
    }
    return 0;
}

EStatus CFlashDriver::ReadPage(std::uint32_t address, void* destination, std::uint32_t length)
{
    if (length > PAGE_SIZE || !PageFits(address) || (length != 0 && destination == nullptr)) {
        return STATUS_OUT_OF_RANGE;
    }
    vrx::CMutexLock lock(GetLock());
    EStatus status = WaitUntilReady();
    if (status == 0) {
        status = ReadCommand(address, static_cast<std::uint8_t*>(destination), length);
    }
    return status;
}

EStatus CFlashDriver::Read(std::uint32_t address, void* destination, std::uint32_t length,
                           CProgressNotifier* progress)
{
    if (!RangeFits(address, length, destination)) {
        return STATUS_OUT_OF_RANGE;
    }
    auto* bytes = static_cast<std::uint8_t*>(destination);
    while (length > 0) {
        const std::uint32_t chunk = std::min(length, PAGE_SIZE);
        if (!PageFits(address)) {
            return STATUS_OUT_OF_RANGE;
        }
        EStatus status;
        {
            vrx::CMutexLock lock(GetLock());
            status = WaitUntilReady();
            if (status == 0) {
                status = ReadCommand(address, bytes, chunk);
            }
        }
        if (status != 0) {
            return status;
        }
        AddFlashProgress(progress, static_cast<double>(chunk));
        address += chunk;
        bytes += chunk;
        length -= chunk;
    }
    return 0;
}

EStatus CFlashDriver::Dump(CCharBuf& out, std::uint32_t address, std::uint32_t length)
{
    if (std::uint64_t{address} + length > m_size) {
        return STATUS_OUT_OF_RANGE;
    }
    std::uint8_t chunk[PAGE_SIZE];
    char text[2 * PAGE_SIZE + 1];
    while (length > 0) {
        const std::uint32_t count = std::min(length, PAGE_SIZE);
        const EStatus status = ReadPage(address, chunk, count);
        if (status != 0) {
            return status;
        }
        if ((address & 0xFFFFu) == 0) {
            char line[32];
            std::snprintf(line, sizeof line, "\r\nAddress: 0x%08X\r\n", address);
            out.Write(line);
        }
        *HexText::WriteBytes(text, chunk, count) = '\0';
        out.Write(text);
        address += count;
        length -= count;
    }
    out.Write("\r\n");
    return 0;
}
