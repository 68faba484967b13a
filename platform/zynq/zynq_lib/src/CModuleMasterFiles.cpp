#include "CModuleMasterFiles.h"

#include "CModuleMasterFlash.h"
#include "CModuleMasterFlashDriver.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* MODULE_MASTER_FILES_LOG_PATH = "platform/zynq/zynq_lib/src/CModuleMasterFiles";
constexpr std::uint8_t ERASED = 0xFF;
}  // namespace

EStatus CModuleMasterFiles::FindFile(const std::string& name, std::uint32_t& size, std::uint32_t& address) const
{
    for (const auto& entry : m_flash.GetFileTable()) {
        if (entry.name == name) {
            size = entry.size;
            address = entry.address;
            return STATUS_SUCCESS;
        }
    }
    return CmdStatus::DataNotFound;
}

EStatus CModuleMasterFiles::ReadFile(const std::string& name, std::vector<std::uint8_t>& data,
                                     CProgressNotifier* progress, bool image)
{
    m_flash.SetFileValid(name, false);
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    if (FindFile(name, size, address) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Error, "Unknown file %s", name.c_str());
        return CmdStatus::DataNotFound;
    }
    data.resize(size);
    if (m_flash.GetDriver().Read(address, data.data(), size, progress) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Info, "Failed reading file %s", name.c_str());
        return CmdStatus::UnknownFault;
    }
    // The last byte that is not erased.
    std::size_t last = data.size();
    while (last > 0 && data[last - 1] == ERASED) {
        --last;
    }
    if (last == 0) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Info, "File %s is empty.", name.c_str());
        return CmdStatus::UnknownFault;
    }
    std::size_t length = last;
    if (!image) {
        // The end byte 0xFF precedes the two checksum bytes, neither of which
        // is ever 0xFF.
        std::size_t end = last - 1;
        while (end > 0 && data[end - 1] != ERASED) {
            --end;
        }
        if (end == 0) {
            VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Info, "Failed finding end marker in file %s", name.c_str());
            return CmdStatus::UnknownFault;
        }
        // data[end - 1] is the end byte: the file is it and the two after it.
        length = std::min(data.size(), end - 1 + 3);
    }
    data.resize(length);
    m_flash.SetFileValid(name, true);
    return STATUS_SUCCESS;
}

EStatus CModuleMasterFiles::EraseSectors(std::uint32_t address, std::uint32_t length, CProgressNotifier* progress)
{
    std::uint32_t sector = address / CFlashDriver::SECTOR_SIZE;
    for (std::int64_t remaining = length; remaining > 0; remaining -= CFlashDriver::SECTOR_SIZE, ++sector) {
        const EStatus status = m_flash.GetDriver().EraseSector(sector, progress);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Error, "Failed erasing sector %d %d", static_cast<int>(sector),
                    static_cast<int>(status));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CModuleMasterFiles::WriteFile(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                                      CProgressNotifier* progress)
{
    m_flash.SetFileValid(name, false);
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    if (FindFile(name, size, address) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Error, "Unknown file %s", name.c_str());
        return CmdStatus::DataNotFound;
    }
    if (length > size) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Error, "Insufficient space to write file %s [%d > %d]", name.c_str(),
                static_cast<int>(length), static_cast<int>(size));
        return CmdStatus::InvalidData;
    }
    const EStatus erased = EraseSectors(address, length, progress);
    if (erased != STATUS_SUCCESS) {
        return erased;
    }
    if (m_flash.WriteFile(address, data, length, progress) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Info, "Failed writing file %s", name.c_str());
        return CmdStatus::UnknownFault;
    }
    m_flash.SetFileValid(name, true);
    return STATUS_SUCCESS;
}

EStatus CModuleMasterFiles::EraseFile(const std::string& name, CProgressNotifier* progress)
{
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    if (FindFile(name, size, address) != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Error, "Unknown file %s", name.c_str());
        return CmdStatus::DataNotFound;
    }
    VRX_LOG(MODULE_MASTER_FILES_LOG_PATH, Log::Thread, Log::Info, "Erasing flash");
    const EStatus status = EraseSectors(address, size, progress);
    if (status == STATUS_SUCCESS) {
        m_flash.SetFileValid(name, false);
    }
    return status;
}

EStatus CModuleMasterFiles::BeginFileAccess()
{
    m_resident_at_begin = m_flash.IsResidentRunning() ? 1 : 0;
    m_access_active_at_begin = m_flash.IsAccessActive() ? 1 : 0;
    if (m_access_active_at_begin == 0) {
        const EStatus status = m_flash.BeginFlashAccess();
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (m_resident_at_begin != 0) {
        return STATUS_SUCCESS;
    }
    const EStatus status = m_flash.ReconfigureResident();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return m_flash.BeginFlashAccess();
}

EStatus CModuleMasterFiles::EndFileAccess()
{
    EStatus status = STATUS_SUCCESS;
    if (m_resident_at_begin == 0) {
        status = m_flash.ReconfigureOperational();
    }
    if (m_access_active_at_begin == 0) {
        m_flash.EndFlashAccess();
    }
    return status;
}
