// The control loops of one axis (embedded in the axis); they contain the
// current regulator. The loops, their commands and their keywords join with
// the control-loop component.
#pragma once

#include <cstdint>

#include "CCurrentRegulator.h"

class CCommandState;
class CHwInterface;
class CTessaformDrive;
class IPositionFeedback;

class CControl
{
public:
    // What the axis hands the loops to notify it (its notification record).
    struct SNotification
    {
        std::uint16_t axis_id = 0;
    };

    CControl(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state, CTessaformDrive& tessaform,
             SNotification& notification)
        : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state), m_tessaform(tessaform),
          m_notification(notification)
    {
    }

    CCurrentRegulator& GetCurrentRegulator() { return m_current_regulator; }
    const CCurrentRegulator& GetCurrentRegulator() const { return m_current_regulator; }
    void SetFeedback(IPositionFeedback* feedback) { m_feedback = feedback; }
    void SetVelocityFeedback(IPositionFeedback* feedback) { m_velocity_feedback = feedback; }
    // The axis's floating-point value of its enable state block.
    void SetStateValue(double* value) { m_state_value = value; }
    // The object the axis adds to its observer vector.
    void* GetNotificationTarget() { return this; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    [[maybe_unused]] CCommandState& m_command_state;
    [[maybe_unused]] CTessaformDrive& m_tessaform;
    [[maybe_unused]] SNotification& m_notification;
    CCurrentRegulator m_current_regulator;
    IPositionFeedback* m_feedback = nullptr;
    IPositionFeedback* m_velocity_feedback = nullptr;
    double* m_state_value = nullptr;
};
