#include "CMotorControlInductionClosedLoop.h"

#include <cmath>
#include <numbers>

#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"

namespace {
constexpr const char* MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS = "CMotorControlInductionClosedLoop";
// The slip constant: trunc(2^32 / (2 pi x sample rate) x feedback full scale /
// command full scale x 1000).
constexpr auto CLOSED_LOOP_SLIP_CONSTANT = static_cast<std::uint32_t>(
    4294967296.0 / (2.0 * std::numbers::pi * CHwInterface::SAMPLE_RATE_HZ) * CHwInterface::CURRENT_FEEDBACK_FULL_SCALE /
    CHwInterface::CURRENT_COMMAND_FULL_SCALE * 1000.0);
}  // namespace

CMotorControlInductionClosedLoop::CMotorControlInductionClosedLoop(std::uint16_t axis_id, CMotorParameters& motor)
    : CMotorControl(axis_id, motor), m_slip_constant(CLOSED_LOOP_SLIP_CONSTANT)
{
    using M = CMotorParameters;
    FillList(m_supported, {M::ID_CTF0, M::ID_ICONT, M::ID_IMID, M::ID_IMTR, M::ID_INERTIA, M::ID_IPEAK, M::ID_KT,
                           M::ID_LDLL, M::ID_LISAT, M::ID_LQLL, M::ID_POLES, M::ID_R, M::ID_VMAX, M::ID_VOLTMAX});
    const auto instance = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_s16_PT1DelayedId", &m_s16_PT1DelayedId);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_s16_slip_factor", &m_s16_slip_factor);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_s32_slip_speed", &m_s32_slip_speed);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_u32_slip_angle", &m_u32_slip_angle);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_id_threshold_high", &m_id_threshold_high);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INDUCTION_CLOSED_LOOP_DEBUG_CLASS, instance, "m_b_is_rotor_flux_ready", &m_b_is_rotor_flux_ready,
                                    CDebugVariable::TYPE_U8);
}

void CMotorControlInductionClosedLoop::SetIdThresholdFromImid(std::uint16_t imid)
{
    const double threshold = std::trunc(static_cast<double>(imid) * 0.85 * CHwInterface::CURRENT_FEEDBACK_FULL_SCALE /
                                        CHwInterface::CURRENT_COMMAND_FULL_SCALE);
    m_id_threshold_high = static_cast<std::int16_t>(static_cast<std::int32_t>(threshold));
}
