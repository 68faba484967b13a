#include "CFlashRecordManager.h"

#include <cstring>

#include "CSectorList.h"
#include "IBlockDevice.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"

namespace {

constexpr const char* FLASH_RECORD_MANAGER_LOG_PATH = "CFlashRecordManager";

}  // namespace

CFlashRecordManager::CFlashRecordManager(IBlockDevice& device, const char* name, const char* version,
                                         std::uint8_t open_mode)
    : m_device(&device),
      m_name(name != nullptr ? name : ""),
      m_version(version != nullptr ? version : ""),
      m_open_mode(open_mode),
      m_sector_buffer(new std::uint8_t[DATA_BYTES])
{
    std::memset(m_sector_buffer.get(), 0xFF, DATA_BYTES);
}

CFlashRecordManager::~CFlashRecordManager()
{
    // The file may use the simulated device; it goes first.
    m_file.reset();
}

void CFlashRecordManager::Open()
{
    vrx::CMutexLock lock(m_mutex);
    if (m_open != 0) {
        VRX_LOG_AT(65, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "File %s is already opened", m_name.c_str());
        return;
    }
    m_file.reset();
    m_file = IFileFactory::CreateVersionedFile(*m_device, m_name.c_str(), m_version.c_str());
    if (!m_file) {
        VRX_LOG_AT(87, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "File %s is null. Fail to allocate memory.", m_name.c_str());
        return;
    }
    const EStatus status = m_file->Open(m_open_mode, true);
    if (status != 0) {
        VRX_LOG_AT(78, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Cannot open the file (name: %s, version. %s, status %d)",
                   m_name.c_str(), m_version.c_str(), static_cast<int>(status));
        return;
    }
    m_open = 1;
    FindWritePosition();
}

EStatus CFlashRecordManager::Close()
{
    vrx::CMutexLock lock(m_mutex);
    return CloseUnlocked();
}

EStatus CFlashRecordManager::CloseUnlocked()
{
    if (m_open == 0 || !m_file) {
        return 0;
    }
    const EStatus status = m_file->Close(false);
    if (status != 0) {
        VRX_LOG_AT(100, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Cannot close the file %s (status %d)", m_name.c_str(),
                   static_cast<int>(status));
        return status;
    }
    m_open = 0;
    m_write_position = 0;
    return 0;
}

std::uint8_t CFlashRecordManager::SectorStatus(std::uint32_t index)
{
    std::uint8_t bytes[STATUS_BYTES] = {0x55, 0x55};
    const EStatus status = m_file ? m_file->Read(index * IBlockDevice::SECTOR_SIZE, bytes, STATUS_BYTES) : EStatus{1};
    if (status != 0) {
        VRX_LOG_AT(117, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error,
                   "Unable to read the file %s sector status (sector %d, status %d)", m_name.c_str(),
                   static_cast<int>(index), static_cast<int>(status));
        return SectorInvalid;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xFF) {
        return SectorErased;
    }
    if (bytes[0] == 0x00 && bytes[1] == 0xFF) {
        return SectorInUse;
    }
    if (bytes[0] == 0x00 && bytes[1] == 0x00) {
        return SectorFull;
    }
    return SectorInvalid;
}

EStatus CFlashRecordManager::ReadSector(std::uint32_t index)
{
    const EStatus status =
        m_file ? m_file->Read(index * IBlockDevice::SECTOR_SIZE + STATUS_BYTES, m_sector_buffer.get(), DATA_BYTES) : EStatus{1};
    if (status != 0) {
        VRX_LOG_AT(462, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to read the sector %d (status %d)",
                   static_cast<int>(index), static_cast<int>(status));
        CloseUnlocked();
    }
    return status;
}

EStatus CFlashRecordManager::WriteStatusByte(std::uint32_t offset)
{
    const std::uint8_t zero = 0x00;
    return m_file->Write(offset, &zero, 1);
}

EStatus CFlashRecordManager::EraseFileSector(std::uint16_t sector)
{
    return m_device->EraseSector(sector, nullptr);
}

void CFlashRecordManager::FindWritePosition()
{
    CSectorList sectors(DeviceSectorCount());
    const EStatus list_status = m_file->GetSectorList(sectors);
    if (list_status != 0) {
        VRX_LOG_AT(152, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to get the sector_list of the file %s (status %d)",
                   m_name.c_str(), static_cast<int>(list_status));
        CloseUnlocked();
        return;
    }
    const auto count = static_cast<std::uint32_t>(sectors.Size());
    bool found = false;
    bool seen_full = false;
    for (std::uint32_t i = 0; i < count && !found; ++i) {
        switch (SectorStatus(i)) {
        case SectorErased:
            if (seen_full) {
                m_write_position = i * IBlockDevice::SECTOR_SIZE;
                found = true;
            }
            break;
        case SectorInUse: {
            if (ReadSector(i) != 0) {
                return;  // the read has closed the file
            }
            std::uint32_t free_bytes = 0;
            while (free_bytes < DATA_BYTES && m_sector_buffer[DATA_BYTES - 1 - free_bytes] == 0xFF) {
                ++free_bytes;
            }
            if (free_bytes == DATA_BYTES) {
                m_write_position = i * IBlockDevice::SECTOR_SIZE + STATUS_BYTES;
                found = true;
            } else if (free_bytes > 0) {
                m_write_position = i * IBlockDevice::SECTOR_SIZE + IBlockDevice::SECTOR_SIZE - free_bytes;
                found = true;
            } else {
                const EStatus status = WriteStatusByte(i * IBlockDevice::SECTOR_SIZE + 1);
                seen_full = true;
                if (status != 0) {
                    VRX_LOG_AT(262, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to mark the sector %d as full (status %d)",
                               static_cast<int>(i), static_cast<int>(status));
                    CloseUnlocked();
                    m_write_position = (i + 1) * IBlockDevice::SECTOR_SIZE;
                    found = true;
                }
            }
            break;
        }
        case SectorFull: seen_full = true; break;
        default: {
            const EStatus status = EraseFileSector(sectors[i]);
            if (status != 0) {
                VRX_LOG_AT(206, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to erase sector %d (status %d)",
                           static_cast<int>(sectors[i]), static_cast<int>(status));
                CloseUnlocked();
                return;
            }
            break;
        }
        }
    }
    if (found) {
        return;
    }
    if (seen_full && count > 0) {
        const EStatus status = EraseFileSector(sectors[0]);
        if (status != 0) {
            VRX_LOG_AT(231, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to erase sector %d (status %d)",
                       static_cast<int>(sectors[0]), static_cast<int>(status));
            CloseUnlocked();
        }
    }
    m_write_position = 0;
}

void CFlashRecordManager::StoreRecord(const std::uint8_t* record, std::uint32_t length)
{
    vrx::CMutexLock lock(m_mutex);
    if (m_open == 0 || !m_file) {
        VRX_LOG_AT(290, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error,
                   "Cannot store the record in the Flash memory. File is not opened");
        return;
    }
    // The record's bytes are the caller's; only its length is checked: more
    // than a data area would run over the next sector's status bytes.
    if (record == nullptr || length == 0 || length > DATA_BYTES) {
        return;
    }
    std::uint32_t size = 0;
    const EStatus size_status = m_file->GetSize(size);
    if (size_status != 0) {
        VRX_LOG_AT(297, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Cannot get the size of the record file (status %d)",
                   static_cast<int>(size_status));
        size = 0;
    }
    const std::uint32_t within = m_write_position % IBlockDevice::SECTOR_SIZE;
    if (IBlockDevice::SECTOR_SIZE - within < length) {
        const EStatus status = WriteStatusByte(m_write_position - within + 1);
        if (status != 0) {
            VRX_LOG_AT(303, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Fail to check the current sector status (status %d)",
                       static_cast<int>(status));
        }
        m_write_position = m_write_position - within + IBlockDevice::SECTOR_SIZE;
    }
    if (m_write_position >= size) {
        m_write_position = 0;
    }
    if (PrepareSector() != 0) {
        return;  // never write over a sector that could not be erased
    }
    const std::uint32_t destination = m_write_position;
    m_write_position = destination + length >= size ? 0 : destination + length;
    const EStatus status = m_file->Write(destination, record, length);
    if (status != 0) {
        VRX_LOG_AT(331, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Failed to write the record in flash memory (status %d)",
                   static_cast<int>(status));
    }
}

EStatus CFlashRecordManager::PrepareSector()
{
    if (m_write_position % IBlockDevice::SECTOR_SIZE != 0) {
        return 0;
    }
    const std::uint32_t index = m_write_position / IBlockDevice::SECTOR_SIZE;
    if (SectorStatus(index) != SectorErased) {
        CSectorList sectors(DeviceSectorCount());
        const EStatus list_status = m_file->GetSectorList(sectors);
        if (list_status != 0) {
            VRX_LOG_AT(424, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to retrieve the sector list (status %d)",
                       static_cast<int>(list_status));
            return list_status;
        }
        if (index >= sectors.Size()) {
            VRX_LOG_AT(430, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Sector index %d is out of range (sector_list size %d)",
                       static_cast<int>(index), static_cast<int>(sectors.Size()));
            return CmdStatus::UnknownFault;
        }
        const EStatus erase_status = EraseFileSector(sectors[index]);
        if (erase_status != 0) {
            VRX_LOG_AT(437, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Sector %d cannot be erased (status %d)",
                       static_cast<int>(sectors[index]), static_cast<int>(erase_status));
            return erase_status;
        }
    }
    const EStatus status = WriteStatusByte(m_write_position);
    m_write_position += STATUS_BYTES;
    if (status != 0) {
        VRX_LOG_AT(447, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to mark the sector as used %d (status %d)",
                   static_cast<int>(m_write_position), static_cast<int>(status));
    }
    return 0;
}

EStatus CFlashRecordManager::EraseAll()
{
    vrx::CMutexLock lock(m_mutex);
    if (m_open == 0 || !m_file) {
        VRX_LOG_AT(341, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Cannot erase records. File %s is not opened",
                   m_name.c_str());
        return CmdStatus::UnknownFault;
    }
    CSectorList sectors(DeviceSectorCount());
    EStatus status = m_file->GetSectorList(sectors);
    // Position 0 does not mean "empty": the writer also wraps to 0 with every
    // sector still holding records. Sectors already erased are skipped, so a
    // fresh file is left untouched.
    for (std::uint32_t i = 0; status == 0 && i < sectors.Size(); ++i) {
        if (SectorStatus(i) != SectorErased) {
            status = EraseFileSector(sectors[i]);
        }
    }
    if (status == 0) {
        m_write_position = 0;
        return 0;
    }
    if (m_open != 0) {
        FindWritePosition();
    }
    return status;
}

void CFlashRecordManager::AttachSimulatedFlash()
{
    vrx::CMutexLock lock(m_mutex);
    if (!m_file) {
        return;
    }
    std::shared_ptr<IBlockDevice> device = m_simulated_flash_maker != nullptr ? m_simulated_flash_maker() : nullptr;
    if (!device) {
        VRX_LOG_AT(50, FLASH_RECORD_MANAGER_LOG_PATH, Log::Thread, Log::Boot, "Qspi initialization failed");
        return;
    }
    if (m_file->IsOpen()) {
        return;  // an open file keeps the device its entry lives on
    }
    m_file->SetDevice(*device);
    // Sector erases must reach the device the file now lives on.
    m_device = device.get();
    m_simulated_device = std::move(device);
}

std::uint16_t CFlashRecordManager::DeviceSectorCount() const
{
    return static_cast<std::uint16_t>(m_device->GetSize() / IBlockDevice::SECTOR_SIZE);
}
