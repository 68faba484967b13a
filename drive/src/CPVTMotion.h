// Position-velocity-time motion: buffers points only; the cubic itself runs
// in the axis's interpolation (method 2).
#pragma once

#include "CInterpolatedMotion.h"

class CPVTMotion : public CInterpolatedMotion
{
public:
    explicit CPVTMotion(std::uint16_t axis) : CInterpolatedMotion(axis, KIND_PVT) {}

    void Reset() override { ClearPoints(); }
    EStatus AddPoint(const SInterpolationPoint& point) override { return AppendPoint(point); }
};
