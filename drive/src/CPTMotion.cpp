#include "CPTMotion.h"

void CPTMotion::StartSegment(std::int64_t start)
{
    m_segment_start = start;
    m_segment_end = m_points[m_read].position;
    m_segment_time = m_points[m_read].time;
    m_counter = 0;
}

EStatus CPTMotion::Begin(std::int64_t start)
{
    if (m_running != 0) {
        return STATUS_RUNNING;
    }
    if (m_count == 0) {
        return STATUS_NO_POINT;
    }
    StartSegment(start);
    m_current = start;
    m_step_velocity = 0;
    m_running = 1;
    return STATUS_SUCCESS;
}

EStatus CPTMotion::Step(SInterpolationOutput& out)
{
    if (m_running == 0) {
        out.position = m_current;
        out.velocity = 0;
        return STATUS_NOT_RUNNING;
    }
    if (m_counter >= m_segment_time) {
        m_step_velocity = 0;
        m_running = 0;
        out.position = m_current;
        out.velocity = 0;
        return STATUS_SEGMENT_ENDED;
    }
    ++m_counter;
    const std::int64_t previous = m_current;
    m_current = m_segment_start + (m_segment_end - m_segment_start) * static_cast<std::int64_t>(m_counter) /
                                      static_cast<std::int64_t>(m_segment_time);
    m_step_velocity = static_cast<std::int32_t>(m_current - previous);
    EStatus status = STATUS_SUCCESS;
    if (m_counter == m_segment_time) {
        --m_count;
        if (m_count == 0) {
            m_running = 0;
            status = STATUS_LAST_SEGMENT_DONE;
        } else {
            m_read = static_cast<std::uint8_t>((m_read + 1) % RING_SIZE);
            StartSegment(m_segment_end);
        }
    }
    out.position = m_current;
    out.velocity = m_step_velocity;
    return status;
}
