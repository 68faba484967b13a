// The service motion (and jog) of one axis: the state word, the run/stop/
// abort signal, the start position and the jog settings that the motion
// holder fills when it starts a jog. The service-motion profiles and their
// keywords join with the service-motion component.
#pragma once

#include <cstdint>

class CCommandState;

class CServiceMotion
{
public:
    // Signal byte values.
    static constexpr std::uint8_t SIGNAL_RUN = 1;
    static constexpr std::uint8_t SIGNAL_STOP = 2;
    static constexpr std::uint8_t SIGNAL_ABORT = 3;
    // State word values the motion holder tests.
    static constexpr std::uint16_t STATE_IDLE = 0;
    static constexpr std::uint16_t STATE_STOPPING = 0x80;
    static constexpr std::uint32_t CLAMP_VELOCITY = 0x4;
    static constexpr std::uint8_t TYPE_JOG = 6;

    explicit CServiceMotion(std::uint16_t axis_id, CCommandState* command_state = nullptr)
        : m_axis_id(axis_id), m_command_state(command_state)
    {
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // The values the motion holder reads and writes (its jog start, its
    // halt and abort, its position synchronisation).
    std::uint16_t& StateWord() { return m_state; }
    std::uint8_t& Signal() { return m_signal; }
    std::int64_t& StartPosition() { return m_start_position; }
    std::int8_t& Direction() { return m_direction; }
    std::int32_t& CommandedVelocity() { return m_commanded_velocity; }
    std::uint32_t& Acceleration() { return m_acceleration; }
    std::uint32_t& Deceleration() { return m_deceleration; }
    std::uint16_t& Field16() { return m_field16; }
    std::uint8_t& Type() { return m_service_motion_type; }
    std::uint8_t& StartFlag() { return m_start; }
    std::uint32_t& ClampFlags() { return m_clamp; }
    // Jog settings and the velocity range of the commanded velocity.
    std::int32_t& JogSpeed() { return m_jog_speed; }
    std::uint32_t& JogAcceleration() { return m_jog_acceleration; }
    std::uint32_t& JogDeceleration() { return m_jog_deceleration; }
    std::int32_t& VelocityMinimum() { return m_velocity_min; }
    std::int32_t& VelocityMaximum() { return m_velocity_max; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CCommandState* m_command_state;
    std::uint16_t m_state = STATE_IDLE;
    std::uint8_t m_signal = 0;
    std::int64_t m_start_position = 0;
    std::int8_t m_direction = 1;
    std::int32_t m_commanded_velocity = 0;
    std::uint32_t m_acceleration = 0;
    std::uint32_t m_deceleration = 0;
    std::uint16_t m_field16 = 0;
    std::uint8_t m_service_motion_type = 0;
    std::uint8_t m_start = 0;
    std::uint32_t m_clamp = 0;
    std::int32_t m_jog_speed = 0;
    std::uint32_t m_jog_acceleration = 44740;
    std::uint32_t m_jog_deceleration = 44740;
    std::int32_t m_velocity_min = -0x8000000;
    std::int32_t m_velocity_max = 0x8000000;
};
