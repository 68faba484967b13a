// Cyclic set-point interpolation of one axis: turns set-points that arrive
// once per interpolation period (T control steps) into one position command
// per step, linearly (method 0), second order (method 1) or as the cubic
// through position and velocity (method 2, PVT). The time base is written by
// the axis manager's interpolation-period keyword.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCommandList;

// InterpolationMode: 0 linear, 1 second order, 2 cubic with velocities.
using InterpolationMode = std::uint8_t;

// The result of one interpolation step.
struct SInterpolationOutput
{
    std::int64_t position = 0;
    std::int32_t velocity = 0;
    std::int32_t acceleration = 0;
};

class CInterpolation
{
public:
    static constexpr const char* DEBUG_CLASS = "CInterpolation";
    static constexpr InterpolationMode METHOD_LINEAR = 0;
    static constexpr InterpolationMode METHOD_SECOND_ORDER = 1;
    static constexpr InterpolationMode METHOD_PVT = 2;
    static constexpr std::uint32_t RECIPROCAL_COUNT = 1024;
    static constexpr std::int64_t PVT_STOP_ACCELERATION = 5000;

    struct SReciprocal
    {
        std::uint16_t shift;       // K
        std::uint32_t multiplier;  // R = floor(2^K / T)
    };
    // The reciprocal of T = 1..1024: x * R >> K is about x / T.
    static SReciprocal Reciprocal(std::uint32_t time_base);

    explicit CInterpolation(std::uint16_t axis = 1);

    // "AXIS#.CANOPEN.INTERPOLATEMODE" (EtherCAT and CANopen drives).
    void RegisterCommands(CCommandList& list);
    EStatus SetInterpolationMode(InterpolationMode mode);
    // Synchronises the interpolation with a position (a change of motion kind).
    void SetPosition(std::int64_t position);
    // One step: set-point position and velocity, step index d in the period.
    // Runs in the control task; integer only, allocates nothing.
    EStatus Interpolate(std::int64_t position, std::int32_t velocity, std::uint32_t step, SInterpolationOutput& out);
    // A set-point arrived for the next period.
    void MarkNewSetPoint() { m_new_command = 1; }

    InterpolationMode GetMode() const { return m_method; }
    // The method itself, without the time-base checks (tests and start-up).
    void SetMode(InterpolationMode mode) { m_method = mode; }
    // Time base T, 64·T, a spare word and the shift log2 T, as the
    // interpolation-period keyword sets them.
    void SetTimeBase(std::uint32_t time_base, std::uint32_t scaled, std::uint32_t third, std::uint8_t bit)
    {
        m_time_base = time_base;
        m_time_base_64 = scaled;
        m_time_base_third = third;
        m_shift = bit;
    }
    std::uint32_t GetTimeBase() const { return m_time_base; }
    std::uint32_t GetTimeBaseScaled() const { return static_cast<std::uint32_t>(m_time_base_64); }
    std::uint32_t GetTimeBaseThird() const { return m_time_base_third; }
    std::uint8_t GetTimeBaseBit() const { return m_shift; }
    std::int64_t GetSynchronisedPosition() const { return m_position; }
    std::int64_t GetCurrentPosition() const { return m_current; }
    std::uint8_t HasNewSetPoint() const { return m_new_command; }
    std::uint8_t IsPvtEnded() const { return m_pvt_ended; }

private:
    void InterpolatePvt(std::int64_t position, std::int32_t velocity, std::uint32_t step, SInterpolationOutput& out);
    void EvaluatePvt(std::uint32_t t, SInterpolationOutput& out);
    void Extrapolate()
    {
        const std::int64_t old_previous = m_previous;
        m_previous = m_current;
        m_current = 2 * m_current - old_previous;
    }

    std::uint16_t m_axis;
    InterpolationMode m_method = METHOD_LINEAR;
    // The method's debug variable reads 16 bits from m_method: this byte is
    // their defined upper half.
    std::uint8_t m_method_upper = 0;
    std::int64_t m_position = 0;
    std::int64_t m_previous = 0;
    std::int32_t m_previous_velocity = 0;
    std::int32_t m_saved_acceleration = 0;
    std::int64_t m_current = 0;
    std::int32_t m_current_velocity = 0;
    std::int64_t m_pvt_acceleration = 0;
    std::int64_t m_pvt_current_acceleration = 0;
    std::int64_t m_jerk = 0;
    std::int64_t m_delta = 0;
    std::int64_t m_previous_delta = 0;
    std::uint32_t m_time_base = 1;
    std::int64_t m_time_base_64 = 64;
    std::uint32_t m_time_base_third = 0;
    std::uint8_t m_shift = 0;
    std::uint8_t m_new_command = 0;
    std::int64_t m_last_position = 0;
    std::uint32_t m_missing = 1;
    std::uint32_t m_pvt_step = 0;
    std::uint32_t m_stop_steps = 1;
    std::int8_t m_stop_direction = 0;
    std::uint32_t m_saved_time_base = 0;
    std::uint8_t m_pvt_ended = 0;
    std::uint8_t m_normalise = 0;
    std::uint32_t m_reciprocal = 1;
    std::uint16_t m_reciprocal_shift = 0;
};
