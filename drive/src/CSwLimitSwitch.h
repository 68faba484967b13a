// The software limit switches of one axis. Their settings and checks join
// with the limit-switch component.
#pragma once

#include <cstdint>

class CSwLimitSwitch
{
public:
    explicit CSwLimitSwitch(std::uint16_t axis_id) : m_axis_id(axis_id) {}
    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    std::uint16_t m_axis_id;
};
