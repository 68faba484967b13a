#include "CFlashFaultManager.h"

#include <cstring>

#include "CSectorList.h"
#include "Checksums.h"
#include "CLogPublisher.h"
#include "IFile.h"
#include "Log.h"

namespace {

constexpr const char* FLASH_FAULT_MANAGER_SOURCE_PATH = "base/src/CFlashFaultManager";
constexpr std::uint32_t CHECKED_BYTES = 14;

}  // namespace

void CFlashFaultManager::PutLittleEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t CFlashFaultManager::GetLittleEndian(const std::uint8_t* in, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

CFlashFaultManager::CFlashFaultManager(IBlockDevice& device, const char* name, const char* version,
                                       std::uint8_t open_mode)
    : CFlashRecordManager(device, name, version, open_mode)
{
}

// The list goes before the record manager's members.
CFlashFaultManager::~CFlashFaultManager() { m_faults.clear(); }

void CFlashFaultManager::EncodeRecord(const CFlashFault& fault, std::uint8_t* record)
{
    record[0] = RECORD_TAG;
    PutLittleEndian(record + 1, fault.m_time, 8);
    PutLittleEndian(record + 9, fault.m_number, 4);
    record[13] = fault.m_axis;
    PutLittleEndian(record + 14, Fletcher16(record, CHECKED_BYTES), 2);
    record[16] = 0;
}

bool CFlashFaultManager::DecodeRecord(const std::uint8_t* record, CFlashFault& fault)
{
    if (record[0] != RECORD_TAG || record[16] != 0 ||
        Fletcher16(record, CHECKED_BYTES) != GetLittleEndian(record + 14, 2)) {
        return false;
    }
    fault.m_time = GetLittleEndian(record + 1, 8);
    fault.m_number = static_cast<std::uint32_t>(GetLittleEndian(record + 9, 4));
    fault.m_axis = record[13];
    return true;
}

void CFlashFaultManager::InsertFront(const CFlashFault& fault)
{
    m_faults.push_front(std::make_unique<CFlashFault>(fault.m_time, fault.m_number, fault.m_axis));
    while (m_faults.size() > LIST_SIZE) {
        m_faults.pop_back();
    }
}

void CFlashFaultManager::LoadHistory()
{
    vrx::CMutexLock lock(GetMutex());
    IFile* file = GetFile();
    CSectorList sectors(0xFFFF);
    const EStatus list_status = file != nullptr ? file->GetSectorList(sectors) : EStatus{1};
    if (list_status != 0) {
        VRX_LOG(FLASH_FAULT_MANAGER_SOURCE_PATH, Log::Thread, Log::Error, "Unable to read the sector list (status %d)",
                static_cast<int>(list_status));
        return;
    }
    const auto sector_count = static_cast<std::uint32_t>(sectors.Size());
    std::uint32_t sector = GetWritePosition() != 0 ? GetWritePosition() / IBlockDevice::SECTOR_SIZE + 1 : 0;
    for (std::uint32_t visited = 0; visited < sector_count; ++visited, ++sector) {
        if (sector >= sector_count) {
            sector = 0;
        }
        const std::uint8_t status = SectorStatus(sector);
        if (status != SectorInUse && status != SectorFull) {
            continue;
        }
        if (ReadSector(sector) != 0) {
            return;
        }
        const std::uint8_t* data = GetSectorBuffer();
        std::uint32_t i = 0;
        // A record never crosses the end of a sector's data area.
        while (i < DATA_BYTES) {
            CFlashFault fault;
            if (data[i] == RECORD_TAG && DATA_BYTES - i >= RECORD_BYTES && DecodeRecord(data + i, fault)) {
                InsertFront(fault);
                i += RECORD_BYTES;
            } else {
                ++i;
            }
        }
    }
}

void CFlashFaultManager::WriteFault(const CFlashFault& fault)
{
    std::uint8_t record[RECORD_BYTES];
    EncodeRecord(fault, record);
    StoreRecord(record, RECORD_BYTES);
    CFlashFault written;
    if (DecodeRecord(record, written)) {
        InsertFront(written);
    }
}

std::uint32_t CFlashFaultManager::GetNumberAndAxis(std::uint16_t index) const
{
    const CFlashFault* fault = GetFault(index);
    return fault != nullptr ? (fault->m_number | static_cast<std::uint32_t>(fault->m_axis) << 16) : 0;
}

std::uint32_t CFlashFaultManager::GetTimeSeconds(std::uint16_t index) const
{
    const CFlashFault* fault = GetFault(index);
    return fault != nullptr ? static_cast<std::uint32_t>(fault->m_time / CLogPublisher::NANOSECONDS_PER_SECOND) : 0;
}
