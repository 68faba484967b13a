// The electronic gearing of one axis: each cycle it turns the master's
// position change into a position change of the axis, scaled by
// "AXIS#.GEAR.OUT" / "AXIS#.GEAR.IN", and brings the axis up to the master's
// speed with a bounded acceleration before it locks onto it.
#pragma once

#include <cstdint>

#include "EStatus.h"
#include "EnumDescription.h"

class CAxisCommandData;
class CCommandList;

class CElectronicGearing
{
public:
    using GearingStatus = std::int16_t;
    static constexpr std::uint8_t STATUS_NOT_ACTIVATED = 0;
    static constexpr std::uint8_t STATUS_NOT_SYNCHRONIZED = 1;
    static constexpr std::uint8_t STATUS_SYNCHRONIZED = 3;
    static constexpr std::uint8_t STATUS_STOPPING = 4;
    static constexpr std::uint8_t STATUS_STOPPED = 5;
    static constexpr std::uint8_t STATUS_ABORTED = 6;
    static constexpr std::uint8_t SIGNAL_IDLE = 0;
    static constexpr std::uint8_t SIGNAL_RUN = 1;
    static constexpr std::uint8_t SIGNAL_STOP = 2;
    static constexpr std::uint8_t SIGNAL_ABORT = 3;
    static constexpr std::uint32_t INITIAL_RATE = 10000000;
    static const EnumDescription STATUS_DESCRIPTION;

    // The outputs of one step.
    struct SStepResult
    {
        std::int32_t velocity = 0;
        std::int64_t position = 0;
        std::uint16_t status = 0;
    };

    explicit CElectronicGearing(std::uint16_t axis_id = 1);

    // "AXIS#.GEAR.*" and the nameless add-position keyword (runs on main).
    void RegisterCommands(CCommandList& list, CAxisCommandData& data);
    // Asks a running gearing to abort at its next step; 1 when it is
    // already aborted or nothing runs.
    EStatus RequestAbort();
    // The next run step adds p to the target and the position once.
    void SetAddPosition(std::int64_t position)
    {
        m_add_position = position;
        m_add_position_flag = 1;
    }
    // One cycle of the gearing (the cyclic axis update's step).
    SStepResult Step();

    std::uint8_t GetAutoStart() const { return m_auto_start; }
    void SetAutoStart(std::uint8_t value) { m_auto_start = value; }
    // "AXIS#.GEAR.AUTOSTART" reads and writes the flag directly.
    std::uint8_t& AutoStart() { return m_auto_start; }
    std::uint16_t GetStatus() const { return static_cast<std::uint16_t>(m_status); }
    void SetStatus(std::uint16_t status) { m_status = static_cast<GearingStatus>(status); }
    // Starts the gearing at its next cycle.
    void Arm()
    {
        m_reset = 1;
        m_signal = SIGNAL_RUN;
    }
    std::uint8_t GetResetFlag() const { return m_reset; }
    std::uint8_t GetSignal() const { return m_signal; }
    void SetSignal(std::uint8_t signal) { m_signal = signal; }
    // Ends the gearing with its deceleration (the motion holder's switch to
    // another motion).
    void Stop() { m_signal = SIGNAL_STOP; }
    // Takes over a position as its own and asks for a resynchronisation at
    // its next cycle.
    void SynchronisePosition(std::int64_t position)
    {
        m_position = position;
        m_output_position = position;
        m_target = position;
        m_reset = 1;
    }
    std::int64_t GetPosition() const { return m_position; }
    std::int64_t GetTarget() const { return m_target; }
    // The master's position change for the next step (consumed by it).
    void SetInputIncrement(std::int32_t increment) { m_input_increment = increment; }
    std::uint16_t& InputCount() { return m_in; }
    std::int16_t& OutputCount() { return m_out; }
    std::uint32_t& Acceleration() { return m_acceleration; }
    std::uint32_t& Deceleration() { return m_deceleration; }
    std::int64_t& Velocity() { return m_velocity; }

private:
    std::uint16_t m_axis_id;
    std::uint32_t m_rate_base = INITIAL_RATE;
    std::int32_t m_input_increment = 0;
    std::int32_t m_input_spare = 0;
    std::uint16_t m_in = 1;
    std::int16_t m_out = 1;
    std::int16_t m_remainder = 0;
    std::int64_t m_target = 0;
    std::int64_t m_output_position = 0;
    std::int64_t m_velocity = 0;
    std::int64_t m_position = 0;
    std::uint32_t m_acceleration = INITIAL_RATE;
    std::uint32_t m_deceleration = INITIAL_RATE;
    std::uint8_t m_reset = 1;
    // Held in the type AXIS#.GEAR.STATE reads it in place.
    GearingStatus m_status = STATUS_NOT_ACTIVATED;
    std::uint8_t m_add_position_flag = 0;
    std::int64_t m_add_position = 0;
    std::uint8_t m_signal = SIGNAL_IDLE;
    std::uint8_t m_auto_start = 1;
};
