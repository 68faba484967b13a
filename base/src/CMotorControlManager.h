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

    // The active strategy's velocity-limit clamp: the induction open-loop
    // strategy (MOTOR.TYPE 2) clamps to +- its open-loop limit and answers
    // true when it changed the value; the other strategies leave it.
    bool LimitVelocityCommand(std::int32_t& velocity) const
    {
        if (m_motor.GetMotorType() != MOTOR_TYPE_INDUCTION_OPEN_LOOP) {
            return false;
        }
        const std::int32_t limit = GetOpenLoopVelocityLimit();
        if (velocity > limit) {
            velocity = limit;
            return true;
        }
        if (velocity < -limit) {
            velocity = -limit;
            return true;
        }
        return false;
    }
    // The largest velocity limit the active strategy allows.
    std::int32_t GetMaximumVelocity() const
    {
        return m_motor.GetMotorType() == MOTOR_TYPE_INDUCTION_OPEN_LOOP ? GetOpenLoopVelocityLimit() : 0x8000000;
    }

private:
    static constexpr std::uint8_t MOTOR_TYPE_INDUCTION_OPEN_LOOP = 2;
    // 599 Hz electrical: 35940000 thousandths of rpm over the pole pairs, in
    // internal velocity (single precision, half away from zero).
    std::int32_t GetOpenLoopVelocityLimit() const
    {
        const std::uint16_t pole_pairs = static_cast<std::uint16_t>(m_motor.GetPoles() / 2U);
        if (pole_pairs == 0) {
            return 0;
        }
        const auto limit = static_cast<float>(static_cast<double>(35940000ULL / pole_pairs) * 4.473924266666667);
        return static_cast<std::int32_t>(limit + 0.5F);
    }

    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    CMotorParameters& m_motor;
    std::uint8_t m_active_strategy = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> m_supported;
};
