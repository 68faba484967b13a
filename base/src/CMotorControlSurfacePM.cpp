#include "CMotorControlSurfacePM.h"

#include <algorithm>

#include "CMotorParameters.h"

CMotorControlSurfacePM::CMotorControlSurfacePM(std::uint16_t axis_id, CMotorParameters& motor,
                                               const std::uint16_t* bus_voltage)
    : CMotorControl(axis_id, motor), m_bus_voltage(bus_voltage)
{
    using M = CMotorParameters;
    FillList(m_rotary, {M::ID_CTF0, M::ID_FIELDWEAKENING, M::ID_ICONT, M::ID_INERTIA, M::ID_IPEAK, M::ID_KE, M::ID_KT,
                        M::ID_LDLL, M::ID_LISAT, M::ID_LQLL, M::ID_PHASE, M::ID_POLES, M::ID_R, M::ID_VMAX,
                        M::ID_VOLTMAX});
    FillList(m_linear, {M::ID_CTF0, M::ID_ICONT, M::ID_INERTIA, M::ID_IPEAK, M::ID_KE, M::ID_KT, M::ID_LDLL,
                        M::ID_LISAT, M::ID_LQLL, M::ID_PHASE, M::ID_PITCH, M::ID_POLES, M::ID_R, M::ID_VMAX,
                        M::ID_VOLTMAX});
}

const CMotorControl::ParameterList& CMotorControlSurfacePM::GetSupportedParameters() const
{
    return m_motor.GetMotorType() == CMotorParameters::MOTOR_TYPE_LINEAR ? m_linear : m_rotary;
}

void CMotorControlSurfacePM::OnMotorParametersChanged(std::uint64_t bits)
{
    if ((bits & CMotorParameters::Bit(CMotorParameters::BIT_FIELDWEAKENING)) == 0) {
        return;
    }
    using M = CMotorParameters;
    const auto is_id = [](std::uint16_t id) {
        return [id](const ParameterList::value_type& entry) { return entry.first == id; };
    };
    const auto idmax = std::find_if(m_rotary.begin(), m_rotary.end(), is_id(M::ID_IDMAX));
    if (m_motor.GetFieldWeakening() == 1) {
        // Listed once however often field weakening is switched on.
        if (idmax != m_rotary.end()) {
            return;
        }
        const auto inertia = std::find_if(m_rotary.begin(), m_rotary.end(), is_id(M::ID_INERTIA));
        if (inertia != m_rotary.end()) {
            m_rotary.emplace(inertia, M::ID_IDMAX, m_axis_id);
        }
    } else if (idmax != m_rotary.end()) {
        m_rotary.erase(idmax);
    }
}

std::uint32_t CMotorControlSurfacePM::GetOverspeedLimit() const
{
    if (m_motor.GetMotorType() == CMotorParameters::MOTOR_TYPE_LINEAR) {
        return ToLimit(RoundSingle(LinearOverspeed()));
    }
    const std::uint16_t bus = m_bus_voltage != nullptr ? *m_bus_voltage : 0;
    return ToLimit(CapByBackEmf(RoundSingle(RotaryOverspeed()), bus));
}
