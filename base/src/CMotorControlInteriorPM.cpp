#include "CMotorControlInteriorPM.h"

#include <cmath>

#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "Utilities.h"

namespace {
constexpr const char* MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS = "CMotorControlInteriorPM";
}  // namespace

CMotorControlInteriorPM::CMotorControlInteriorPM(std::uint16_t axis_id, CMotorParameters& motor, CHwInterface& hw,
                                                 const std::uint16_t* bus_voltage)
    : CMotorControl(axis_id, motor), m_hw(hw), m_bus_voltage(bus_voltage)
{
    using M = CMotorParameters;
    FillList(m_supported, {M::ID_CTF0, M::ID_FIELDWEAKENING, M::ID_ICONT, M::ID_IDMAX, M::ID_INERTIA, M::ID_IPEAK,
                           M::ID_KE, M::ID_KT, M::ID_LDLL, M::ID_LISAT, M::ID_LQLL, M::ID_PHASE, M::ID_PHSADVK1,
                           M::ID_PHSADVK2, M::ID_POLES, M::ID_R, M::ID_VMAX, M::ID_VOLTMAX});
    const auto instance = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "k1_fix", &m_k1_fix);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "k1_shift", &m_k1_shift);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "k2_fix", &m_k2_fix);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "k2_shift", &m_k2_shift);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "iq_cmd", &m_iq_cmd);
    CDebugVariable::RegisterIndexed(MOTOR_CONTROL_INTERIOR_PM_DEBUG_CLASS, instance, "id_cmd", &m_id_cmd);
}

void CMotorControlInteriorPM::OnMotorParametersChanged(std::uint64_t bits)
{
    using M = CMotorParameters;
    const std::uint64_t mask =
        M::Bit(M::BIT_TYPE) | M::Bit(M::BIT_IDMAX) | M::Bit(M::BIT_PHSADVK1) | M::Bit(M::BIT_PHSADVK2);
    if ((bits & mask) != 0) {
        RecomputePhaseAdvance();
    }
}

void CMotorControlInteriorPM::RecomputePhaseAdvance()
{
    const std::uint32_t k1 = DoubleToMantissaShift16(static_cast<double>(m_motor.GetPhaseAdvanceK1()) * 0x1p-15);
    m_k1_fix = static_cast<std::int16_t>(k1 & 0xFFFFU);
    m_k1_shift = static_cast<std::uint16_t>(k1 >> 16);
    const double scale = m_hw.GetCurrentScale(m_axis_id);
    const SMantissaShift k2 = DoubleToMantissaShift32(
        scale / CHwInterface::CURRENT_COMMAND_FULL_SCALE * static_cast<double>(m_motor.GetPhaseAdvanceK2()) * 0x1p-15);
    m_k2_fix = k2.mantissa;
    m_k2_shift = k2.shift;
}

std::uint32_t CMotorControlInteriorPM::GetOverspeedLimit() const
{
    const std::uint16_t bus = m_bus_voltage != nullptr ? *m_bus_voltage : 0;
    return ToLimit(CapByBackEmf(RoundSingle(RotaryOverspeed()), bus));
}
