// The control of one brake output for an axis: its state, the flag the
// axis sets and clears through keyword 35, and the user's release requests
// (keyword 571) with the "Brake override active" warning bit. Following the
// motor parameters and the brake states join with the brake component.
#pragma once

#include <cstdint>

class CMotorParameters;

class CBrakeControl
{
public:
    static constexpr std::uint8_t STATE_FLAGGED = 9;
    static constexpr std::uint32_t WARNING_OVERRIDE = 0x2;

    CBrakeControl(std::uint16_t axis_id, std::uint16_t brake_number, CMotorParameters& motor)
        : m_axis_id(axis_id), m_brake_number(brake_number), m_motor(motor)
    {
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    std::uint16_t GetBrakeNumber() const { return m_brake_number; }

    std::uint8_t GetState() const { return m_state; }
    void SetFlag() { m_flag = 1; }
    void ClearFlag() { m_flag = 0; }
    std::uint8_t GetFlag() const { return m_flag; }
    // One more or one less release request; the override bit follows while
    // no brake user command overrides it.
    void RequestRelease();
    void WithdrawRelease();
    std::uint8_t GetReleaseRequests() const { return m_release_requests; }
    std::uint32_t GetWarningWord() const { return m_warning_word; }
    // The latched brake faults the axis takes into fault source 5.
    std::uint32_t& FaultLatch() { return m_fault_latch; }

private:
    bool HasNoUserCommand() const;

    std::uint16_t m_axis_id;
    std::uint16_t m_brake_number;
    CMotorParameters& m_motor;
    std::uint8_t m_state = 0;
    std::uint8_t m_flag = 0;
    std::uint8_t m_release_requests = 0;
    std::uint32_t m_warning_word = 0;
    std::uint32_t m_fault_latch = 0;
};
