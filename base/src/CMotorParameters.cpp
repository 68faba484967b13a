#include "CMotorParameters.h"

CMotorParameters::CMotorParameters(std::uint16_t axis_id, CRequiredParametersManager& required,
                                   CMotionProtection& protection)
    : m_axis_id(axis_id), m_required(required), m_protection(protection)
{
    (void)m_axis_id;
}

EStatus CMotorParameters::CheckChangeAllowed()
{
    return m_change_allowed ? m_change_allowed->Check() : STATUS_SUCCESS;
}

EStatus CMotorParameters::SetMotorType(std::uint8_t type)
{
    const EStatus status = CheckChangeAllowed();
    if (status == STATUS_SUCCESS) {
        m_motor_type = type;
        m_notifier.Notify(CHANGE_MOTOR_TYPE);
    }
    return status;
}

EStatus CMotorParameters::SetPhase(std::uint16_t phase)
{
    if (phase > PHASE_MAXIMUM) {
        return 4;
    }
    m_phase = phase;
    m_pending_changes &= ~static_cast<std::uint32_t>(CHANGE_PHASE);
    m_notifier.Notify(CHANGE_PHASE);
    return STATUS_SUCCESS;
}

void CMotorParameters::SetFromFeedbackMemory()
{
    m_notifier.BeginGroup();
    m_notifier.EndGroup();
}
