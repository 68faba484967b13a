// The value ranges that the keywords of one axis share (acceleration,
// velocity and position, each as integer and floating-point range). The
// keywords hold further shared references, so a range outlives the axis
// while a keyword uses it.
#pragma once

#include <cstdint>
#include <memory>

#include "CCommandLimits.h"

class CAxisLimits
{
public:
    // The largest acceleration (and deceleration) in internal units.
    static constexpr std::uint32_t ACCELERATION_MAXIMUM = 0x40000000U;

    CAxisLimits();
    virtual ~CAxisLimits();

    std::shared_ptr<CCommandLimitsMinMax<std::uint32_t>> GetAccelerationLimits() const { return m_acceleration; }
    std::shared_ptr<CCommandLimitsMinMax<double>> GetAccelerationLimitsDouble() const { return m_acceleration_double; }
    std::shared_ptr<CCommandLimitsMinMax<std::uint32_t>> GetNonNegativeAccelerationLimits() const
    {
        return m_non_negative_acceleration;
    }
    std::shared_ptr<CCommandLimitsMinMax<std::int32_t>> GetVelocityLimits() const { return m_velocity; }
    std::shared_ptr<CCommandLimitsMinMax<double>> GetVelocityLimitsDouble() const { return m_velocity_double; }
    std::shared_ptr<CCommandLimitsMinMax<std::int32_t>> GetNonNegativeVelocityLimits() const
    {
        return m_non_negative_velocity;
    }
    std::shared_ptr<CCommandLimitsMinMax<double>> GetNonNegativeVelocityLimitsDouble() const
    {
        return m_non_negative_velocity_double;
    }
    std::shared_ptr<CCommandLimitsMinMax<std::int64_t>> GetPositionLimits() const { return m_position; }
    std::shared_ptr<CCommandLimitsMinMax<std::int64_t>> GetNonNegativePositionLimits() const
    {
        return m_non_negative_position;
    }
    std::shared_ptr<CCommandLimitsMinMax<double>> GetPositionLimitsDouble() const { return m_position_double; }
    std::shared_ptr<CCommandLimitsMinMax<double>> GetNonNegativePositionLimitsDouble() const
    {
        return m_non_negative_position_double;
    }

private:
    std::shared_ptr<CCommandLimitsMinMax<std::uint32_t>> m_acceleration;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_acceleration_double;
    std::shared_ptr<CCommandLimitsMinMax<std::uint32_t>> m_non_negative_acceleration;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_acceleration_from_one;
    std::shared_ptr<CCommandLimitsMinMax<std::int32_t>> m_velocity;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_velocity_double;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_velocity_wide_double;
    std::shared_ptr<CCommandLimitsMinMax<std::int32_t>> m_non_negative_velocity;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_non_negative_velocity_double;
    std::shared_ptr<CCommandLimitsMinMax<std::int64_t>> m_position;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_position_double;
    std::shared_ptr<CCommandLimitsMinMax<double>> m_non_negative_position_double;
    std::shared_ptr<CCommandLimitsMinMax<std::int64_t>> m_non_negative_position;
};
