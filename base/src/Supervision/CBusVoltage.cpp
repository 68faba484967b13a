#include "CBusVoltage.h"

#include <cmath>

std::uint16_t CBusVoltage::ToCounts(std::uint16_t volts) const
{
    return static_cast<std::uint16_t>((static_cast<std::uint64_t>(volts) << m_shift) / 16516U);
}

void CBusVoltage::SetOverVoltageFaultThreshold(std::uint16_t volts)
{
    m_ov_fault = volts;
    m_ov_fault_counts = ToCounts(volts);
}

bool CBusVoltage::IsInOperatingRange() const
{
    return m_uv_fault <= m_present && m_present <= m_ov_fault;
}

void CBusVoltage::Step(std::int16_t v, bool relay_closed, std::uint32_t& fault, std::uint32_t& warning,
                       bool over_voltage_check)
{
    fault = 0;
    warning = 0;
    m_present = v;
    if (m_startup_window) {
        ++m_startup_count;
        if (v > 0 || m_startup_count > STARTUP_WINDOW_STEPS) {
            m_startup_window = false;
        }
    }

    // Moving average over the last 8 readings, rounded.
    m_average_samples[m_average_index] = v;
    m_average_index = static_cast<std::uint8_t>((m_average_index + 1) % m_average_samples.size());
    std::int32_t sum = 0;
    for (std::int32_t sample : m_average_samples) {
        sum += sample;
    }
    m_filtered = static_cast<std::uint16_t>((sum + 4) >> 3);

    if (m_reading_out_of_range) {
        fault |= FAULT_READING_OUT_OF_RANGE;
    }
    if (over_voltage_check && v > m_ov_fault) {
        fault |= FAULT_OVER_VOLTAGE;
    }

    // Over-voltage warning with a hysteresis of 1/32 of the threshold.
    if (m_ov_warning == 0) {
        m_ov_warning_active = false;
    } else {
        if (v > m_ov_warning) {
            m_ov_warning_active = true;
        } else if (m_ov_warning_active && v < m_ov_warning - m_ov_warning / 32) {
            m_ov_warning_active = false;
        }
        if (m_ov_warning_active) {
            warning |= WARNING_OVER_VOLTAGE;
        }
    }

    if (static_cast<std::int16_t>(m_filtered) > static_cast<std::int16_t>(m_motor_voltage_limit)) {
        if (m_motor_voltage_count < MOTOR_VOLTAGE_STEPS) {
            ++m_motor_voltage_count;
        } else {
            fault |= FAULT_MOTOR_VOLTAGE;
        }
    } else {
        m_motor_voltage_count = 0;
    }

    if (m_uv_warning != 0 && v < m_uv_warning && !m_startup_window) {
        ++m_uv_warning_count;
        if (m_uv_warning_count >= UNDER_VOLTAGE_WARNING_STEPS) {
            warning |= WARNING_UNDER_VOLTAGE;
            m_uv_warning_count = UNDER_VOLTAGE_WARNING_STEPS;
        }
    } else {
        m_uv_warning_count = 0;
        warning &= ~WARNING_UNDER_VOLTAGE;
    }

    if (v > m_uv_fault + UNDER_VOLTAGE_HYSTERESIS || m_startup_window) {
        m_uv_fault_active = false;
        return;
    }
    bool check = false;
    if (m_uv_mode == UnderVoltageMode::Always) {
        check = true;
    } else if (m_uv_mode == UnderVoltageMode::WhileEnabled) {
        check = (m_common_disable_sources & 0xFFF5) == 0;
    } else {
        m_uv_fault_active = false;
    }
    if (!check) {
        return;
    }
    if (v < m_uv_fault || !relay_closed) {
        m_uv_fault_active = true;
        fault |= FAULT_UNDER_VOLTAGE;
    } else if (m_uv_fault_active) {
        fault |= FAULT_UNDER_VOLTAGE;
    }
}

std::uint8_t CBusVoltage::EncodeOffset(std::int32_t millivolts, std::uint16_t vbus_scale)
{
    const double scaled = static_cast<double>(millivolts) * 128.0 * 256.0 /
                          (static_cast<double>(vbus_scale * 256U) * 15.751008064516128 * 16.0);
    return static_cast<std::uint8_t>((static_cast<std::int32_t>(scaled + 64.0) >> 7) & 0xFF);
}

std::int32_t CBusVoltage::DecodeOffset(std::uint8_t byte, std::uint16_t vbus_scale)
{
    const auto s = static_cast<std::int8_t>(byte);
    return static_cast<std::int32_t>(s * 16 * static_cast<double>(vbus_scale) * 0.01575100806451613 * 1000.0);
}

std::uint8_t CBusVoltage::EncodeGain(std::uint32_t thousandths_percent)
{
    const double scaled = (static_cast<double>(thousandths_percent) / 100000.0 - 1.0) * 253952.0 + 64.0;
    const auto word = static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
    return static_cast<std::uint8_t>((word >> 7) & 0xFF);
}

std::uint32_t CBusVoltage::DecodeGain(std::uint8_t byte)
{
    const auto s = static_cast<std::int8_t>(byte);
    return static_cast<std::uint32_t>((static_cast<double>(s) * 100.0 / 1984.0 + 100.0) * 1000.0);
}
