// The drive's own safety parameters, the set the safety module reads during
// its start-up: identity and capability values, the start-up flag, the
// module's version text, and windows into the axes' encoder records.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "Safety/CParameterData.h"

struct EncoderSafetyInfo;

namespace Safety {

class CDriveParameters : public CParameters
{
public:
    static constexpr std::uint16_t ID_STARTUP = 1;
    static constexpr std::uint16_t ID_CAPABILITIES = 2;
    static constexpr std::uint16_t ID_SAFETY_OPTION = 5;
    static constexpr std::uint16_t ID_RUN_TIME = 6;
    static constexpr std::uint16_t ID_AXIS_COUNT = 7;
    static constexpr std::uint16_t ID_SERIAL_NUMBER = 8;
    static constexpr std::uint16_t ID_VERSION_TEXT = 9;
    static constexpr std::uint16_t ID_FEEDBACK_WINDOW = 0x1000;
    static constexpr std::uint16_t ID_FEEDBACK_RECORD_1 = 0x10A;
    static constexpr std::uint16_t ID_FEEDBACK_RECORD_2 = 0x20A;
    static constexpr std::size_t TEXT_SIZE = 20;
    static constexpr std::size_t WINDOW_SIZE = 16;

    // The axes' encoder records by axis number (1 or 2); they must outlive the set.
    using FeedbackRecords = std::map<std::uint8_t, const EncoderSafetyInfo*>;

    CDriveParameters(std::uint8_t axis_count, FeedbackRecords feedback_records);

    // Runs before a module's read request is answered. An id with an axis in
    // bits 12 and 13 reads 16 bytes of that axis's encoder data block at 16
    // times bits 8 to 11 into the window parameter and becomes its id; ids
    // 0x10A and 0x20A refresh the encoder identity of axis 1 or 2 (zeros
    // unless it is valid). 0 when the (new) id is in the set; 2 when it is
    // not or the encoder record cannot be read.
    EStatus PrepareRead(std::uint16_t& id);

    bool GetStartupFlag() const { return m_startup; }
    void SetStartupFlag(bool on) { m_startup = on; }
    void SetSafetyOptionCode(std::uint8_t code) { m_safety_option = code; }
    void SetRunTime(std::uint32_t seconds) { m_run_time = seconds; }
    void SetAxisCount(std::uint8_t count) { m_axis_count = count; }
    // Keeps the first 20 characters.
    void SetSerialNumber(const char* text);
    const std::array<char, TEXT_SIZE>& GetVersionText() const { return m_version_text; }
    // Keeps the first 20 characters (the module's version text).
    void SetVersionText(const char* text);
    std::uint8_t GetSafetyOptionCode() const { return m_safety_option; }
    std::uint32_t GetCapabilities() const { return m_capabilities; }
    void SetCapabilities(std::uint32_t value) { m_capabilities = value; }
    // The Hiperface DSL encoder id the module wrote for feedback 1 or 2.
    std::uint16_t GetDslEncoderId(std::uint16_t feedback) const
    {
        return feedback == 1 ? m_dsl_encoder_id_1 : feedback == 2 ? m_dsl_encoder_id_2 : 0;
    }
    void SetDslEncoderId(std::uint16_t feedback, std::uint16_t id)
    {
        (feedback == 1 ? m_dsl_encoder_id_1 : m_dsl_encoder_id_2) = id;
    }

private:
    FeedbackRecords m_feedback_records;
    bool m_startup = true;
    std::uint32_t m_capabilities = 0x10;
    std::uint16_t m_value_3 = 256;
    std::uint16_t m_value_4 = 256;
    std::uint8_t m_safety_option = 0;
    std::uint32_t m_run_time = 0;
    std::uint8_t m_axis_count = 0;
    std::array<char, TEXT_SIZE> m_serial_number{};
    std::array<char, TEXT_SIZE> m_version_text{};
    std::array<std::uint8_t, WINDOW_SIZE> m_feedback_window{};
    std::uint16_t m_dsl_encoder_id_1 = 0;
    std::uint16_t m_dsl_encoder_id_2 = 0;
    std::array<std::uint8_t, 43> m_feedback_record{};
};

}  // namespace Safety
