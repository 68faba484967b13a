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

EStatus CCaptureChannel::Arm(bool arm)
{
    if (arm) {
        if ((m_control & CONTROL_ARM) == 0) {
            m_captured = false;
        }
        m_control |= CONTROL_ARM;
    } else {
        m_control &= static_cast<std::uint16_t>(~CONTROL_ARM);
    }
    return STATUS_SUCCESS;
}

void CCaptureChannel::SetRearmMode(std::uint8_t mode)
{
    m_rearm_mode = mode;
    if (mode == 2) {
        (void)Arm(true);
    }
}

EStatus CCaptureChannel::SetControlField2(std::uint8_t value)
{
    m_control = static_cast<std::uint16_t>((m_control & ~0x000CU) | ((value & 0x3U) << 2));
    return STATUS_SUCCESS;
}

EStatus CCaptureChannel::SetControlField4(std::uint8_t value)
{
    m_control = static_cast<std::uint16_t>((m_control & ~0x0030U) | ((value & 0x3U) << 4));
    return STATUS_SUCCESS;
}

EStatus CCaptureChannel::SetTrigger(std::uint8_t trigger)
{
    // The board's trigger table: code and hardware code.
    struct STrigger
    {
        std::uint8_t code;
        std::uint8_t hardware;
    };
    static constexpr STrigger TRIGGERS[] = {{TRIGGER_AXIS1_ZPULSE, 0x10}, {TRIGGER_AXIS2_ZPULSE, 0x11}};
    for (const STrigger& entry : TRIGGERS) {
        if (entry.code == trigger) {
            m_control = static_cast<std::uint16_t>((m_control & ~0x3F00U) | (std::uint16_t{entry.hardware} << 8));
            m_trigger = trigger;
            return STATUS_SUCCESS;
        }
    }
    return 3;
}

EStatus CCaptureChannel::SetPositionSource(std::uint8_t source)
{
    if (source == m_position_source) {
        return STATUS_SUCCESS;
    }
    if (!((source >= 1 && source <= 5) || source == 11 || source == 12)) {
        return 3;
    }
    m_position_source = source;
    return STATUS_SUCCESS;
}
