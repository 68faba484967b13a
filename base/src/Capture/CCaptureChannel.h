// A capture channel of the drive: latches a position on a trigger event.
// Here it keeps only the reservation by an axis and the enable state; the
// trigger, source and arming settings join with the capture component.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCaptureChannel
{
public:
    static constexpr EStatus STATUS_RESERVED = 285;
    // The captured position of axis n is position source 10 + n.
    static constexpr std::uint8_t SOURCE_AXIS_BASE = 10;

    explicit CCaptureChannel(std::uint8_t number) : m_number(number) {}

    std::uint8_t GetNumber() const { return m_number; }
    bool IsReserved() const { return m_reserved; }
    // 285 when an axis holds the channel already; else reserves it for the
    // axis, enables it and selects that axis's position as the captured one.
    EStatus Reserve(std::uint16_t axis);
    // Gives the channel free again (it stays enabled).
    void Release();
    bool IsEnabled() const { return m_enabled; }
    std::uint8_t GetPositionSource() const { return m_position_source; }

private:
    std::uint8_t m_number;
    bool m_reserved = false;
    bool m_enabled = false;
    std::uint8_t m_position_source = 0;
};
