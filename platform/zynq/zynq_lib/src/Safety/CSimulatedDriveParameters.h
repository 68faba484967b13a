// The simulated safety module's copy of the drive parameters it reads
// during its start-up (1 to 7 and 9), all writable and starting at 0.
#pragma once

#include <array>
#include <cstdint>

#include "Safety/CParameterData.h"

class CSimulatedDriveParameters : public Safety::CParameters
{
public:
    CSimulatedDriveParameters();

    bool m_startup = false;
    std::uint32_t m_capabilities = 0;
    std::uint16_t m_value_3 = 0;
    std::uint16_t m_value_4 = 0;
    std::uint8_t m_safety_option = 0;
    std::uint32_t m_operation_time = 0;
    std::uint8_t m_axis_count = 0;
    std::array<char, 20> m_version_text{};
};
