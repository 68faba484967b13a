#include "CMotorControlManager.h"

#include <memory>

#include "CDebugVariable.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "Utilities.h"

CMotorControlManager::CMotorControlManager(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor,
                                           const std::uint16_t* bus_voltage)
    : m_surface_pm(axis_id, motor, bus_voltage), m_open_loop(axis_id, motor, hw),
      m_closed_loop(axis_id, motor), m_interior_pm(axis_id, motor, hw, bus_voltage), m_axis_id(axis_id), m_hw(hw),
      m_motor(motor), m_active(&m_surface_pm), m_table{&m_surface_pm, &m_open_loop, &m_closed_loop, &m_interior_pm}
{
    m_open_loop.Recompute();
    // Refused silently when all places of the notifier are taken.
    (void)m_motor.AttachChangeObserver(std::make_unique<CMotorParameters::ChangeNotifier::CCustomisedObserverStdFunction>(
        [this](std::uint64_t bits) { OnMotorParametersChanged(bits); }));
    CDebugVariable::RegisterIndexed("CMotorControlManager", static_cast<std::uint8_t>(axis_id),
                                    "active_motor_control_type", &m_active_index, CDebugVariable::TYPE_U8);
}

void CMotorControlManager::SelectStrategy(std::uint32_t index)
{
    if (index >= m_table.size()) {
        return;
    }
    m_active_index = index;
    m_active = m_table[index];
    CFpgaCurrentLoop& loop = m_control_loop != nullptr ? *m_control_loop : m_hw.GetCurrentLoop(0);
    loop.ChangeControlBits(true, MODE_BIT_5);
    loop.ChangeControlBits(index != INDEX_INDUCTION_CLOSED_LOOP, MODE_BIT_9);
    loop.ChangeControlBits(index == INDEX_INDUCTION_OPEN_LOOP, MODE_BIT_2);
}

void CMotorControlManager::OnMotorParametersChanged(std::uint64_t bits)
{
    using M = CMotorParameters;
    if ((bits & M::Bit(M::BIT_TYPE)) != 0) {
        switch (m_motor.GetMotorType()) {
        case M::MOTOR_TYPE_ROTARY:
        case M::MOTOR_TYPE_LINEAR:
        case M::MOTOR_TYPE_SENSORLESS: SelectStrategy(INDEX_SURFACE_PM); break;
        case M::MOTOR_TYPE_INDUCTION_OPEN_LOOP: SelectStrategy(INDEX_INDUCTION_OPEN_LOOP); break;
        case M::MOTOR_TYPE_INDUCTION_CLOSED_LOOP: SelectStrategy(INDEX_INDUCTION_CLOSED_LOOP); break;
        case M::MOTOR_TYPE_INTERIOR_PM: SelectStrategy(INDEX_INTERIOR_PM); break;
        default: break;  // other types keep the selection
        }
    }
    if ((bits & M::Bit(M::BIT_IMID)) != 0) {
        m_closed_loop.SetIdThresholdFromImid(m_motor.GetIMid());
    }
    if ((bits & M::Bit(M::BIT_IMTR)) != 0) {
        // The keyword never takes 0; an unset value gives no time constant.
        const std::uint16_t imtr = m_motor.GetIMtr();
        m_closed_loop.SetInverseRotorTimeConstant(imtr == 0 ? 0U : DoubleToMantissaShift16(1.0 / imtr));
    }
    m_active->OnMotorParametersChanged(bits);
}
