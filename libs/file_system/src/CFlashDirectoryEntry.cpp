#include "CFlashDirectoryEntry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "IBlockDevice.h"
#include "Log.h"
#include "Checksums.h"

namespace {

constexpr const char* FLASH_DIRECTORY_ENTRY_LOG_PATH = "CFlashDirectoryEntry";
constexpr std::uint32_t BLANK_HEADER_BYTES = 38;

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void Put16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// Copies at most `size` bytes of a text field and terminates the copy.
void CopyField(char* target, const std::uint8_t* field, std::uint32_t size)
{
    std::memcpy(target, field, size);
    target[size] = '\0';
}

void CopyText(char* target, const char* text, std::uint32_t size)
{
    std::memset(target, 0, size + 1);
    if (text != nullptr) {
        std::strncpy(target, text, size);
    }
}

}  // namespace

CFlashDirectoryEntry::CFlashDirectoryEntry(IBlockDevice& device, std::uint32_t address,
                                           std::uint16_t sector_capacity)
    : m_device(device), m_address(address), m_subsector(address / 4096), m_sectors(sector_capacity)
{
}

void CFlashDirectoryEntry::SetName(const char* name)
{
    CopyText(m_name, name, NAME_SIZE);
}

void CFlashDirectoryEntry::SetVersion(const char* version)
{
    CopyText(m_version, version, VERSION_SIZE);
}

bool CFlashDirectoryEntry::HasName(const char* name) const
{
    return name != nullptr && std::strncmp(m_name, name, NAME_SIZE) == 0;
}

std::uint16_t CFlashDirectoryEntry::HeaderChecksum(const std::uint8_t* image)
{
    return Fletcher16(image + OFF_MAJOR, ENTRY_SIZE - OFF_MAJOR, 0);
}

bool CFlashDirectoryEntry::Parse()
{
    if (m_state != Empty) {
        VRX_LOG_AT(305, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Entry is not empty");
        return false;
    }
    // The blank test needs the header's first bytes only, and most entries of
    // a directory are blank: the rest of the entry is read only when in use.
    std::array<std::uint8_t, ENTRY_SIZE> image;
    const auto read = [&](std::uint32_t from, std::uint32_t to) {
        if (m_device.Read(m_address + from, image.data() + from, to - from) != 0) {
            VRX_LOG_AT(321, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Unable to read the flash memory at address %d",
                       static_cast<int>(m_address));
            return false;
        }
        return true;
    };
    if (!read(0, BLANK_HEADER_BYTES)) {
        return false;
    }
    if (std::all_of(image.begin(), image.begin() + BLANK_HEADER_BYTES, [](std::uint8_t b) { return b == 0xFF; })) {
        m_state = Empty;
        return true;
    }
    if (!read(BLANK_HEADER_BYTES, ENTRY_SIZE)) {
        return false;
    }
    m_major = Get16(&image[OFF_MAJOR]);
    m_minor = Get16(&image[OFF_MINOR]);
    if (m_major != MAJOR_VERSION) {
        VRX_LOG_AT(338, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error,
                   "We found an entry in the directory which does not belong to a supported protocol %uld.",
                   static_cast<unsigned>(m_address));
        m_state = UnknownProtocol;
        return true;
    }
    m_header_checksum = Get16(&image[OFF_HEADER_CHECKSUM]);
    if (HeaderChecksum(image.data()) != m_header_checksum) {
        VRX_LOG_AT(343, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Entry at address %d seems corrupted (checksum nok)",
                   static_cast<int>(m_address));
        m_state = Corrupted;
        return true;
    }
    const std::uint8_t counter = image[OFF_COUNTER];
    m_state = counter == COUNTER_WRITE_OPEN ? WriteOpen : counter == COUNTER_ROLLOVER ? Rollover : Valid;
    CopyField(m_name, &image[OFF_NAME], NAME_SIZE);
    m_size = std::uint32_t{image[OFF_SIZE]} | (std::uint32_t{image[OFF_SIZE + 1]} << 8) |
             (std::uint32_t{image[OFF_SIZE + 2]} << 16) | (std::uint32_t{image[OFF_SIZE + 3]} << 24);
    m_sectors.Clear();
    for (std::uint32_t offset = OFF_SECTORS; offset + 2 <= ENTRY_SIZE; offset += 2) {
        const std::uint16_t sector = Get16(&image[offset]);
        if (sector == 0xFFFF) {
            break;
        }
        m_sectors.Add(sector);  // numbers beyond the list's capacity are ignored
    }
    CopyField(m_version, &image[OFF_VERSION], VERSION_SIZE);
    m_data_checksum = Get16(&image[OFF_DATA_CHECKSUM]);
    m_write_counter = counter;
    m_addressing = image[OFF_ADDRESSING];
    return true;
}

bool CFlashDirectoryEntry::Erase()
{
    const EStatus status = m_device.EraseSubSector(m_subsector);
    if (status != 0) {
        VRX_LOG_AT(379, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Not able to erase the sub-sector %d, status %d",
                   static_cast<int>(m_subsector), static_cast<int>(status));
        return false;
    }
    return true;
}

bool CFlashDirectoryEntry::Write()
{
    if (!Erase()) {
        return false;
    }
    std::array<std::uint8_t, ENTRY_SIZE> image;
    image.fill(0xFF);
    Put16(&image[OFF_MAJOR], MAJOR_VERSION);
    Put16(&image[OFF_MINOR], MINOR_VERSION);
    m_major = MAJOR_VERSION;
    m_minor = MINOR_VERSION;
    const std::size_t name_length = std::min<std::size_t>(std::strlen(m_name) + 1, NAME_SIZE);
    std::memcpy(&image[OFF_NAME], m_name, name_length);
    const std::size_t version_length = std::min<std::size_t>(std::strlen(m_version) + 1, VERSION_SIZE);
    std::memcpy(&image[OFF_VERSION], m_version, version_length);
    for (int i = 0; i < 4; ++i) {
        image[OFF_SIZE + i] = static_cast<std::uint8_t>(m_size >> (8 * i));
    }
    image[OFF_ADDRESSING] = m_addressing;
    std::uint32_t offset = OFF_SECTORS;
    for (std::size_t i = 0; i < m_sectors.Size() && offset + 2 <= ENTRY_SIZE; ++i, offset += 2) {
        Put16(&image[offset], m_sectors[i]);
    }
    // The 0xFFFF end mark is what the erased bytes after the list already hold.
    image[OFF_COUNTER] = m_state == Rollover ? COUNTER_ROLLOVER : COUNTER_WRITE_OPEN;
    m_header_checksum = HeaderChecksum(image.data());
    Put16(&image[OFF_HEADER_CHECKSUM], m_header_checksum);
    if (m_device.Write(m_address, image.data(), ENTRY_SIZE) != 0) {
        VRX_LOG_AT(502, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Not able to write in flash memory at address %d (file %s)",
                   static_cast<int>(m_address), m_name);
        return false;
    }
    return true;
}

bool CFlashDirectoryEntry::Commit(std::uint8_t write_counter)
{
    std::array<std::uint8_t, ENTRY_SIZE> image;
    if (m_device.Read(m_address, image.data(), ENTRY_SIZE) != 0) {
        VRX_LOG_AT(400, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Unable to read the flash memory at address %d",
                   static_cast<int>(m_address));
        return false;
    }
    if (!Erase()) {
        return false;
    }
    m_data_checksum = DataChecksum();
    Put16(&image[OFF_DATA_CHECKSUM], m_data_checksum);
    image[OFF_COUNTER] = write_counter;
    m_header_checksum = HeaderChecksum(image.data());
    Put16(&image[OFF_HEADER_CHECKSUM], m_header_checksum);
    if (m_device.Write(m_address, image.data(), ENTRY_SIZE) != 0) {
        VRX_LOG_AT(428, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Not able to write in flash memory at address %d (file %s)",
                   static_cast<int>(m_address), m_name);
        return false;
    }
    m_write_counter = write_counter;
    m_state = Valid;
    return true;
}

std::uint16_t CFlashDirectoryEntry::DataChecksum() const
{
    std::uint16_t checksum = 0;
    std::uint32_t remaining = m_size;
    std::vector<std::uint8_t> buffer(std::min(remaining, IBlockDevice::SECTOR_SIZE));
    std::uint32_t offset = 0;
    for (std::size_t i = 0; remaining > 0; ++i) {
        const std::uint32_t piece = std::min(remaining, IBlockDevice::SECTOR_SIZE);
        // A list shorter than the size counts as unreadable data.
        if (i >= m_sectors.Size() ||
            m_device.Read(std::uint32_t{m_sectors[i]} * IBlockDevice::SECTOR_SIZE, buffer.data(), piece) != 0) {
            VRX_LOG_AT(189, FLASH_DIRECTORY_ENTRY_LOG_PATH, Log::Thread, Log::Error, "Cannot read data in flash memory %d",
                       static_cast<int>(offset));
            return 0xFFFF;
        }
        checksum = Fletcher16(buffer.data(), piece, checksum);
        remaining -= piece;
        offset += piece;
    }
    return checksum;
}
