// The service motion (and jog) of one axis: a commissioning motion that
// applies one or two current or velocity profiles for set times, and the jog
// settings. It holds the settings ("AXIS#.SM.*", "AXIS#.JOG.*"), prepares a
// start and keeps the run-time record the cyclic execution would use.
#pragma once

#include <cstdint>

class CAxisCommandData;
class CCommandList;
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
    // 0 profile 1 only, 1 both in alternation, 2 profile 2 only.
    using ServiceMotionMode = std::uint16_t;
    static constexpr std::int32_t VELOCITY_LIMIT = 0xCCCCCCC;

    explicit CServiceMotion(std::uint16_t axis_id, CCommandState* command_state = nullptr)
        : m_axis_id(axis_id), m_command_state(command_state)
    {
        RegisterDebugVariables();
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // The "AXIS#.SM.*" and "AXIS#.JOG.*" keywords (runs on main).
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);
    // Copies the profiles of the present mode and kind into the prepared and
    // executed values, clamping velocities into the velocity range.
    void Prepare();
    // Marks the prepared motion running and raises the run signal.
    void Start()
    {
        m_running = 1;
        m_first_counter = 0;
        m_second_counter = 0;
        m_signal = SIGNAL_RUN;
    }
    bool IsJogInUse() const;
    ServiceMotionMode& Mode() { return m_mode; }
    std::uint8_t& Running() { return m_running; }
    std::int32_t& Velocity(std::size_t profile) { return m_velocity[profile & 1U]; }
    std::int16_t& Current(std::size_t profile) { return m_current[profile & 1U]; }
    std::uint16_t& Time(std::size_t profile) { return m_time[profile & 1U]; }
    std::int32_t GetPreparedVelocity(std::size_t profile) const { return m_velocity_copy[profile & 1U]; }
    std::int32_t GetExecutedVelocity() const { return m_exec_sm_velocity; }
    std::int16_t GetExecutedCurrent() const { return m_exec_current; }
    std::uint16_t GetExecutedTime() const { return m_exec_time; }
    std::uint8_t GetChangeFlag() const { return m_change; }

    // The values the motion holder reads and writes (its jog start, its
    // halt and abort, its position synchronisation).
    std::uint16_t& StateWord() { return m_state; }
    std::uint8_t& Signal() { return m_signal; }
    std::int64_t& StartPosition() { return m_start_position; }
    std::int8_t& Direction() { return m_direction; }
    std::int32_t& ExecutedVelocity() { return m_exec_sm_velocity; }
    std::uint32_t& Acceleration() { return m_acceleration; }
    std::uint32_t& Deceleration() { return m_deceleration; }
    std::uint16_t& ExecutedTime() { return m_exec_time; }
    std::uint8_t& Type() { return m_service_motion_type; }
    std::uint32_t& ClampFlags() { return m_clamp; }
    // Jog settings and the velocity range of the commanded velocity.
    std::int32_t& JogSpeed() { return m_jog_speed; }
    std::uint32_t& JogAcceleration() { return m_jog_acceleration; }
    std::uint32_t& JogDeceleration() { return m_jog_deceleration; }
    std::int32_t& VelocityMinimum() { return m_velocity_min; }
    std::int32_t& VelocityMaximum() { return m_velocity_max; }

private:
    // A setter of a running service motion tells it to take the new value.
    void RegisterDebugVariables();
    void MarkChanged()
    {
        if (m_signal == SIGNAL_RUN) {
            m_change = 1;
        }
    }

    std::uint16_t m_axis_id;
    std::uint8_t m_signal = 0;
    CCommandState* m_command_state;
    ServiceMotionMode m_mode = 0;
    std::uint16_t m_time[2] = {500, 500};
    std::int16_t m_current[2] = {500, -500};
    std::int32_t m_velocity[2] = {268435, -268436};
    std::int32_t m_velocity_max = VELOCITY_LIMIT;
    std::int32_t m_velocity_min = -VELOCITY_LIMIT;
    std::uint32_t m_sm_acceleration = 134217;
    std::uint32_t m_sm_deceleration = 134217;
    std::int32_t m_jog_speed = 268435;
    std::uint32_t m_jog_acceleration = 44740;
    std::uint32_t m_jog_deceleration = 44740;
    std::int8_t m_direction = 1;
    std::int32_t m_first_counter = 0;
    std::int16_t m_current_copy[2] = {500, -500};
    std::uint16_t m_time_copy[2] = {500, 500};
    std::int32_t m_velocity_copy[2] = {268435, -268436};
    std::int16_t m_exec_current = 500;
    std::int32_t m_exec_sm_velocity = 268435;
    std::uint16_t m_exec_time = 500;
    std::uint32_t m_acceleration = 134217;
    std::uint32_t m_deceleration = 134217;
    std::uint8_t m_running = 0;
    std::uint32_t m_clamp = 0;
    std::int64_t m_start_position = 0;
    std::uint16_t m_state = STATE_IDLE;
    std::uint8_t m_service_motion_type = 4;
    std::int32_t m_command_value = 0;
    std::int32_t m_second_counter = 0;
    std::uint8_t m_change = 0;
};
