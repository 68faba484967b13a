// The slave information image the drive presents to the EtherCAT master as
// its EEPROM: the configuration and identity header, the mailbox layouts and
// the categories (device strings, general description, FMMU and SyncManager
// layout, default process-data objects from the object dictionary, the
// distributed-clock modes). 16-bit words, little-endian, 3072 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CSystemInfo;
namespace CanOpen {
class CObjectDictionary;
}

class CEtherCatEeprom
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatEeprom";
    static constexpr std::size_t IMAGE_SIZE = 3072;
    static constexpr std::size_t STRING_COUNT = 45;
    static constexpr std::size_t MAX_PDO_ENTRIES = 10;
    static constexpr std::size_t WORD_STATION_ALIAS = 4;
    static constexpr std::size_t WORD_CHECKSUM = 7;

    // What the image is built from (the system information's values).
    struct SDeviceData
    {
        std::string model;
        std::string software_version;
        std::uint32_t serial_number = 0;
        // 2, 3 and 4 are drives.
        std::uint8_t device_kind = 0;
        std::uint8_t axis_count = 0;
        // 1 selects the larger process-data layout of a safety connection.
        std::uint16_t safety_communication = 0;
    };

    // One entry of the SyncM category.
    struct SSyncManagerEntry
    {
        std::uint16_t physical_addr = 0;
        std::uint16_t length = 0;
        std::uint8_t control_register = 0;
        std::uint8_t status = 0;
        std::uint8_t enable_synch_manager = 0;
        std::uint8_t type = 0;
    };

    static SDeviceData DeviceDataFrom(CSystemInfo& info);

    // The image starts all zero.
    CEtherCatEeprom();
    CEtherCatEeprom(const CEtherCatEeprom&) = delete;
    CEtherCatEeprom& operator=(const CEtherCatEeprom&) = delete;

    // Builds the whole image; an inconsistent dictionary or an image that
    // would not fit is an assertion, raised before anything is written past
    // the image.
    void Build(CSystemInfo& info, const CanOpen::CObjectDictionary& dictionary);
    void Build(const SDeviceData& device, const CanOpen::CObjectDictionary& dictionary);

    // 1-based index of the text in the strings table; no match is an
    // assertion.
    std::uint8_t FindStringIndex(const std::string& text) const;
    const std::string& GetString(std::size_t index) const { return m_strings.at(index - 1U); }

    // The CRC-8 of the slave information interface (polynomial 0x07, initial
    // 0xFF, MSB first, no final XOR).
    static std::uint8_t SiiCrc8(const std::uint8_t* bytes, std::size_t count);
    // Stores the CRC of bytes 0 to 13 in word 7.
    void UpdateChecksum();

    std::uint16_t ReadWord(std::size_t word) const;
    void WriteWord(std::size_t word, std::uint16_t value);
    const std::array<std::uint8_t, IMAGE_SIZE>& GetImage() const { return m_image; }
    // SyncManager n (0 to 3) of the SyncM category; all zero before the image
    // is built.
    SSyncManagerEntry GetSyncManager(std::size_t n) const;
    const std::uint8_t* GetSyncMCategory() const { return m_syncm_category; }
    const std::uint8_t* GetGeneralCategory() const { return m_general_category; }

private:
    class CCursor;

    void AppendPdoCategory(CCursor& cursor, const CanOpen::CObjectDictionary& dictionary, bool inputs);

    std::uint8_t* m_syncm_category = nullptr;
    std::uint8_t* m_image_start = nullptr;
    std::uint8_t* m_general_category = nullptr;
    std::string m_model;
    std::string m_software_version;
    std::array<std::uint8_t, IMAGE_SIZE> m_image{};
    std::array<std::string, STRING_COUNT> m_strings;
};
