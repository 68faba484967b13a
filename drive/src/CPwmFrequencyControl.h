// Switching of a power stage's PWM between its nominal and its high (quiet)
// frequency by temperature: the quiet-mode switch, the limiting on and off
// temperatures set at start, and the filters the switching step would use.
// The two frequencies themselves live in the axis's first current loop.
#pragma once

#include <cstdint>

#include "CExponentialFilter.h"
#include "CMovingAverage.h"

class CCommandList;

class CPwmFrequencyControl
{
public:
    struct SLimitingTemperatures
    {
        std::uint8_t on;
        std::uint8_t off;
    };

    explicit CPwmFrequencyControl(std::uint16_t axis_id);
    virtual ~CPwmFrequencyControl() = default;
    CPwmFrequencyControl(const CPwmFrequencyControl&) = delete;
    CPwmFrequencyControl& operator=(const CPwmFrequencyControl&) = delete;

    // "AXIS#.IL.PWMQUIET" (instance = axis id). Runs at start-up on main.
    void RegisterCommands(CCommandList& list);

    // The limiting temperatures for a power-stage temperature in degrees C:
    // 60 below 60 degrees, else 60 plus 3/4 of the excess (rounded down);
    // off is 5 degrees below on.
    static SLimitingTemperatures ComputeLimitingTemperatures(std::int32_t stage_temperature);
    // Sets both temperatures from a reading. Runs on main before the threads start.
    void SetLimitingTemperatures(std::int32_t stage_temperature);

    std::uint8_t GetLimitingOnTemperature() const { return pwm_limiting_on_temperature; }
    std::uint8_t GetLimitingOffTemperature() const { return pwm_limiting_off_temperature; }
    bool IsQuietMode() const { return m_quiet_mode != 0; }
    std::int16_t GetElectricalPosition() const { return m_electrical_position; }

private:
    std::uint16_t m_axis_id;
    CExponentialFilter m_temperature_filter;
    std::int16_t m_electrical_position = 0;
    std::uint8_t pwm_limiting_on_temperature = 0;
    std::uint8_t pwm_limiting_off_temperature = 0;
    CMovingAverage m_temperature_average{32};
    std::uint8_t m_quiet_mode = 1;
};
