// The service motion (and jog) of one axis. Its settings and moves join with
// the service-motion component.
#pragma once

#include <cstdint>

class CServiceMotion
{
public:
    explicit CServiceMotion(std::uint16_t axis_id) : m_axis_id(axis_id) {}
    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    std::uint16_t m_axis_id;
};
