// The axis interface through which feedbacks, brakes, the control loops and
// the base components (capture, compare, the emulated encoder output, the
// action table and its block-model actions) reach an axis. The axes of the
// drive implement it.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CAxisLimits;
class CBrakeControl;
class CCommandState;
class CUnits;
class IPositionFeedback;

class IAxis
{
public:
    // Command id of AXIS#.DISTO, the disable timeout the axis registers.
    static constexpr std::uint16_t ID_DISABLE_TIMEOUT = 1300;

    virtual ~IAxis() = default;
    virtual EStatus SetIlFeedback(IPositionFeedback* feedback) = 0;
    virtual void SetPlFeedback(IPositionFeedback* feedback) = 0;
    virtual void SetVlFeedback(IPositionFeedback* feedback) = 0;
    virtual void SetGearFeedback(IPositionFeedback* feedback) = 0;
    virtual bool IsGearFeedbackNone() const = 0;
    virtual bool IsGearFeedbackIl() const = 0;
    virtual bool IsGearFeedbackVl() const = 0;
    virtual bool IsGearFeedbackPl() const = 0;
    virtual CBrakeControl* GetBrakeControl(std::uint16_t brake_number) = 0;
    virtual bool IsEnabled() const = 0;
    // The state test: the axis's enable state is 7 (disabled).
    virtual bool IsInDisabledState() const = 0;
    virtual CUnits* GetUnits() = 0;
    virtual std::uint32_t UpdateWarnings() = 0;
    virtual bool IsLinearMotor() const = 0;
    virtual bool IsFeedbackMotorType() const = 0;
    virtual EStatus ClearFaults(std::uint16_t source, bool reset_feedbacks) = 0;
    virtual EStatus ClearFaults(std::uint16_t source) = 0;
    virtual CCommandState* GetCommandState() = 0;
    // The axis number (1 or 2) as the feedback manager keys its tables.
    virtual std::uint16_t GetAxisId() const = 0;
    // The axis's motor type code (MOTOR.TYPE) and its warning word.
    virtual std::uint8_t GetMotorTypeCode() const = 0;
    virtual std::uint32_t GetWarningWord() const = 0;

    // The axis position as capture and compare channels follow it.
    virtual const std::int64_t* GetAxisPositionAddress() const = 0;
    virtual IPositionFeedback* GetPlFeedback() const = 0;
    // The cyclic position step: axis position, raw and modulo position.
    virtual std::uint8_t UpdatePositionFeedback() = 0;
    // The axis's value ranges (velocity, acceleration, position).
    virtual CAxisLimits& GetAxisLimits() = 0;
    // The brake command the user set (AXIS#.MOTOR.BRAKE).
    virtual std::uint8_t GetBrakeUserCommand() const = 0;
    // Whether the axis's fault handler holds an active fault.
    virtual bool AnyFaultActive() = 0;
    // The immediate-disable request of the enable state.
    virtual bool IsDisableImmediatelyRequested() const = 0;
    // The ready-to-operate signal: the drive is operational and the current
    // offsets are calibrated.
    virtual bool IsReadyToOperate() const = 0;
    // The action table's fault input of the axis (fault source 8, 0x400).
    virtual void RaiseActionTableFault() = 0;
    // The motion-task select bits (bits 0 to 4) that the action table's
    // select-bit tasks set and clear.
    virtual std::uint8_t& MotionTaskSelectBits() = 0;
    // The velocity and position loops take the current loop's feedback
    // source (set by the feedback-source keywords).
    bool IsVlFollowingIl() const { return m_vl_follows_il; }
    void SetVlFollowsIl(bool follows) { m_vl_follows_il = follows; }
    bool IsPlFollowingIl() const { return m_pl_follows_il; }
    void SetPlFollowsIl(bool follows) { m_pl_follows_il = follows; }

private:
    // Owned by service_thread (the feedback-source keywords).
    bool m_vl_follows_il = false;
    bool m_pl_follows_il = false;
};
