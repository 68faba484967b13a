#include "Safety/CDriveParameters.h"

#include <cstring>

#include "Feedback/EncoderSafetyInfo.h"

namespace Safety {

CDriveParameters::CDriveParameters(std::uint8_t axis_count, FeedbackRecords feedback_records)
    : m_feedback_records(std::move(feedback_records))
{
    static_assert(sizeof(m_feedback_record) == EncoderSafetyInfo::IDENTITY_SIZE);
    if (axis_count == 2) {
        m_capabilities |= 0x01;
    }
    AddBool(ID_STARTUP, &m_startup, true);
    AddU32(ID_CAPABILITIES, &m_capabilities, false);
    AddU16(3, &m_value_3, false);
    AddU16(4, &m_value_4, false);
    AddU8(ID_SAFETY_OPTION, &m_safety_option, false);
    AddU32(ID_RUN_TIME, &m_run_time, false);
    AddU8(ID_AXIS_COUNT, &m_axis_count, false);
    AddText(ID_SERIAL_NUMBER, m_serial_number.data(), TEXT_SIZE, false);
    AddText(ID_VERSION_TEXT, m_version_text.data(), TEXT_SIZE, true);
    AddArray(ID_FEEDBACK_WINDOW, m_feedback_window.data(), WINDOW_SIZE, false);
    AddU16(0x109, &m_dsl_encoder_id_1, true);
    AddU16(0x209, &m_dsl_encoder_id_2, true);
    AddArray(ID_FEEDBACK_RECORD_1, m_feedback_record.data(), EncoderSafetyInfo::IDENTITY_SIZE, false);
    AddArray(ID_FEEDBACK_RECORD_2, m_feedback_record.data(), EncoderSafetyInfo::IDENTITY_SIZE, false);
}

void CDriveParameters::SetSerialNumber(const char* text)
{
    m_serial_number.fill(0);
    if (text != nullptr) {
        std::memcpy(m_serial_number.data(), text, strnlen(text, TEXT_SIZE));
    }
}

void CDriveParameters::SetVersionText(const char* text)
{
    m_version_text.fill(0);
    if (text != nullptr) {
        std::memcpy(m_version_text.data(), text, strnlen(text, TEXT_SIZE));
    }
}

EStatus CDriveParameters::PrepareRead(std::uint16_t& id)
{
    const auto record_of = [this](std::uint8_t axis) -> const EncoderSafetyInfo* {
        const auto it = m_feedback_records.find(axis);
        return it == m_feedback_records.end() ? nullptr : it->second;
    };

    const auto axis = static_cast<std::uint8_t>((id >> 12) & 0x3);
    if (axis != 0) {
        const EncoderSafetyInfo* record = record_of(axis);
        if (record == nullptr) {
            return CmdStatus::DataNotFound;
        }
        m_feedback_window.fill(0);
        const std::uint32_t offset = WINDOW_SIZE * ((id >> 8) & 0xFu);
        if (record->ReadBlock(m_feedback_window.data(), offset, WINDOW_SIZE) != STATUS_SUCCESS) {
            return CmdStatus::DataNotFound;
        }
        id = ID_FEEDBACK_WINDOW;
    } else if (id == ID_FEEDBACK_RECORD_1 || id == ID_FEEDBACK_RECORD_2) {
        const EncoderSafetyInfo* record = record_of(static_cast<std::uint8_t>(id >> 8));
        if (record == nullptr) {
            return CmdStatus::DataNotFound;
        }
        m_feedback_record.fill(0);
        if (record->identity_valid != 0) {
            m_feedback_record = record->identity;
        }
    }
    return Contains(id) ? STATUS_SUCCESS : CmdStatus::DataNotFound;
}

}  // namespace Safety
