// One board temperature sensor: converts a raw ADC reading into 1/128 degree
// (direct, NTC beta equation with or without a divider, or a cubic
// polynomial) and counts how long the temperature has been beyond its
// fault and warning levels.
#pragma once

#include <cstdint>

class CADCInterface;

class CTemperatureSensor
{
public:
    static constexpr std::int16_t Q7_MIN = -16384;  // -128 degrees
    static constexpr std::int16_t Q7_MAX = 16256;   // 127 degrees
    static constexpr std::int16_t UNDER_FAULT_Q7 = -2560;  // -20 degrees
    static constexpr std::uint8_t TYPE_MAX = 4;

    // A saturating up/down counter with the level at which its flag is up.
    struct SCounter
    {
        std::uint8_t count = 0;
        std::uint8_t max = 10;
        std::uint8_t threshold = 4;
        void Move(bool up);
        bool IsSet() const { return count >= threshold; }
    };

    // Levels in whole degrees; coefficients as the board describes them.
    CTemperatureSensor(std::uint8_t type, std::int32_t fault_level, std::int32_t warning_level,
                       std::uint8_t location, CADCInterface* adc, std::uint8_t channel, double a3, double a2,
                       double a1, double a0);
    virtual ~CTemperatureSensor() = default;

    // Reads the ADC and returns the temperature in 1/128 degree; a failed
    // read keeps the last temperature.
    std::int16_t Update();
    // The raw reading converted by the sensor's type, clamped.
    std::int16_t Convert(std::uint16_t raw) const;

    std::int16_t GetTemperature() const { return m_temperature; }
    std::int8_t GetDegrees() const { return m_degrees; }
    std::uint8_t GetLocation() const { return m_location; }
    std::uint8_t GetType() const { return m_type; }
    std::int16_t GetFaultLevel() const { return m_over_temperature_fault_level; }
    std::int16_t GetWarningLevel() const { return m_over_temperature_warning_level; }
    bool IsOverTemperatureFault() const { return m_over_fault.IsSet(); }
    bool IsOverTemperatureWarning() const { return m_over_warning.IsSet(); }
    bool IsUnderTemperatureFault() const { return m_under_fault.IsSet(); }
    bool IsUnderTemperatureWarning() const { return m_under_warning.IsSet(); }
    bool IsOverTemperatureDetected() const { return m_over_temp_fault_level_detected != 0; }
    bool IsUnderTemperatureDetected() const { return m_under_temp_fault_level_detected != 0; }
    std::int64_t GetCoefficient(int power) const;
    std::uint16_t GetExponent() const { return m_exponent; }
    // While set, Update keeps the temperature (set by diagnosis tools).
    void SetLabTestMode(bool on) { m_lab_test_mode = on ? 1 : 0; }
    void SetTemperature(std::int16_t q7) { m_temperature = q7; }

private:
    std::int16_t Ntc(double resistance) const;

    std::uint8_t m_type;
    std::int64_t m_c3 = 0;
    std::int64_t m_c2 = 0;
    std::int64_t m_c1 = 0;
    std::int64_t m_c0 = 0;
    std::uint16_t m_exponent = 0;
    std::uint16_t m_r0 = 5000;
    std::uint16_t m_beta = 3375;
    std::uint16_t m_rs = 100;
    std::int16_t m_temperature = Q7_MIN;
    std::int8_t m_degrees = -128;
    std::uint16_t m_raw = 0;
    std::int16_t m_over_temperature_fault_level;
    std::int16_t m_over_temperature_warning_level;
    SCounter m_over_fault;
    SCounter m_under_fault;
    SCounter m_over_warning;
    SCounter m_under_warning;
    std::uint8_t m_over_temp_fault_level_detected = 0;
    std::uint8_t m_under_temp_fault_level_detected = 0;
    std::uint8_t m_location;
    CADCInterface* m_adc;
    std::uint8_t m_channel;
    std::uint8_t m_lab_test_mode = 0;
};
