// What the keyword registrations of an axis's parts share: the axis id, the
// axis's value ranges and its units with their label texts.
#pragma once

#include <cstdint>

#include "CAxisLimits.h"

class CUnits;

class CAxisCommandData
{
public:
    CAxisCommandData(std::uint16_t axis_id, CAxisLimits& limits, CUnits& units)
        : m_axis_id(axis_id), m_limits(limits), m_units(units)
    {
    }

    std::uint16_t GetAxisId() const { return m_axis_id; }
    CAxisLimits& GetLimits() { return m_limits; }
    CUnits& GetUnits() { return m_units; }

private:
    std::uint16_t m_axis_id;
    CAxisLimits& m_limits;
    CUnits& m_units;
};
