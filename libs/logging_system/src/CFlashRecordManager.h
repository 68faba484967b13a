// A stream of short records kept in one rollover file of the flash file
// system, used as a ring of 64 KB sectors. Each sector starts with two status
// bytes (erased, in use, full) from which the write position is found again
// after a restart; entering a sector again erases its old records first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CMutex.h"
#include "EStatus.h"
#include "IBlockDevice.h"

class IBlockDevice;
class IFile;

class CFlashRecordManager
{
public:
    static constexpr std::uint32_t STATUS_BYTES = 2;
    static constexpr std::uint32_t DATA_BYTES = IBlockDevice::SECTOR_SIZE - STATUS_BYTES;

    enum ESectorStatus : std::uint8_t
    {
        SectorErased = 0,
        SectorInUse = 1,
        SectorFull = 2,
        SectorInvalid = 3
    };

    // Makes the simulated flash device AttachSimulatedFlash gives the file;
    // the device keeps alive what it runs on. Null when it cannot be made.
    using SimulatedFlashMaker = std::shared_ptr<IBlockDevice> (*)();

    CFlashRecordManager(IBlockDevice& device, const char* name, const char* version, std::uint8_t open_mode);
    virtual ~CFlashRecordManager();
    CFlashRecordManager(const CFlashRecordManager&) = delete;
    CFlashRecordManager& operator=(const CFlashRecordManager&) = delete;

    // Opens (or creates) the record file and finds the write position.
    void Open();
    // Closes the file; the write position becomes 0.
    EStatus Close();
    // Status of the file's sector at that index. Takes no lock: callers that
    // need a stable view hold GetMutex().
    std::uint8_t SectorStatus(std::uint32_t index);
    // Reads the data area of that sector into the sector buffer; a failure
    // closes the file. Takes no lock.
    EStatus ReadSector(std::uint32_t index);
    // Appends one record as given, at most one data area long. The callers'
    // records start with their 0x40 marker and end with a byte that is not
    // 0xFF, so that the readers find them again; nothing here checks that.
    // A record that cannot be stored is lost after a log line.
    void StoreRecord(const std::uint8_t* record, std::uint32_t length);
    // Erases every sector that holds data; 1 when the file is not open.
    EStatus EraseAll();
    // Gives the file a simulated flash device of its own, made by the maker
    // the platform installs; without one the device cannot be made.
    void AttachSimulatedFlash();
    void SetSimulatedFlashMaker(SimulatedFlashMaker maker) { m_simulated_flash_maker = maker; }

    bool IsOpen() const { return m_open != 0; }
    IFile* GetFile() { return m_file.get(); }
    vrx::CMutex& GetMutex() { return m_mutex; }
    std::uint32_t GetWritePosition() const { return m_write_position; }
    const std::uint8_t* GetSectorBuffer() const { return m_sector_buffer.get(); }

private:
    EStatus CloseUnlocked();
    void FindWritePosition();
    EStatus PrepareSector();
    EStatus WriteStatusByte(std::uint32_t offset);
    EStatus EraseFileSector(std::uint16_t sector);
    // 64 KB sectors of the device.
    std::uint16_t DeviceSectorCount() const;

    IBlockDevice* m_device;
    std::uint8_t m_open = 0;
    std::string m_name;
    std::string m_version;
    std::uint8_t m_open_mode;
    std::unique_ptr<IFile> m_file;
    vrx::CMutex m_mutex;
    std::uint32_t m_write_position = 0;
    std::unique_ptr<std::uint8_t[]> m_sector_buffer;
    SimulatedFlashMaker m_simulated_flash_maker = nullptr;
    // The simulated device given by AttachSimulatedFlash, kept for the file.
    std::shared_ptr<IBlockDevice> m_simulated_device;
};
