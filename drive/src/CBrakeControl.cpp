#include "CBrakeControl.h"

#include "CMotorParameters.h"

bool CBrakeControl::HasNoUserCommand() const
{
    return m_motor.GetBrakeUserCommand() == 0;
}

void CBrakeControl::RequestRelease()
{
    ++m_release_requests;
    m_warning_word |= WARNING_OVERRIDE;
    // The one-byte counter wrapped: no request is left.
    if (m_release_requests == 0 && HasNoUserCommand()) {
        m_warning_word &= ~WARNING_OVERRIDE;
    }
}

void CBrakeControl::WithdrawRelease()
{
    if (m_release_requests > 0) {
        --m_release_requests;
    }
    if (m_release_requests == 0 && HasNoUserCommand()) {
        m_warning_word &= ~WARNING_OVERRIDE;
    }
}
