#include "CBrakeControl.h"

#include <memory>

#include "CDebugVariable.h"
#include "CId.h"
#include "CMotorParameters.h"

namespace {

constexpr const char* BRAKE_CONTROL_DEBUG_CLASS = "CBrakeControl";

constexpr std::uint64_t BIT_BRAKE = 0x1000000;
constexpr std::uint64_t BIT_BRAKECONTROL = 0x2000000;
constexpr std::uint64_t BIT_TBRAKEAPP = 0x8000000;
constexpr std::uint64_t BIT_TBRAKERLS = 0x10000000;
constexpr std::uint64_t BIT_TBRAKETO = 0x20000000;
// High word of the change mask.
constexpr std::uint32_t HIGH_BRAKEPOWERSAVING = 0x200;
constexpr std::uint32_t HIGH_BRAKEPOWERLOW = 0x400;
constexpr std::uint32_t HIGH_BRAKEPOWERDELAY = 0x800;

}

std::uint8_t CBrakeControl::DebugInstance(std::uint16_t axis_id, std::uint16_t brake_number)
{
    // Ids of 256 and above do not fit the one-byte instance.
    const std::uint16_t axis = CId(axis_id).ToUint8();
    const std::uint16_t brake = CId(brake_number).ToUint8();
    const auto instance = static_cast<std::uint16_t>(axis * 10 + brake);
    if (instance == 11) {
        return 1;
    }
    return CId(instance).ToUint8();
}

CBrakeControl::CBrakeControl(std::uint16_t axis_id, std::uint16_t brake_number, CMotorParameters& motor)
    : m_axis_id(axis_id),
      m_brake_number(brake_number),
      m_motor(motor),
      m_release_time(motor.GetBrakeReleaseTime()),
      m_apply_time(motor.GetBrakeApplyTime()),
      m_timeout(static_cast<std::uint32_t>(motor.GetBrakeTimeout())),
      m_brake_mode(motor.GetBrake()),
      m_user_command(motor.GetBrakeUserCommand())
{
    const std::uint8_t instance = DebugInstance(axis_id, brake_number);
    (void)m_motor.AttachChangeObserver(
        std::make_unique<CMotorParameters::ChangeNotifier::CCustomisedObserver<CBrakeControl>>(
            *this, &CBrakeControl::OnMotorParametersChanged));
    CDebugVariable::RegisterIndexed(BRAKE_CONTROL_DEBUG_CLASS, instance, "u8_state", &m_state);
    CDebugVariable::RegisterIndexed(BRAKE_CONTROL_DEBUG_CLASS, instance, "u8_enable", &m_enable);
    CDebugVariable::RegisterIndexed(BRAKE_CONTROL_DEBUG_CLASS, instance, "u16_timer", &m_timer);
    CDebugVariable::RegisterIndexed(BRAKE_CONTROL_DEBUG_CLASS, instance, "brake_type", &m_brake_type);
}

void CBrakeControl::OnMotorParametersChanged(std::uint64_t mask)
{
    if ((mask & BIT_BRAKE) != 0) {
        m_brake_mode = m_motor.GetBrake();
    }
    if ((mask & BIT_BRAKECONTROL) != 0) {
        m_user_command = m_motor.GetBrakeUserCommand();
    }
    if ((mask & BIT_TBRAKEAPP) != 0) {
        m_apply_time = m_motor.GetBrakeApplyTime();
    }
    if ((mask & BIT_TBRAKERLS) != 0) {
        m_release_time = m_motor.GetBrakeReleaseTime();
    }
    if ((mask & BIT_TBRAKETO) != 0) {
        m_timeout = static_cast<std::uint32_t>(m_motor.GetBrakeTimeout());
    }
    UpdateOverrideWarnings();
    const auto high = static_cast<std::uint32_t>(mask >> 32);
    if ((high & HIGH_BRAKEPOWERSAVING) != 0) {
        m_power_saving = m_motor.GetBrakePowerSaving() ? 1 : 0;
    }
    if ((high & HIGH_BRAKEPOWERLOW) != 0) {
        m_power_low = m_motor.GetBrakePowerLow();
    }
    if ((high & HIGH_BRAKEPOWERDELAY) != 0) {
        m_power_delay = m_motor.GetBrakePowerDelay();
    }
}

void CBrakeControl::UpdateOverrideWarnings()
{
    if (m_user_command != 0) {
        if (m_brake_mode == 0) {
            m_warning_word = (m_warning_word | WARNING_OVERRIDE_NO_BRAKE) & ~WARNING_OVERRIDE;
        } else {
            m_warning_word = (m_warning_word | WARNING_OVERRIDE) & ~WARNING_OVERRIDE_NO_BRAKE;
        }
        return;
    }
    if (m_release_requests == 0) {
        m_warning_word &= ~WARNING_OVERRIDE;
    }
    m_warning_word &= ~WARNING_OVERRIDE_NO_BRAKE;
}

void CBrakeControl::RaiseFaults(std::uint32_t bits)
{
    if (m_brake_mode == BRAKE_MODE_IGNORE_FAULTS) {
        return;
    }
    m_fault_latch |= bits;
    const std::uint32_t own = m_brake_number == 1 ? 0x4U : 0x8U;
    if (m_fault_latch_flag == 0 && bits == own) {
        m_fault_latch_flag = 1;
    }
}

void CBrakeControl::RequestRelease()
{
    ++m_release_requests;
    m_warning_word |= WARNING_OVERRIDE;
    // The one-byte counter wrapped: no request is left.
    if (m_release_requests == 0 && m_user_command == 0) {
        m_warning_word &= ~WARNING_OVERRIDE;
    }
}

void CBrakeControl::WithdrawRelease()
{
    if (m_release_requests > 0) {
        --m_release_requests;
    }
    if (m_release_requests == 0 && m_user_command == 0) {
        m_warning_word &= ~WARNING_OVERRIDE;
    }
}
