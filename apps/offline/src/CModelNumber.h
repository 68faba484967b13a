// The decoded model string: drive type, fieldbus, power stage, axes, safety
// option and option bundle of the simulated drive. Decoding either yields a
// complete record or throws std::runtime_error with the reason.
#pragma once

#include <cstdint>
#include <string>

class CModelNumber
{
public:
    // An empty record: no drive type, no axes, every number 0, every text empty.
    CModelNumber() = default;

    // Decodes a model string; throws std::runtime_error when it is refused.
    explicit CModelNumber(const std::string& model_string);

    std::string ModelString() const { return m_model_number; }

    char m_fieldbus = 0;
    std::int32_t m_safety = 0;
    bool m_is_standard = false;
    bool m_is_orvane = false;
    bool m_is_slice = false;
    bool m_is_central_supply = false;
    std::uint8_t m_axis_count = 0;
    std::int32_t m_current = 0;
    std::int32_t m_power = 0;
    std::int32_t m_voltage = 0;
    std::string m_model_number;
    std::string m_short_model_number;
    // Decoded for standard drives only; 0 for every other drive type.
    std::int32_t m_option_configuration = 0;
    std::string m_power_code;
    std::string m_option_bundle;
};

// Decodes a model string into a record; throws std::runtime_error when refused.
CModelNumber DecodeModelString(const std::string& model_string);
