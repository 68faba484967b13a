// A capture channel of the drive: latches a position on a trigger event.
// It keeps the reservation by an axis, the enable state and the control word
// (arm bit, re-arm mode, the two-bit fields, trigger code) as written to the
// capture module; the capture module itself is not simulated, so the state
// word reads 0 until a capture is reported through SetState.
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

    // Trigger codes of the index pulses.
    static constexpr std::uint8_t TRIGGER_AXIS1_ZPULSE = 41;
    static constexpr std::uint8_t TRIGGER_AXIS2_ZPULSE = 42;
    static constexpr std::uint16_t CONTROL_ARM = 0x1;
    // Sets or clears the arm bit; arming a channel that was not armed clears
    // its captured flag.
    EStatus Arm(bool arm);
    // 0 single shot, 1 continuous, 2 continuous with automatic re-arm (arms).
    void SetRearmMode(std::uint8_t mode);
    // The two-bit fields in bits 2-3 and 4-5 of the control word.
    EStatus SetControlField2(std::uint8_t value);
    EStatus SetControlField4(std::uint8_t value);
    // 3 for a trigger code the board does not know.
    EStatus SetTrigger(std::uint8_t trigger);
    // 1 to 5 the feedbacks, 11 and 12 the axis positions; 3 for others.
    EStatus SetPositionSource(std::uint8_t source);
    std::uint16_t GetState() const { return m_state; }
    void SetState(std::uint16_t state) { m_state = state; }
    std::uint16_t GetControlWord() const { return m_control; }
    std::uint8_t GetRearmMode() const { return m_rearm_mode; }
    std::uint8_t GetTrigger() const { return m_trigger; }

private:
    std::uint8_t m_number;
    bool m_reserved = false;
    bool m_enabled = false;
    std::uint8_t m_position_source = 0;
    std::uint16_t m_control = 0;
    std::uint8_t m_rearm_mode = 0;
    std::uint8_t m_trigger = 0;
    std::uint16_t m_state = 0;
    bool m_captured = false;
};
