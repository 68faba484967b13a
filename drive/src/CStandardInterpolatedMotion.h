// Interpolated motion from cyclic set-points: each step runs the axis's
// interpolation with the parameters configured for it.
#pragma once

#include "CInterpolatedMotion.h"

class CStandardInterpolatedMotion : public CInterpolatedMotion
{
public:
    explicit CStandardInterpolatedMotion(std::uint16_t axis) : CInterpolatedMotion(axis, KIND_STANDARD) {}

    EStatus Step(SInterpolationOutput& out) override
    {
        if (m_interpolation == nullptr) {
            return CmdStatus::InvalidData;
        }
        return m_interpolation->Interpolate(m_position, m_velocity, m_step, out) != STATUS_SUCCESS ? CmdStatus::InvalidData : STATUS_SUCCESS;
    }
    void Configure(CInterpolation& interpolation, std::int64_t position, std::int32_t velocity,
                   std::uint32_t step) override
    {
        m_interpolation = &interpolation;
        m_position = position;
        m_velocity = velocity;
        m_step = step;
    }

private:
    CInterpolation* m_interpolation = nullptr;
    std::int64_t m_position = 0;
    std::int32_t m_velocity = 0;
    std::uint32_t m_step = 0;
};
