// The control of one brake output for an axis. Following the motor
// parameters and the brake states join with the brake component.
#pragma once

#include <cstdint>

class CMotorParameters;

class CBrakeControl
{
public:
    CBrakeControl(std::uint16_t axis_id, std::uint16_t brake_number, CMotorParameters& motor)
        : m_axis_id(axis_id), m_brake_number(brake_number), m_motor(motor)
    {
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    std::uint16_t GetBrakeNumber() const { return m_brake_number; }

private:
    std::uint16_t m_axis_id;
    std::uint16_t m_brake_number;
    [[maybe_unused]] CMotorParameters& m_motor;
};
