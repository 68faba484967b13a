// The default parameter set of the simulated safe motion monitor: its
// identity, SafeID, temperatures and brake values, the validation log, and
// the module-wide and per-axis safety-function configuration.
#pragma once

#include <array>
#include <cstdint>

#include "Safety/CSimulatedModuleParameters.h"

class CSimulatedSmmParameters : public CSimulatedModuleParameters
{
public:
    CSimulatedSmmParameters();

    // Major number in the low byte, minor in the high byte.
    std::uint16_t m_firmware_version = 0xFFFF;
    std::array<char, MODEL_NUMBER_SIZE> m_model_number{};
    std::array<char, SERIAL_NUMBER_SIZE> m_serial_number{};
    std::uint16_t m_value_4 = 0;
    // SafeCRC (four bytes) and SafeID.
    std::array<std::uint8_t, 5> m_safe_crc{0, 0, 0, 0, 38};
    std::uint8_t m_safe_id_switch = 38;
    std::uint16_t m_value_7 = 0x1101;
    std::uint16_t m_value_8 = 0x1102;
    std::uint32_t m_temperature_2 = 30;
    std::uint32_t m_temperature_1 = 35;
    std::uint16_t m_brake1_current = 220;
    std::uint16_t m_brake2_current = 220;
    // Elapsed time of the safe brake test, shown for both brakes.
    std::uint32_t m_brake_test_elapsed = 0;
    std::array<std::uint8_t, 3> m_config_error{};
    std::uint32_t m_device_crc = 0;
    std::array<char, REVISION_SIZE> m_hardware_revision{};
    std::uint32_t m_error_instance = 0;
};
