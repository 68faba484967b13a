// One cooling fan: its duty cycle from the board temperatures over linear
// ramps (or the test duty in test mode), the PWM write, the speed reading
// and the stalled-fan detection. Duties are counts with 8192 = 100 %.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "CLinearRamp.h"
#include "EStatus.h"

class CCommandList;
class CHwInterface;
class CTemperatureSensorManager;

class CFanControl
{
public:
    static constexpr std::uint16_t ID_TEST_FANDUTYCYCLE = 957;
    static constexpr std::uint16_t ID_HW_FANSPEED = 831;
    static constexpr std::uint16_t FULL_DUTY = 8192;
    static constexpr std::uint16_t HALF_DUTY = 4096;
    static constexpr std::uint16_t MAX_PWM = 16383;
    static constexpr std::uint16_t STALL_STEPS = 10;
    static constexpr std::uint8_t LOCATION_CONTROL = 0;
    static constexpr std::uint8_t LOCATION_POWER = 1;
    // The fan-speed registers: one 16-bit field per fan.
    static constexpr std::uint32_t CB_FAN_SPEED_REGISTER = 0x6C08;
    static constexpr std::uint32_t PB_FAN_SPEED_REGISTER = 0x1008;

    CFanControl(CHwInterface& hw, CTemperatureSensorManager& sensors, std::uint16_t index, std::uint8_t location);
    virtual ~CFanControl() = default;

    // TEST.FANDUTYCYCLE[n] and HW.FANSPEED#.
    void RegisterCommands(CCommandList& list);

    // The 500 ms steps: the duty (regeneration: full duty) and the speed.
    void UpdateDuty(std::uint8_t regeneration);
    void ReadSpeed();

    bool IsStalled() const { return m_stalled != 0; }
    EStatus SetTestDuty(std::uint16_t duty);
    std::uint16_t GetTestDuty() const { return m_test_duty; }
    // Thousandths of a revolution per minute.
    std::int32_t GetSpeed() const;
    std::uint16_t GetIndex() const { return m_index; }
    std::uint16_t GetDuty() const { return m_fan_pwm_duty_cycle; }
    std::uint16_t GetDecelerationStep() const { return m_decel_step; }
    std::uint16_t GetSensorMask() const { return m_sensor_mask; }
    void SetInvertPwm(bool on) { invert_fan_pwm = on ? 1 : 0; }
    void SetSpeedWord(std::uint16_t raw) { m_speed_word = raw; }

private:
    std::uint16_t ComputeTemperatureDuty() const;
    void Write(std::uint16_t pwm);
    // The PWM value of a duty (inverted when the fan's PWM is).
    std::uint16_t OutputOf(std::uint16_t duty) const;

    std::uint16_t m_index;
    CHwInterface& m_hw;
    CTemperatureSensorManager& m_sensors;
    std::uint16_t m_test_duty = 0;
    std::uint16_t m_fan_pwm_duty_cycle = FULL_DUTY;
    std::uint16_t m_decel_step = FULL_DUTY;
    std::uint8_t disable_fan_test_mode = 0;
    std::uint8_t invert_fan_pwm = 0;
    std::uint16_t m_sensor_mask = 0;
    std::map<std::uint8_t, std::unique_ptr<CLinearRamp>> m_ramps;
    std::uint16_t m_stall_counter = 0;
    std::uint8_t m_stalled = 0;
    std::uint16_t m_speed_word = 0;
    std::uint8_t location;
    double m_min_duty = 0.0;
    std::uint16_t m_duty_over_speed_ratio = 0;
    bool m_read_error_logged = false;
};
