#include "CEtherCatEeprom.h"

#include <cstdlib>

#include "AssertException.h"
#include "CControlFactoryParams.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSystemInfo.h"
#include "DeviceIdentity.h"

namespace {

constexpr std::uint16_t CATEGORY_MODEL = 0x0800;
constexpr std::uint16_t CATEGORY_VERSION = 0x0801;
constexpr std::uint16_t CATEGORY_STRINGS = 10;
constexpr std::uint16_t CATEGORY_GENERAL = 30;
constexpr std::uint16_t CATEGORY_FMMU = 40;
constexpr std::uint16_t CATEGORY_SYNCM = 41;
constexpr std::uint16_t CATEGORY_43 = 43;
constexpr std::uint16_t CATEGORY_TXPDO = 50;
constexpr std::uint16_t CATEGORY_RXPDO = 51;
constexpr std::uint16_t CATEGORY_DC = 60;

constexpr const char* NAME_SUFFIX = " EtherCAT Drive (CoE)";
constexpr const char* AXIS_SUFFIXES[] = {" - Axis 1", " - Axis 2"};
constexpr const char* OBJECT_NAMES[] = {"Statusword",
                                        "Controlword",
                                        "Position actual value",
                                        "Following error actual value",
                                        "Target position",
                                        "Velocity actual value",
                                        "Target velocity",
                                        "Torque actual value",
                                        "Target torque",
                                        "Touch probe function",
                                        "Touch probe status",
                                        "Touch probe 1 positive edge",
                                        "Touch probe 1 negative edge",
                                        "Touch probe 2 positive edge",
                                        "Touch probe 2 negative edge",
                                        "Digital inputs",
                                        "1st set-point"};

// Strings 2, 3 and 5 to 11 (1 and 4 come from the device name).
constexpr std::uint8_t STRING_DRIVE = 2;
constexpr std::uint8_t STRING_DRIVES = 3;
constexpr std::uint8_t STRING_DEVICE_NAME = 1;
constexpr std::uint8_t STRING_DEVICE_TITLE = 4;
constexpr std::uint8_t STRING_IMAGE = 5;
constexpr std::uint8_t STRING_DC_SYNC = 6;
constexpr std::uint8_t STRING_DC_OFF = 7;
constexpr std::uint8_t STRING_FIRST_OBJECT = 12;

// SII data types.
constexpr std::uint8_t SII_INTEGER8 = 2;
constexpr std::uint8_t SII_INTEGER16 = 3;
constexpr std::uint8_t SII_INTEGER32 = 4;
constexpr std::uint8_t SII_UNSIGNED8 = 5;
constexpr std::uint8_t SII_UNSIGNED16 = 6;
constexpr std::uint8_t SII_UNSIGNED32 = 7;
constexpr std::uint8_t SII_VISIBLE_STRING = 9;
constexpr std::uint8_t SII_OCTET_STRING = 10;

constexpr std::uint16_t PDO_FLAG_DEFAULT = 0x0002;
constexpr std::uint16_t PDO_FLAG_FIXED = 0x0010;

}  // namespace

// Writes the image from a position on; every write first checks that it
// fits.
class CEtherCatEeprom::CCursor
{
public:
    explicit CCursor(std::array<std::uint8_t, IMAGE_SIZE>& image) : m_image(image) {}

    std::size_t Position() const { return m_position; }
    std::uint8_t* Here() { return m_image.data() + m_position; }

    void Put8(std::uint8_t value)
    {
        Room(1);
        m_image[m_position++] = value;
    }
    void Put16(std::uint16_t value)
    {
        Put8(static_cast<std::uint8_t>(value));
        Put8(static_cast<std::uint8_t>(value >> 8));
    }
    void Put32(std::uint32_t value)
    {
        Put16(static_cast<std::uint16_t>(value));
        Put16(static_cast<std::uint16_t>(value >> 16));
    }
    void PutText(const std::string& text)
    {
        Room(text.size());
        for (const char c : text) {
            m_image[m_position++] = static_cast<std::uint8_t>(c);
        }
    }
    void PutZeros(std::size_t count)
    {
        Room(count);
        for (std::size_t i = 0; i < count; ++i) {
            m_image[m_position++] = 0;
        }
    }
    // A category header whose size word is filled in later.
    std::size_t BeginCategory(std::uint16_t type)
    {
        Put16(type);
        const std::size_t size_position = m_position;
        Put16(0);
        return size_position;
    }
    void SetSize(std::size_t size_position, std::uint16_t words)
    {
        m_image[size_position] = static_cast<std::uint8_t>(words);
        m_image[size_position + 1U] = static_cast<std::uint8_t>(words >> 8);
    }

private:
    void Room(std::size_t count) const { VRX_ASSERT_AT(count <= IMAGE_SIZE - m_position, SOURCE_PATH, __LINE__); }

    std::array<std::uint8_t, IMAGE_SIZE>& m_image;
    std::size_t m_position = 0;
};

CEtherCatEeprom::SDeviceData CEtherCatEeprom::DeviceDataFrom(CSystemInfo& info)
{
    SDeviceData device;
    device.model = info.GetModelNumber();
    device.software_version = info.GetFirmwareVersion();
    device.serial_number = info.GetSerialNumberValue();
    device.device_kind = info.GetControlFactoryParams().GetBoardType();
    device.axis_count = info.GetAxisCount();
    // The boards of this build carry no safety connection word.
    device.safety_communication = 0;
    return device;
}

CEtherCatEeprom::CEtherCatEeprom()
{
    m_image_start = m_image.data();
    m_strings[STRING_DRIVE - 1U] = "Drive";
    m_strings[STRING_DRIVES - 1U] = "Drives";
    m_strings[STRING_IMAGE - 1U] = "DRIVE";
    m_strings[STRING_DC_SYNC - 1U] = "DcSync";
    m_strings[STRING_DC_OFF - 1U] = "DcOff";
    m_strings[7] = "Inputs";
    m_strings[8] = "Outputs";
    m_strings[9] = "Digital input states";
    m_strings[10] = "Physical outputs";
    std::size_t index = STRING_FIRST_OBJECT - 1U;
    for (const char* suffix : AXIS_SUFFIXES) {
        for (const char* name : OBJECT_NAMES) {
            m_strings[index++] = std::string(name) + suffix;
        }
    }
}

void CEtherCatEeprom::Build(CSystemInfo& info, const CanOpen::CObjectDictionary& dictionary)
{
    Build(DeviceDataFrom(info), dictionary);
}

void CEtherCatEeprom::Build(const SDeviceData& device, const CanOpen::CObjectDictionary& dictionary)
{
    m_model = device.model;
    m_software_version = device.software_version;
    m_image.fill(0xFF);
    m_syncm_category = nullptr;
    m_general_category = nullptr;
    CCursor cursor(m_image);

    // Header.
    const std::uint32_t product_code = CObjectDictionaryHelper::GetProductCode(m_model.c_str(), m_model.size());
    cursor.Put16(0x0C80);  // PDI control
    cursor.Put16(0x6624);  // PDI configuration
    cursor.Put16(0x0000);  // SYNC impulse length
    cursor.Put16(0x0101);  // extended PDI configuration
    cursor.Put16(0x0000);  // configured station alias
    cursor.PutZeros(4);
    cursor.Put16(0x0000);  // checksum, below
    cursor.Put32(DeviceIdentity::VENDOR_ID);
    cursor.Put32(product_code);
    cursor.Put32(DeviceIdentity::REVISION_NUMBER);
    cursor.Put32(device.serial_number);
    cursor.PutZeros(8);
    cursor.Put16(0x1800);  // bootstrap receive mailbox
    cursor.Put16(0x0400);
    cursor.Put16(0x1C00);  // bootstrap send mailbox
    cursor.Put16(0x0400);
    cursor.Put16(0x1800);  // standard receive mailbox
    cursor.Put16(0x0200);
    cursor.Put16(0x1C00);  // standard send mailbox
    cursor.Put16(0x0200);
    cursor.Put16(0x000E);  // mailbox protocols: EoE, CoE, FoE
    cursor.PutZeros(2U * (0x3EU - 0x1DU));
    cursor.Put16(0x0017);  // EEPROM size: 24 Kbit
    cursor.Put16(0x0001);  // version
    UpdateChecksum();

    // The model string and the software version, zero-padded to whole words.
    for (const auto& [type, text] : {std::pair<std::uint16_t, const std::string&>{CATEGORY_MODEL, m_model},
                                     std::pair<std::uint16_t, const std::string&>{CATEGORY_VERSION,
                                                                                  m_software_version}}) {
        const std::size_t words = (text.size() + 1U) / 2U;
        VRX_ASSERT_AT(words <= 0xFFFF, SOURCE_PATH, __LINE__);
        const std::size_t size_position = cursor.BeginCategory(type);
        cursor.PutText(text);
        cursor.PutZeros(2U * words - text.size());
        cursor.SetSize(size_position, static_cast<std::uint16_t>(words));
    }

    // Strings.
    const std::string device_name = CObjectDictionaryHelper::GetDeviceName(product_code);
    m_strings[STRING_DEVICE_NAME - 1U] = device_name;
    m_strings[STRING_DEVICE_TITLE - 1U] = device_name + NAME_SUFFIX;
    {
        const std::size_t start = cursor.Position();
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_STRINGS);
        cursor.Put8(static_cast<std::uint8_t>(STRING_COUNT));
        for (const std::string& text : m_strings) {
            VRX_ASSERT_AT(text.size() <= 0xFF, SOURCE_PATH, __LINE__);
            cursor.Put8(static_cast<std::uint8_t>(text.size()));
            cursor.PutText(text);
        }
        if ((cursor.Position() - start) % 2U != 0) {
            cursor.Put8(0xFF);
        }
        cursor.SetSize(size_position, static_cast<std::uint16_t>((cursor.Position() - start - 4U) / 2U));
    }

    // General.
    {
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_GENERAL);
        m_general_category = cursor.Here() - 4;
        cursor.Put8(STRING_DRIVE);
        cursor.Put8(STRING_IMAGE);
        cursor.Put8(STRING_DEVICE_NAME);
        cursor.Put8(STRING_DEVICE_TITLE);
        cursor.Put8(0x01);
        cursor.Put8(0x0F);  // CoE: SDO, SDO information, PDO assignment, PDO configuration
        cursor.Put8(0x01);  // FoE
        cursor.Put8(0x01);  // EoE
        cursor.Put8(0x00);  // SoE channels
        cursor.Put8(device.axis_count);  // DS402 channels
        cursor.Put8(0x00);  // SysmanClass
        cursor.Put8(0x05);  // enable SAFEOP, mailbox data link layer
        cursor.Put16(0);    // current on E-bus
        cursor.Put8(STRING_DRIVES);
        cursor.Put8(0);
        cursor.Put16(0x0011);  // physical ports
        cursor.PutZeros(14);
        cursor.SetSize(size_position, 16);
    }

    // FMMU: outputs, inputs, SyncManager status, unused.
    {
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_FMMU);
        for (const std::uint8_t use : {0x01, 0x02, 0x03, 0xFF}) {
            cursor.Put8(use);
        }
        cursor.SetSize(size_position, 2);
    }

    // SyncM.
    {
        std::uint16_t output_length = 0;
        std::uint16_t input_length = 0;
        if (CControlFactoryParams::IsDriveBoardType(device.device_kind)) {
            const bool safety = device.safety_communication == 1;
            output_length = static_cast<std::uint16_t>((safety ? 17U : 6U) * device.axis_count);
            input_length = static_cast<std::uint16_t>((safety ? 41U : 10U) * device.axis_count);
        }
        const SSyncManagerEntry entries[] = {{0x1800, 0x0200, 0x26, 0, 1, 1},
                                             {0x1C00, 0x0200, 0x22, 0, 1, 2},
                                             {0x1100, output_length, 0x64, 0, 1, 3},
                                             {0x1300, input_length, 0x20, 0, 1, 4}};
        m_syncm_category = cursor.Here();
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_SYNCM);
        for (const SSyncManagerEntry& entry : entries) {
            cursor.Put16(entry.physical_addr);
            cursor.Put16(entry.length);
            cursor.Put8(entry.control_register);
            cursor.Put8(entry.status);
            cursor.Put8(entry.enable_synch_manager);
            cursor.Put8(entry.type);
        }
        cursor.SetSize(size_position, 16);
    }
    {
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_43);
        cursor.Put8(0xF0);
        cursor.Put8(0xFF);
        cursor.SetSize(size_position, 1);
    }

    AppendPdoCategory(cursor, dictionary, true);
    AppendPdoCategory(cursor, dictionary, false);

    // DC: cyclic operation with SYNC0, and free run.
    {
        const std::size_t size_position = cursor.BeginCategory(CATEGORY_DC);
        for (const auto& [assign_activate, name] :
             {std::pair<std::uint16_t, std::uint8_t>{0x0300, STRING_DC_SYNC},
              std::pair<std::uint16_t, std::uint8_t>{0x0000, STRING_DC_OFF}}) {
            cursor.Put32(0);  // SYNC0 cycle time
            cursor.Put32(0);  // SYNC0 shift time
            cursor.Put32(0);  // SYNC1 shift time
            cursor.Put16(0);  // SYNC1 cycle factor
            cursor.Put16(assign_activate);
            cursor.Put16(1);  // SYNC0 cycle factor
            cursor.Put8(name);
            cursor.Put8(0);  // description
            cursor.PutZeros(4);
        }
        cursor.SetSize(size_position, 24);
    }
}

void CEtherCatEeprom::AppendPdoCategory(CCursor& cursor, const CanOpen::CObjectDictionary& dictionary, bool inputs)
{
    const std::uint16_t first = inputs ? 0x1A00 : 0x1600;
    const std::uint16_t last = inputs ? 0x1BFE : 0x17FE;
    const std::uint8_t sync_manager = inputs ? 3 : 2;
    const std::uint8_t name_index = FindStringIndex(inputs ? "Inputs" : "Outputs");

    const std::size_t start = cursor.Position();
    const std::size_t size_position = cursor.BeginCategory(inputs ? CATEGORY_TXPDO : CATEGORY_RXPDO);
    for (std::uint32_t index = first; index <= last; ++index) {
        const auto pdo = static_cast<std::uint16_t>(index);
        const CanOpen::CObject* count_object = dictionary.Find(pdo, 0);
        // An object whose first enumeration value is not 0 belongs to modules
        // only, not to the device.
        if (count_object == nullptr || count_object->GetFirstEnumValue() != 0) {
            continue;
        }
        std::int64_t value = 0;
        VRX_ASSERT_AT(count_object->ReadValue(value) == 0, SOURCE_PATH, __LINE__);
        VRX_ASSERT_AT(value >= 0 && static_cast<std::uint64_t>(value) <= MAX_PDO_ENTRIES, SOURCE_PATH, __LINE__);
        const auto entries = static_cast<std::uint8_t>(value);

        std::uint16_t flags = 0;
        if (index > first + 3U) {
            flags = PDO_FLAG_FIXED;
        } else if (entries > 0) {
            flags = PDO_FLAG_DEFAULT;
        }
        cursor.Put16(pdo);
        cursor.Put8(entries);
        cursor.Put8((flags & PDO_FLAG_DEFAULT) != 0 ? sync_manager : 0xFF);
        cursor.Put8(0);  // synchronisation
        cursor.Put8(name_index);
        cursor.Put16(flags);

        for (std::uint8_t k = 1; k <= entries; ++k) {
            const CanOpen::CObject* entry = dictionary.Find(pdo, k);
            VRX_ASSERT_AT(entry != nullptr, SOURCE_PATH, __LINE__);
            std::int64_t mapping = 0;
            VRX_ASSERT_AT(entry->ReadValue(mapping) == 0, SOURCE_PATH, __LINE__);
            const auto mapped_index = static_cast<std::uint16_t>(mapping >> 16);
            const auto mapped_sub_index = static_cast<std::uint8_t>(mapping >> 8);
            const auto bit_length = static_cast<std::uint8_t>(mapping);
            const CanOpen::CObject* mapped = dictionary.Find(mapped_index, mapped_sub_index);
            VRX_ASSERT_AT(mapped != nullptr, SOURCE_PATH, __LINE__);

            std::uint8_t data_type = 0;
            switch (mapped->GetTypeCode()) {
            case CanOpen::TYPE_BOOLEAN:
            case CanOpen::TYPE_UNSIGNED8:
                data_type = SII_UNSIGNED8;
                break;
            case CanOpen::TYPE_UNSIGNED16:
                data_type = SII_UNSIGNED16;
                break;
            case CanOpen::TYPE_UNSIGNED32:
                data_type = SII_UNSIGNED32;
                break;
            case CanOpen::TYPE_INTEGER8:
                data_type = SII_INTEGER8;
                break;
            case CanOpen::TYPE_INTEGER16:
                data_type = SII_INTEGER16;
                break;
            case CanOpen::TYPE_INTEGER32:
                data_type = SII_INTEGER32;
                break;
            case CanOpen::TYPE_STRING:
                data_type = (mapped_index == 0xE901 || mapped_index == 0xE911) && mapped_sub_index == 5
                                ? SII_OCTET_STRING
                                : SII_VISIBLE_STRING;
                break;
            default:
                VRX_FAIL_AT(SOURCE_PATH, __LINE__);
            }
            const std::uint8_t object_name = FindStringIndex(mapped->m_name);
            cursor.Put16(mapped_index);
            cursor.Put8(mapped_sub_index);
            cursor.Put8(object_name);
            cursor.Put8(data_type);
            cursor.Put8(bit_length);
            cursor.Put16(0);
        }
    }
    const std::size_t bytes = cursor.Position() - start - 4U;
    VRX_ASSERT_AT(bytes % 2U == 0 && bytes / 2U <= 0xFFFF, SOURCE_PATH, __LINE__);
    cursor.SetSize(size_position, static_cast<std::uint16_t>(bytes / 2U));
}

std::uint8_t CEtherCatEeprom::FindStringIndex(const std::string& text) const
{
    for (std::size_t i = 0; i < m_strings.size(); ++i) {
        if (m_strings[i] == text) {
            return static_cast<std::uint8_t>(i + 1U);
        }
    }
    VRX_FAIL_AT(SOURCE_PATH, __LINE__);
}

std::uint8_t CEtherCatEeprom::SiiCrc8(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t crc = 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80U) != 0 ? static_cast<std::uint8_t>((crc << 1) ^ 0x07U) : static_cast<std::uint8_t>(crc << 1);
        }
    }
    return crc;
}

void CEtherCatEeprom::UpdateChecksum()
{
    WriteWord(WORD_CHECKSUM, SiiCrc8(m_image.data(), 2U * WORD_CHECKSUM));
}

std::uint16_t CEtherCatEeprom::ReadWord(std::size_t word) const
{
    return static_cast<std::uint16_t>(m_image.at(2U * word) | (m_image.at(2U * word + 1U) << 8));
}

void CEtherCatEeprom::WriteWord(std::size_t word, std::uint16_t value)
{
    m_image.at(2U * word) = static_cast<std::uint8_t>(value);
    m_image.at(2U * word + 1U) = static_cast<std::uint8_t>(value >> 8);
}

CEtherCatEeprom::SSyncManagerEntry CEtherCatEeprom::GetSyncManager(std::size_t n) const
{
    SSyncManagerEntry entry;
    if (m_syncm_category == nullptr || n > 3) {
        return entry;
    }
    const std::uint8_t* bytes = m_syncm_category + 4U + 8U * n;
    entry.physical_addr = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    entry.length = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    entry.control_register = bytes[4];
    entry.status = bytes[5];
    entry.enable_synch_manager = bytes[6];
    entry.type = bytes[7];
    return entry;
}
