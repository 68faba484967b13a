// The axis interface through which feedbacks, brakes and the control loops
// reach an axis.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CBrakeControl;
class CCommandState;
class CUnits;
class IPositionFeedback;

class IAxis
{
public:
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
