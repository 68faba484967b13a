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
    static constexpr std::uint8_t STATUS_STOPPED = 5;
    static constexpr std::uint8_t SIGNAL_STOP = 2;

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
    void SetSignal(std::uint8_t signal) { m_signal = signal; }
    // Ends the gearing (the motion holder's switch to another motion).
    void Stop() { m_signal = SIGNAL_STOP; }
    // Takes over a position as its master and slave reference and asks for
    // a resynchronisation at its next cycle.
    void SynchronisePosition(std::int64_t position)
    {
        m_position = position;
        m_resynchronise = 1;
    }
    std::int64_t GetPosition() const { return m_position; }
    std::uint8_t GetResynchroniseFlag() const { return m_resynchronise; }

private:
    std::uint8_t m_auto_start = 1;
    std::uint8_t m_status = 0;
    std::uint8_t m_reset = 0;
    std::uint8_t m_signal = 0;
    std::int64_t m_position = 0;
    std::uint8_t m_resynchronise = 0;
};
