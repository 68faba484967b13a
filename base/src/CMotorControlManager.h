// The motor-control strategy of one axis: which of the strategies 0 to 3 is
// active. The strategies' parameter lists, speed limits and commutation needs
// join with the motor-control variants.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CMotorParameters.h"

class CHwInterface;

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
    // The overspeed limit of the active strategy in internal velocity units:
    // 1.2 x AXIS#.MOTOR.VMAX (rpm, or mm/s over the pitch for a linear
    // motor). The back-EMF cap of the permanent-magnet strategies joins with
    // the strategies.
    std::uint32_t GetOverspeedLimit() const
    {
        // Single precision, then half away from zero, as the strategies
        // compute it.
        const std::uint64_t vmax = m_motor.GetVMax();
        float limit = 0.0F;
        if (m_motor.IsLinear()) {
            const std::uint64_t scaled = static_cast<std::uint64_t>(static_cast<double>(vmax) * 1.2 * 1000.0 * 1000.0);
            const std::uint32_t pitch = m_motor.GetPitch();
            limit = pitch == 0 ? 0.0F : static_cast<float>(static_cast<double>(scaled) * 268.435456 / pitch);
        } else {
            const std::uint64_t scaled = static_cast<std::uint64_t>(static_cast<double>(vmax) * 1.2 * 1000.0);
            limit = static_cast<float>(static_cast<double>(scaled) * 4.473924266666667);
        }
        return static_cast<std::uint32_t>(limit + 0.5F);
    }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    CMotorParameters& m_motor;
    std::uint8_t m_active_strategy = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_supported;
};
