// The default parameter set of the simulated safe motion monitor: its
// identity with SafeID 38, temperatures and brake values, the validation log, and
// the module-wide and per-axis safety-function configuration.
#pragma once

#include <array>
#include <cstdint>

#include "Safety/CSimulatedModuleParameters.h"

class CSimulatedSmmParameters : public CSimulatedModuleParameters
{
public:
    CSimulatedSmmParameters();

    std::uint16_t m_value_7 = 0x1101;
    std::uint16_t m_value_8 = 0x1102;
    std::uint32_t m_temperature_2 = 30;
    std::uint16_t m_brake1_current = 220;
    std::uint16_t m_brake2_current = 220;
    // Elapsed time of the safe brake test, shown for both brakes.
    std::uint32_t m_brake_test_elapsed = 0;
    std::array<std::uint8_t, 3> m_config_error{};
};
