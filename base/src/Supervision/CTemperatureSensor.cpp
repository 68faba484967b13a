#include "CTemperatureSensor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CADCInterface.h"
#include "CDebugVariable.h"

namespace {

constexpr double MANTISSA_LIMIT = 2147483647.0;
constexpr int EXPONENT_MAX = 64;

// The number of doublings (at most 64) after which |value| stays below the
// 31-bit limit, and the truncated mantissa at that exponent.
void Normalise(double value, int& exponent, std::int64_t& mantissa)
{
    exponent = 0;
    mantissa = 0;
    if (value == 0.0) {
        return;
    }
    double magnitude = std::fabs(value);
    while (exponent < EXPONENT_MAX && magnitude * 2.0 < MANTISSA_LIMIT) {
        magnitude *= 2.0;
        ++exponent;
    }
    mantissa = static_cast<std::int64_t>(std::trunc(value * std::ldexp(1.0, exponent)));
}

void RegisterCounter(std::uint8_t instance, const char* count, const char* max, const char* threshold,
                     CTemperatureSensor::SCounter& counter)
{
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, count, &counter.count);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, max, &counter.max);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, threshold, &counter.threshold);
}

}  // namespace

void CTemperatureSensor::SCounter::Move(bool up)
{
    if (up) {
        if (count < max) {
            ++count;
        }
    } else if (count > 0) {
        --count;
    }
}

CTemperatureSensor::CTemperatureSensor(std::uint8_t type, std::int32_t fault_level, std::int32_t warning_level,
                                       std::uint8_t location, CADCInterface* adc, std::uint8_t channel, double a3,
                                       double a2, double a1, double a0)
    : m_type(type),
      m_over_temperature_fault_level(static_cast<std::int16_t>(fault_level * 128)),
      m_over_temperature_warning_level(static_cast<std::int16_t>(warning_level * 128)),
      m_location(location),
      m_adc(adc),
      m_channel(channel)
{
    if (type == 1 || type == 2) {
        m_r0 = static_cast<std::uint16_t>(a0);
        m_beta = static_cast<std::uint16_t>(a1);
        m_rs = static_cast<std::uint16_t>(a2);
    } else if (type == 3 || type == 4) {
        const double values[4] = {a3 * 128.0, a2 * 128.0, a1 * 128.0, a0 * 128.0};
        int exponents[4] = {};
        std::int64_t mantissas[4] = {};
        for (int i = 0; i < 4; ++i) {
            Normalise(values[i], exponents[i], mantissas[i]);
        }
        const int common = *std::max_element(std::begin(exponents), std::end(exponents));
        std::int64_t* targets[4] = {&m_c3, &m_c2, &m_c1, &m_c0};
        for (int i = 0; i < 4; ++i) {
            // Shift as unsigned: a negative mantissa keeps its two's complement.
            *targets[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(mantissas[i])
                                                    << static_cast<unsigned>(common - exponents[i]));
        }
        if (common > 0) {
            m_c0 += std::int64_t{1} << (common - 1);
        }
        m_exponent = static_cast<std::uint16_t>(common);
    }
    const std::uint8_t instance = location;
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_temperature", &m_temperature);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_over_temperature_fault_level",
                                    &m_over_temperature_fault_level);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_over_temperature_warning_level",
                                    &m_over_temperature_warning_level);
    RegisterCounter(instance, "m_over_temperature_fault_count", "m_over_temperature_fault_count_max",
                    "m_over_temperature_fault_count_threshold", m_over_fault);
    RegisterCounter(instance, "m_under_temperature_fault_count", "m_under_temperature_fault_count_max",
                    "m_under_temperature_fault_count_threshold", m_under_fault);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_over_temp_fault_level_detected",
                                    &m_over_temp_fault_level_detected);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_under_temp_fault_level_detected",
                                    &m_under_temp_fault_level_detected);
    CDebugVariable::RegisterIndexed("CTemperatureSensor", instance, "m_lab_test_mode", &m_lab_test_mode);
}

std::int64_t CTemperatureSensor::GetCoefficient(int power) const
{
    switch (power) {
    case 3: return m_c3;
    case 2: return m_c2;
    case 1: return m_c1;
    default: return m_c0;
    }
}

std::int16_t CTemperatureSensor::Ntc(double resistance) const
{
    const double kelvin = 1.0 / (std::log(resistance / m_r0) / m_beta + 0.003354);
    const double q7 = std::trunc((kelvin - 273.16) * 128.0);
    // Out-of-range results (a shorted or open sensor) clamp like any other.
    return static_cast<std::int16_t>(std::clamp(q7, double{Q7_MIN}, double{Q7_MAX}));
}

std::int16_t CTemperatureSensor::Convert(std::uint16_t raw) const
{
    std::int64_t q7 = 0;
    switch (m_type) {
    case 0: q7 = std::int64_t{raw} * 128; break;
    case 1: return Ntc(raw);
    case 2: {
        const std::uint32_t reference = m_adc != nullptr ? m_adc->GetReferenceMillivolts() : 0;
        // A reading at or above the reference would divide by zero or wrap:
        // the divider is open, the coldest value applies.
        if (raw >= reference) {
            return Q7_MIN;
        }
        const std::uint32_t resistance = (std::uint32_t{raw} * m_rs) / (reference - raw);
        return Ntc(resistance);
    }
    case 3:
    case 4: {
        const std::int64_t x = raw;
        q7 = (((m_c3 * x + m_c2) * x + m_c1) * x + m_c0) >> m_exponent;
        break;
    }
    default: q7 = 127 * 128; break;
    }
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(q7, Q7_MIN, Q7_MAX));
}

std::int16_t CTemperatureSensor::Update()
{
    std::uint32_t value = 0;
    if (m_adc != nullptr && m_adc->GetChannel(m_channel, value) == STATUS_SUCCESS) {
        m_raw = static_cast<std::uint16_t>(value);
        if (m_lab_test_mode == 0) {
            m_temperature = Convert(m_raw);
        }
        m_degrees = static_cast<std::int8_t>(m_temperature >> 7);
        m_over_fault.Move(m_temperature > m_over_temperature_fault_level);
        m_under_fault.Move(m_temperature < UNDER_FAULT_Q7);
        m_over_warning.Move(m_temperature > m_over_temperature_warning_level);
        m_under_warning.Move(m_temperature < 0);
    }
    m_over_temp_fault_level_detected = m_over_fault.count != 0 ? 1 : 0;
    m_under_temp_fault_level_detected = m_under_fault.count != 0 ? 1 : 0;
    return m_temperature;
}
