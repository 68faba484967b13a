// The default parameter set of the simulated pass-through-plus module: its
// identity, SafeID, temperature, the validation log and the per-axis
// safety-over-EtherCAT values.
#pragma once

#include <array>
#include <cstdint>

#include "Safety/CSimulatedModuleParameters.h"

class CSimulatedPtPlusParameters : public CSimulatedModuleParameters
{
public:
    CSimulatedPtPlusParameters();

    std::uint16_t m_firmware_version = 0xFFFF;
    std::array<char, MODEL_NUMBER_SIZE> m_model_number{};
    std::array<char, SERIAL_NUMBER_SIZE> m_serial_number{};
    std::uint16_t m_value_4 = 0;
    // SafeCRC (four bytes) and SafeID.
    std::array<std::uint8_t, 5> m_safe_crc{0, 0, 0, 0, 170};
    std::uint8_t m_safe_id_switch = 170;
    std::uint32_t m_temperature_1 = 35;
    std::uint32_t m_device_crc = 0;
    std::array<char, REVISION_SIZE> m_hardware_revision{};
    std::uint32_t m_error_instance = 0;
};
