// The trajectory generator of one axis's motion. Its trapezoidal profile
// computation joins with the trajectory component.
#pragma once

#include <cstdint>

class CTrajGenerator
{
public:
    // Generator state code (odd while moving).
    std::uint8_t GetStateCode() const { return m_state_code; }

private:
    std::uint8_t m_state_code = 0;
};
