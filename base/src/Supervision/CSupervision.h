// The drive's supervision as the axes see it: the power-board temperature
// sensors (per sensor its axis, two readings, the fault and warning limits
// and whether it is monitored) and the emulated-encoder-output fault check.
// The sensor readout, the fans and the supervision keywords join with the
// supervision component.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CSupervision
{
public:
    struct STemperatureSensor
    {
        std::uint16_t axis = 0;
        // The reading compared with the over-temperature limits, and the
        // second reading compared with the under-temperature limits.
        std::int32_t reading = 0;
        std::int32_t second_reading = 0;
        std::int32_t fault_limit = 0;
        std::int32_t warning_limit = 0;
        std::int32_t under_fault_limit = 0;
        std::int32_t under_warning_limit = 0;
        bool monitored = true;
    };

    std::vector<STemperatureSensor>& TemperatureSensors() { return m_sensors; }
    const std::vector<STemperatureSensor>& TemperatureSensors() const { return m_sensors; }

    // True when the emulated encoder output of the axis is faulted; without
    // a check installed it never is.
    using EeoFaultCheck = std::function<bool(std::uint16_t axis_id)>;
    void SetEeoFaultCheck(EeoFaultCheck check) { m_eeo_check = std::move(check); }
    bool IsEeoFaulted(std::uint16_t axis_id) const { return m_eeo_check ? m_eeo_check(axis_id) : false; }

private:
    std::vector<STemperatureSensor> m_sensors;
    EeoFaultCheck m_eeo_check;
};
