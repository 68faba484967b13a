#include "CInterpolatedMotion.h"

EStatus CInterpolatedMotion::AppendPoint(const SInterpolationPoint& point)
{
    if (point.time == 0) {
        return CmdStatus::BelowMinimum;
    }
    if (m_count >= RING_SIZE) {
        return CmdStatus::AboveMaximum;
    }
    m_write = static_cast<std::uint8_t>((m_read + m_count) % RING_SIZE);
    m_points[m_write] = point;
    ++m_count;
    return STATUS_SUCCESS;
}
