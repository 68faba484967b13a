// One analog input of the drive as the control loops read it: its id and its
// value after the deadband in ADC counts (26112 counts stand for 10 V). The
// input's filters, offset and deadband settings join with the I/O component.
#pragma once

#include <cstdint>

class CAnalogInput
{
public:
    explicit CAnalogInput(std::uint8_t id) : m_id(id) {}
    virtual ~CAnalogInput() = default;

    std::uint8_t GetId() const { return m_id; }
    // The input value with the deadband applied, in ADC counts.
    virtual std::int32_t ApplyDeadband() const { return m_value; }
    // The sampled input value (the simulated ADC's reading).
    void SetValue(std::int32_t counts) { m_value = counts; }

private:
    std::uint8_t m_id;
    std::int32_t m_value = 0;
};
