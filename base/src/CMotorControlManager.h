// The motor-control strategy of one axis: which of the strategies 0 to 3 is
// active. The strategies' parameter lists, speed limits and commutation needs
// join with the motor-control variants.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CHwInterface;
class CMotorParameters;

class CMotorControlManager
{
public:
    CMotorControlManager(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor)
        : m_axis_id(axis_id), m_hw(hw), m_motor(motor)
    {
    }

    std::uint8_t GetActiveStrategy() const { return m_active_strategy; }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // The (keyword id, instance) pairs of the parameters the active strategy
    // supports (none until the strategies join).
    const std::vector<std::pair<std::uint16_t, std::uint16_t>>& GetSupportedParameters() const
    {
        return m_supported;
    }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    [[maybe_unused]] CMotorParameters& m_motor;
    std::uint8_t m_active_strategy = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_supported;
};
