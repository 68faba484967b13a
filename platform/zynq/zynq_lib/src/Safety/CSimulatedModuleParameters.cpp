#include "Safety/CSimulatedModuleParameters.h"

#include <cstring>
#include <iterator>

namespace {

using Entry = Safety::CParameterEntry;

// The sample validation log, newest first.
struct SLogRecord
{
    const char* user;
    const char* action;
    std::uint16_t year;
    std::uint8_t month, day, hour, minute, second;
};

constexpr SLogRecord SAMPLE_LOG[] = {
    {"vrxuser1", "validated", 2018, 6, 21, 14, 5, 33},
    {"vrxuser1", "cleared", 2018, 6, 21, 14, 2, 10},
    {"commissn", "validated by commissioning team.", 2018, 5, 30, 9, 41, 7},
    {"commissn", "cleared", 2018, 5, 2, 16, 20, 45},
    {"vrxuser1", "validated", 2018, 4, 18, 11, 12, 0},
    {"vrxuser1", "cleared", 2018, 4, 18, 11, 9, 51},
    {"commissn", "validated", 2018, 3, 27, 8, 55, 19},
    {"vrxuser1", "validated", 2018, 3, 6, 13, 30, 2},
    {"vrxuser1", "cleared", 2018, 3, 6, 13, 27, 44},
    {"commissn", "validated", 2018, 2, 14, 10, 3, 38},
    {"vrxuser1", "validated", 2018, 1, 30, 15, 48, 26},
    {"vrxuser1", "cleared", 2018, 1, 30, 15, 45, 13},
    {"commissn", "validated", 2018, 1, 9, 9, 17, 55},
    {"vrxuser1", "validated", 2017, 12, 19, 17, 2, 41},
    {"commissn", "cleared", 2017, 12, 19, 16, 58, 9},
    {"vrxuser1", "validated", 2017, 12, 4, 12, 36, 27},
    {"commissn", "validated", 2017, 11, 22, 14, 11, 50},
    {"commissn", "cleared", 2017, 11, 8, 10, 25, 4},
};

}  // namespace

CSimulatedModuleParameters::CSimulatedModuleParameters(std::uint8_t safe_id)
{
    m_safe_crc[4] = safe_id;
    m_safe_id_switch = safe_id;
    SetText(m_model_number.data(), m_model_number.size(), "My Model Number");
    SetText(m_serial_number.data(), m_serial_number.size(), "My Serial Number");
    SetText(m_hardware_revision.data(), m_hardware_revision.size(), "R2.0");
    AddU16(1, &m_firmware_version, false);
    AddText(2, m_model_number.data(), MODEL_NUMBER_SIZE, false);
    AddText(3, m_serial_number.data(), SERIAL_NUMBER_SIZE, false);
    AddU16(4, &m_value_4, false);
    AddArray(5, m_safe_crc.data(), static_cast<std::uint8_t>(m_safe_crc.size()), false);
    AddU8(6, &m_safe_id_switch, false);
    AddU32(10, &m_temperature_1, false);
    AddU32(16, &m_device_crc, false);
    AddText(19, m_hardware_revision.data(), REVISION_SIZE, false);
    AddU32(20, &m_error_instance, false);

    static_assert(std::size(SAMPLE_LOG) <= LOG_RECORDS);
    for (std::size_t i = 0; i < std::size(SAMPLE_LOG); ++i) {
        const SLogRecord& r = SAMPLE_LOG[i];
        std::uint8_t* record = m_validation_log.data() + i * LOG_RECORD_SIZE;
        SetText(reinterpret_cast<char*>(record), USER_SIZE, r.user);
        SetText(reinterpret_cast<char*>(record + USER_SIZE), LOG_ACTION_SIZE, r.action);
        std::uint8_t* date = record + USER_SIZE + LOG_ACTION_SIZE;
        date[0] = static_cast<std::uint8_t>(r.year >> 8);
        date[1] = static_cast<std::uint8_t>(r.year);
        date[2] = r.month;
        date[3] = r.day;
        date[4] = r.hour;
        date[5] = r.minute;
        date[6] = r.second;
    }
}

void CSimulatedModuleParameters::SetText(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (text != nullptr) {
        std::memcpy(field, text, strnlen(text, size));
    }
}

void CSimulatedModuleParameters::AddValue(std::uint16_t id, std::uint32_t type, std::uint32_t value)
{
    switch (type) {
    case Entry::TYPE_BOOL:
        m_bools.push_back(value != 0);
        AddBool(id, &m_bools.back(), true);
        break;
    case Entry::TYPE_U8:
        m_u8s.push_back(static_cast<std::uint8_t>(value));
        AddU8(id, &m_u8s.back(), true);
        break;
    case Entry::TYPE_U16:
        m_u16s.push_back(static_cast<std::uint16_t>(value));
        AddU16(id, &m_u16s.back(), true);
        break;
    case Entry::TYPE_U32:
        m_u32s.push_back(value);
        AddU32(id, &m_u32s.back(), true);
        break;
    case Entry::TYPE_S32:
        m_s32s.push_back(static_cast<std::int32_t>(value));
        AddS32(id, &m_s32s.back(), true);
        break;
    case Entry::TYPE_ARRAY:
        // The only byte array of the tables: two bytes.
        m_pairs.push_back({});
        AddArray(id, m_pairs.back().data(), 2, true);
        break;
    default:
        break;
    }
}

void CSimulatedModuleParameters::AddRows(std::uint8_t group, const SRow* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const SRow& row = rows[i];
        for (std::uint8_t instance = row.first_instance; instance <= row.last_instance; ++instance) {
            AddValue(MakeId(group, instance, row.number), row.type, row.value);
        }
    }
}

void CSimulatedModuleParameters::AddFsoeAxisEntries()
{
    static constexpr SRow ROWS[] = {
        {224, 0, 0, Entry::TYPE_U8, 0},    {225, 0, 0, Entry::TYPE_ARRAY, 0}, {226, 0, 0, Entry::TYPE_U16, 0},
        {227, 0, 0, Entry::TYPE_U16, 0},   {228, 0, 0, Entry::TYPE_U16, 100}, {230, 0, 0, Entry::TYPE_U16, 0},
        {231, 0, 0, Entry::TYPE_U16, 2},   {232, 0, 0, Entry::TYPE_U16, 0},   {234, 0, 0, Entry::TYPE_U8, 0},
    };
    for (std::uint8_t axis = 1; axis <= 2; ++axis) {
        AddRows(axis, ROWS, std::size(ROWS));
    }
}

void CSimulatedModuleParameters::AddValidationLog()
{
    for (std::uint8_t i = 0; i < LOG_RECORDS; ++i) {
        const auto number = static_cast<std::uint8_t>(i < 16 ? 17 : 18);
        AddArray(MakeId(0, static_cast<std::uint8_t>(i % 16), number),
                 m_validation_log.data() + static_cast<std::size_t>(i) * LOG_RECORD_SIZE, LOG_RECORD_SIZE, false);
    }
}
