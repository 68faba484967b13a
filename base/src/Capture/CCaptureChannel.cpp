#include "CCaptureChannel.h"

EStatus CCaptureChannel::Reserve(std::uint16_t axis)
{
    if (m_reserved) {
        return STATUS_RESERVED;
    }
    m_reserved = true;
    m_enabled = true;
    m_position_source = static_cast<std::uint8_t>(SOURCE_AXIS_BASE + axis);
    return STATUS_SUCCESS;
}

void CCaptureChannel::Release() { m_reserved = false; }
