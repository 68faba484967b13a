// The sensorless observer of one axis. This holds what the current regulator
// and the commutation need of it: the active flag (the observer supplies the
// electrical angle while it is set), the speed limit and speed scale the
// regulator derives from the motor, and the change bits it is handed. The
// observer's own algorithm and keywords join with the motor-control
// strategies.
#pragma once

#include <cstdint>

class CCommandList;

class CSensorlessObserver
{
public:
    explicit CSensorlessObserver(std::uint16_t axis_id) : m_axis_id(axis_id) {}

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    void SetSpeedLimit(std::int32_t limit) { m_speed_limit = limit; }
    std::int32_t GetSpeedLimit() const { return m_speed_limit; }
    void SetSpeedScale(std::int32_t scale) { m_speed_scale = scale; }
    std::int32_t GetSpeedScale() const { return m_speed_scale; }
    // The motor-parameter change bits, low and high half.
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
    {
        m_last_change_low = low;
        m_last_change_high = high;
    }
    // The observer's keywords (none yet).
    void RegisterCommands(CCommandList& /*list*/) {}

private:
    std::uint16_t m_axis_id;
    bool m_active = false;
    std::int32_t m_speed_limit = 0;
    std::int32_t m_speed_scale = 0;
    std::uint32_t m_last_change_low = 0;
    std::uint32_t m_last_change_high = 0;
};
