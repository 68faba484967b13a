#include "CFlashFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CCharBuf.h"
#include "CFlashDirectory.h"
#include "IBlockDevice.h"
#include "CMutex.h"
#include "CmdStatus.h"
#include "FlashFileFgetsContext.h"
#include "Log.h"

namespace {

constexpr const char* FLASH_FILE_LOG_PATH = "CFlashFile";
constexpr std::uint32_t ROLLOVER_MIN_SECTORS = 4;
constexpr std::uint32_t ROLLOVER_DEFAULT_SECTORS = 3;
constexpr std::uint32_t ROLLOVER_SMALL_SECTORS = 2;

}  // namespace

CFlashFile::CFlashFile(IBlockDevice& device)
    : m_device(&device),
      m_directory(std::make_unique<CFlashDirectory>(device)),
      m_sectors(CFlashDirectory::GetCapacitySectors())
{
}

CFlashFile::~CFlashFile()
{
    if (IsOpen()) {
        Close(m_mode == ModeWriteNew);
    }
}

EStatus CFlashFile::SetName(const char* name)
{
    if (IsOpen()) {
        VRX_LOG_AT(423, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is opened");
        return CmdStatus::UnknownFault;
    }
    if (name == nullptr || std::strlen(name) > sizeof(m_name) - 1) {
        return CmdStatus::UnknownFault;
    }
    std::strncpy(m_name, name, sizeof(m_name) - 1);
    m_name[sizeof(m_name) - 1] = '\0';
    return 0;
}

EStatus CFlashFile::SetVersion(const char* version)
{
    if (IsOpen()) {
        VRX_LOG_AT(444, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is opened");
        return CmdStatus::UnknownFault;
    }
    if (version == nullptr || std::strlen(version) > sizeof(m_version) - 1) {
        return CmdStatus::UnknownFault;
    }
    std::strncpy(m_version, version, sizeof(m_version) - 1);
    m_version[sizeof(m_version) - 1] = '\0';
    return 0;
}

void CFlashFile::SetDevice(IBlockDevice& device)
{
    if (IsOpen()) {
        return;  // the held entry belongs to the current device
    }
    m_device = &device;
    m_directory = std::make_unique<CFlashDirectory>(device);
}

EStatus CFlashFile::OpenWithSectors(std::uint8_t mode, std::uint32_t size, const CSectorList& sectors, bool verify)
{
    if (!sectors.Empty() && !IsOpen()) {
        m_sectors.Assign(sectors);
    }
    return OpenWithSize(mode, size, verify);
}

EStatus CFlashFile::OpenWithSize(std::uint8_t mode, std::uint32_t size, bool verify)
{
    if (!IsOpen()) {
        m_size = size;
    }
    return Open(mode, verify);
}

EStatus CFlashFile::Open(std::uint8_t mode, bool verify)
{
    if (IsOpen()) {
        return CmdStatus::DataNotFound;  // one handle per file object; reopening would lose the held one
    }
    m_mode = mode;
    switch (mode) {
    case ModeRead: {
        m_handle = m_directory->OpenForRead(m_name, verify);
        if (m_handle < 0) {
            VRX_LOG_AT(134, FLASH_FILE_LOG_PATH, Log::Thread, Log::Warning,
                       "File %s cannot be found in the directory or it is already opened", m_name);
            m_sectors.Clear();
            return CmdStatus::DataNotFound;
        }
        const CFlashDirectoryEntry* entry = m_directory->GetEntry(m_handle);
        if (entry == nullptr) {
            VRX_LOG_AT(769, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File handle points on a nullptr entry %d",
                       m_handle);
            vrx::CMutexLock lock(CFlashDirectory::Lock());
            CFlashDirectory::UnmarkOpened(m_handle);
            m_handle = -1;
            return CmdStatus::UnknownFault;
        }
        m_size = entry->GetSize();
        std::snprintf(m_version, sizeof(m_version), "%s", entry->GetVersion());
        m_sectors.Assign(entry->Sectors());
        return 0;
    }
    case ModeRollover:
    case ModeRollover2Sectors: {
        std::uint32_t sectors = ROLLOVER_SMALL_SECTORS;
        if (mode == ModeRollover) {
            sectors = m_size >= ROLLOVER_MIN_SECTORS * IBlockDevice::SECTOR_SIZE ? m_size / IBlockDevice::SECTOR_SIZE : ROLLOVER_DEFAULT_SECTORS;
        }
        m_size = sectors * IBlockDevice::SECTOR_SIZE;
        m_handle = m_directory->OpenRollover(m_name, m_version, m_size, m_sectors);
        if (m_handle < 0) {
            m_sectors.Clear();
            VRX_LOG_AT(mode == ModeRollover ? 195 : 213, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Fail opening the file %s",
                       m_name);
            return CmdStatus::DataNotFound;
        }
        m_size = m_directory->FileSize(m_handle);
        return 0;
    }
    case ModeWriteNew:
        if (m_size == 0) {
            VRX_LOG_AT(158, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Cannot create a file with a size of 0 (%s)", m_name);
            return CmdStatus::BelowMinimum;
        }
        m_handle = m_directory->CreateEntry(m_name, m_version, m_size, m_sectors, m_progress);
        if (m_handle < 0) {
            m_sectors.Clear();
            VRX_LOG_AT(152, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Fail opening the file %s", m_name);
            return CmdStatus::DataNotFound;
        }
        return 0;
    default:
        return CmdStatus::UnknownFault;
    }
}

// An entry read from flash may list fewer sectors than its size needs; no
// byte of such a file is read or written.
EStatus CFlashFile::CheckAllocatedSectors(std::uint32_t offset, std::uint32_t count) const
{
    if (std::uint64_t{m_sectors.Size()} * IBlockDevice::SECTOR_SIZE < m_size) {
        VRX_LOG_AT(302, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error,
                   "Not enough allocated sectors (handle %d, offset %d, byte_count %d)", m_handle,
                   static_cast<int>(offset), static_cast<int>(count));
        return CmdStatus::InvalidByteCount;
    }
    return 0;
}

// The flash address of a byte of the file.
std::uint32_t CFlashFile::FlashAddress(std::uint32_t offset) const
{
    return std::uint32_t{m_sectors[offset / IBlockDevice::SECTOR_SIZE]} * IBlockDevice::SECTOR_SIZE + offset % IBlockDevice::SECTOR_SIZE;
}

EStatus CFlashFile::Read(std::uint32_t offset, void* buffer, std::uint32_t count)
{
    if (!IsOpen()) {
        VRX_LOG_AT(231, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not open");
        return CmdStatus::InvalidAccess;
    }
    if (std::uint64_t{offset} + count > m_size || (count != 0 && buffer == nullptr)) {
        VRX_LOG_AT(237, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error,
                   "Read exceeds the size of the file (handle %d, offset %d, byte_count %d)", m_handle,
                   static_cast<int>(offset), static_cast<int>(count));
        return CmdStatus::InvalidByteCount;
    }
    if (const EStatus status = CheckAllocatedSectors(offset, count); status != 0) {
        return status;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const std::uint32_t address = FlashAddress(offset);
        const std::uint32_t piece = std::min(count, IBlockDevice::SECTOR_SIZE - offset % IBlockDevice::SECTOR_SIZE);
        const EStatus status = m_device->Read(address, bytes, piece);
        if (status != 0) {
            VRX_LOG_AT(262, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Unable to read data at flash address %x (size %d)",
                       address, static_cast<int>(piece));
            return status;
        }
        offset += piece;
        bytes += piece;
        count -= piece;
    }
    return 0;
}

EStatus CFlashFile::Write(std::uint32_t offset, const void* data, std::uint32_t count)
{
    if (!IsOpen()) {
        VRX_LOG_AT(283, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not open %d",
                   static_cast<int>(CmdStatus::InvalidAccess));
        return CmdStatus::InvalidAccess;
    }
    if (m_mode == ModeRead) {
        VRX_LOG_AT(289, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Not able to write. File is read-only");
        return CmdStatus::InvalidAccess;
    }
    if (std::uint64_t{offset} + count > m_size || (count != 0 && data == nullptr)) {
        VRX_LOG_AT(295, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error,
                   "Write exceeds the size of the file (handle %d, offset %d, byte_count %d)", m_handle,
                   static_cast<int>(offset), static_cast<int>(count));
        return CmdStatus::InvalidByteCount;
    }
    if (const EStatus status = CheckAllocatedSectors(offset, count); status != 0) {
        return status;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        const std::uint32_t address = FlashAddress(offset);
        const std::uint32_t piece = std::min(count, IBlockDevice::SECTOR_SIZE - offset % IBlockDevice::SECTOR_SIZE);
        const EStatus status = m_device->Write(address, bytes, piece, m_progress);
        if (status != 0) {
            VRX_LOG_AT(326, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Unable to write data at flash address %x (size %d)",
                       address, static_cast<int>(piece));
            return status;
        }
        offset += piece;
        bytes += piece;
        count -= piece;
    }
    return 0;
}

EStatus CFlashFile::GetSize(std::uint32_t& size) const
{
    if (!IsOpen()) {
        VRX_LOG_AT(382, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not opened");
        size = 0;
        return CmdStatus::InvalidAccess;
    }
    size = m_size;
    return 0;
}

EStatus CFlashFile::GetSectorList(CSectorList& sectors) const
{
    sectors.Clear();
    if (!IsOpen()) {
        VRX_LOG_AT(397, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not opened");
        return CmdStatus::InvalidAccess;
    }
    sectors.Assign(m_sectors);
    return 0;
}

EStatus CFlashFile::CopyOut(const char* text, char* buffer, std::uint32_t length, bool open)
{
    if (buffer == nullptr) {
        return CmdStatus::UnknownFault;
    }
    if (!open) {
        if (length > 0) {
            buffer[0] = '\0';
        }
        VRX_LOG_AT(472, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not opened");
        return CmdStatus::InvalidAccess;
    }
    const std::size_t needed = std::strlen(text) + 1;
    if (length < needed) {
        if (length > 0) {
            buffer[0] = '\0';
        }
        return CmdStatus::InvalidByteCount;
    }
    std::memcpy(buffer, text, needed);
    return 0;
}

EStatus CFlashFile::GetName(char* buffer, std::uint32_t length) const
{
    return CopyOut(m_name, buffer, length, IsOpen());
}

EStatus CFlashFile::GetVersion(char* buffer, std::uint32_t length) const
{
    return CopyOut(m_version, buffer, length, IsOpen());
}

EStatus CFlashFile::Delete()
{
    return m_directory->Delete(m_name);
}

EStatus CFlashFile::PrintContents(CCharBuf& reply)
{
    EStatus status = Open(ModeRead, true);
    if (status != 0) {
        return status;
    }
    std::uint32_t size = 0;
    GetSize(size);
    char piece[256];
    for (std::uint32_t offset = 0; offset < size;) {
        const std::uint32_t count = std::min<std::uint32_t>(size - offset, sizeof piece - 1);
        status = Read(offset, piece, count);
        if (status != 0) {
            return status;
        }
        piece[count] = '\0';
        reply.Write(piece);
        offset += count;
    }
    return 0;
}

EStatus CFlashFile::Exists()
{
    return m_directory->Exists(m_name);
}

EStatus CFlashFile::Close(bool cancel)
{
    if (!IsOpen()) {
        VRX_LOG_AT(346, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "File is not opened");
        return CmdStatus::InvalidAccess;
    }
    const EStatus status = cancel ? m_directory->CancelEntry(m_handle) : m_directory->CommitEntry(m_handle);
    m_handle = -1;
    // The next open chooses its sectors afresh (or takes them from OpenWithSectors).
    m_sectors.Clear();
    return status;
}

char* CFlashFile::Fgets(FgetsContext& context)
{
    if (!IsOpen()) {
        VRX_LOG_AT(502, FLASH_FILE_LOG_PATH, Log::Thread, Log::Error, "Fgets called without opening file");
        return nullptr;
    }
    return context.Fgets(*this, m_size);
}

IFile::FgetsContext* CFlashFile::NewFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                                 std::uint32_t line_size)
{
    return new FlashFileFgetsContext(chunk_buffer, chunk_size, line_buffer, line_size);
}
