// The electronic gearing of one axis: the auto-start setting, the status
// (1 not synchronized, 3 synchronized) and the reset flag and run signal that
// arm it for its next cycle. Ratios, keywords and the gearing step join with
// the gearing component.
#pragma once

#include <cstdint>

class CElectronicGearing
{
public:
    static constexpr std::uint8_t STATUS_NOT_SYNCHRONIZED = 1;
    static constexpr std::uint8_t STATUS_SYNCHRONIZED = 3;

    std::uint8_t GetAutoStart() const { return m_auto_start; }
    void SetAutoStart(std::uint8_t value) { m_auto_start = value; }
    // "AXIS#.GEAR.AUTOSTART" reads and writes the flag directly.
    std::uint8_t& AutoStart() { return m_auto_start; }
    std::uint8_t GetStatus() const { return m_status; }
    void SetStatus(std::uint8_t status) { m_status = status; }
    // Starts the gearing at its next cycle.
    void Arm()
    {
        m_reset = 1;
        m_signal = 1;
    }
    std::uint8_t GetResetFlag() const { return m_reset; }
    std::uint8_t GetSignal() const { return m_signal; }

private:
    std::uint8_t m_auto_start = 1;
    std::uint8_t m_status = 0;
    std::uint8_t m_reset = 0;
    std::uint8_t m_signal = 0;
};
