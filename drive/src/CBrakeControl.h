// The axis-side record of one motor brake output: a copy of the motor's brake
// settings that follows every motor-parameter change, the brake's latched
// faults and override warnings for the axis's fault and warning words, the
// flag the axis sets and clears through keyword 35, and the user's release
// requests (keyword 571). The per-cycle brake sequence that moves the state,
// the timer and the enable belongs to the cyclic control.
#pragma once

#include <cstdint>

class CMotorParameters;

// The operations the axis, the brake outputs and the axis keywords use.
class IBrakeControl
{
public:
    virtual ~IBrakeControl() = default;
    virtual std::uint8_t GetState() const = 0;
    virtual void RaiseFaults(std::uint32_t bits) = 0;
    virtual void SetFlag() = 0;
    virtual void ClearFlag() = 0;
    virtual void SetSecondBits(std::uint8_t bits) = 0;
    virtual void SetFirstBits(std::uint8_t bits) = 0;
    virtual void ClearSecondBits(std::uint8_t bits) = 0;
    virtual void ClearFirstBits(std::uint8_t bits) = 0;
    virtual void SetMode(std::uint8_t mode) = 0;
    virtual std::uint16_t GetPowerLow() const = 0;
};

class CBrakeControl : public IBrakeControl
{
public:
    static constexpr std::uint8_t STATE_FLAGGED = 9;
    static constexpr std::uint32_t WARNING_OVERRIDE = 0x2;
    static constexpr std::uint32_t WARNING_OVERRIDE_NO_BRAKE = 0x4;
    static constexpr std::uint8_t BRAKE_MODE_IGNORE_FAULTS = 100;

    // Reads the motor's brake settings and follows their changes from then on.
    CBrakeControl(std::uint16_t axis_id, std::uint16_t brake_number, CMotorParameters& motor);
    CBrakeControl(const CBrakeControl&) = delete;
    CBrakeControl& operator=(const CBrakeControl&) = delete;

    std::uint16_t GetAxisId() const { return m_axis_id; }
    std::uint16_t GetBrakeNumber() const { return m_brake_number; }

    std::uint8_t GetState() const override { return m_state; }
    void RaiseFaults(std::uint32_t bits) override;
    void SetFlag() override { m_flag = 1; }
    void ClearFlag() override { m_flag = 0; }
    void SetSecondBits(std::uint8_t bits) override { m_second_bits = static_cast<std::uint8_t>(m_second_bits | bits); }
    void SetFirstBits(std::uint8_t bits) override { m_first_bits = static_cast<std::uint8_t>(m_first_bits | bits); }
    void ClearSecondBits(std::uint8_t bits) override { m_second_bits = static_cast<std::uint8_t>(m_second_bits & ~bits); }
    void ClearFirstBits(std::uint8_t bits) override { m_first_bits = static_cast<std::uint8_t>(m_first_bits & ~bits); }
    void SetMode(std::uint8_t mode) override { m_mode = mode; }
    std::uint16_t GetPowerLow() const override { return m_power_low; }
    // Back to the idle state (0) with the timer stopped: the axis's fault
    // clearing after a brake fault.
    void ResetState()
    {
        m_state = 0;
        m_timer = 0;
    }

    std::uint8_t GetFlag() const { return m_flag; }
    std::uint8_t GetMode() const { return m_mode; }
    std::uint8_t GetFirstBits() const { return m_first_bits; }
    std::uint8_t GetSecondBits() const { return m_second_bits; }
    // One more or one less release request; the override bit follows while
    // no brake user command overrides it.
    void RequestRelease();
    void WithdrawRelease();
    std::uint8_t GetReleaseRequests() const { return m_release_requests; }
    std::uint32_t GetWarningWord() const { return m_warning_word; }
    // The latched brake faults the axis takes into fault source 5.
    std::uint32_t& FaultLatch() { return m_fault_latch; }
    // Set when this brake's own current-out-of-range fault was the first one
    // raised; the axis's fault clearing resets it.
    std::uint8_t& FaultLatchFlag() { return m_fault_latch_flag; }
    void SetBrakeType(std::uint32_t type) { m_brake_type = type; }
    std::uint32_t GetBrakeType() const { return m_brake_type; }

    // The copies of the motor's brake settings.
    std::uint8_t GetBrakeMode() const { return m_brake_mode; }
    std::uint8_t GetUserCommand() const { return m_user_command; }
    std::uint16_t GetReleaseTime() const { return m_release_time; }
    std::uint16_t GetApplyTime() const { return m_apply_time; }
    std::uint32_t GetTimeout() const { return m_timeout; }
    std::uint8_t GetPowerSaving() const { return m_power_saving; }
    std::uint16_t GetPowerDelay() const { return m_power_delay; }

    // Instance number of the debug variables: axis × 10 + brake, 11 as 1.
    static std::uint8_t DebugInstance(std::uint16_t axis_id, std::uint16_t brake_number);

private:
    void OnMotorParametersChanged(std::uint64_t mask);
    void UpdateOverrideWarnings();

    std::uint8_t m_state = 0;
    std::uint16_t m_axis_id;
    std::uint16_t m_brake_number;
    CMotorParameters& m_motor;
    std::uint8_t m_enable = 0;
    std::uint16_t m_release_time = 0;
    std::uint16_t m_apply_time = 0;
    std::uint32_t m_timeout = 0;
    std::uint8_t m_brake_mode = 0;
    std::uint8_t m_flag = 0;
    std::uint8_t m_user_command = 0;
    std::uint16_t m_timer = 0;
    std::uint8_t m_release_requests = 0;
    std::uint32_t m_fault_latch = 0;
    std::uint32_t m_warning_word = 0;
    std::uint8_t m_fault_latch_flag = 0;
    std::uint32_t m_brake_type = 0;
    std::uint8_t m_mode = 0;
    std::uint8_t m_first_bits = 0;
    std::uint8_t m_second_bits = 0;
    std::uint8_t m_power_saving = 0;
    std::uint16_t m_power_delay = 150;
    std::uint16_t m_power_low = 0x806;
};
