// What the parameter sets of the simulated safety modules share: the
// module's identity (firmware version, model and serial number, revision,
// SafeCRC and SafeID), storage for the many writable module and axis values
// that have no name of their own, the validation log with its sample
// records, and the per-axis safety-over-EtherCAT entries.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "Safety/CParameterData.h"

class CSimulatedModuleParameters : public Safety::CParameters
{
public:
    static constexpr std::size_t LOG_RECORD_SIZE = 48;
    static constexpr std::size_t LOG_RECORDS = 32;
    static constexpr std::size_t MODEL_NUMBER_SIZE = 31;
    static constexpr std::size_t SERIAL_NUMBER_SIZE = 21;
    static constexpr std::size_t REVISION_SIZE = 8;
    // Credentials as the module takes them: a user name of at most 8
    // characters and a password of 8 to 25, each in a zero-padded field of
    // its most characters (validation, password change, firmware
    // verification). A validation-log record begins with such a user name
    // field, then its action text.
    static constexpr std::size_t USER_SIZE = 8;
    static constexpr std::size_t PASSWORD_MIN = 8;
    static constexpr std::size_t PASSWORD_SIZE = 25;
    static constexpr std::size_t LOG_ACTION_SIZE = 32;

    // Writes a text into a zero-padded field, cut to the field.
    static void SetText(char* field, std::size_t size, const char* text);

    // Major number in the high byte, minor in the low byte (1.01 is 0x0101,
    // 2.13 is 0x020D).
    std::uint16_t m_firmware_version = 0xFFFF;
    std::array<char, MODEL_NUMBER_SIZE> m_model_number{};
    std::array<char, SERIAL_NUMBER_SIZE> m_serial_number{};
    std::uint16_t m_value_4 = 0;
    // SafeCRC (four bytes) and SafeID.
    std::array<std::uint8_t, 5> m_safe_crc{};
    std::uint8_t m_safe_id_switch = 0;
    std::uint32_t m_temperature_1 = 35;
    std::uint32_t m_device_crc = 0;
    std::array<char, REVISION_SIZE> m_hardware_revision{};
    std::uint32_t m_error_instance = 0;

    // One row of a table of writable entries: the number, its instances
    // (first to last), the entry type and the default value.
    struct SRow
    {
        std::uint8_t number;
        std::uint8_t first_instance;
        std::uint8_t last_instance;
        std::uint8_t type;
        std::uint32_t value;
    };

protected:
    // Adds the identity entries (1 to 6, 10, 16, 19, 20) with the module's SafeID.
    explicit CSimulatedModuleParameters(std::uint8_t safe_id);

    // Adds a writable entry of a number type (bool, U8, U16, U32, S32) with
    // its own storage and default value.
    void AddValue(std::uint16_t id, std::uint32_t type, std::uint32_t value);
    // Adds every row of the table under the group.
    void AddRows(std::uint8_t group, const SRow* rows, std::size_t count);
    // Axis 1 and 2: 224 U8, 225 two bytes, 226 to 232 U16 (228 = 100,
    // 231 = 2), 234 U8.
    void AddFsoeAxisEntries();
    // Ids 17 and 18 with instances 0 to 15: the 32 log records, read-only.
    void AddValidationLog();

private:
    std::deque<bool> m_bools;
    std::deque<std::uint8_t> m_u8s;
    std::deque<std::uint16_t> m_u16s;
    std::deque<std::uint32_t> m_u32s;
    std::deque<std::int32_t> m_s32s;
    std::deque<std::array<std::uint8_t, 2>> m_pairs;
    std::array<std::uint8_t, LOG_RECORDS * LOG_RECORD_SIZE> m_validation_log{};
};
