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
};
