#include "CControlLoops.h"

#include <memory>

#include "AxisModelSignals.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Tessaform/IModelHost.h"

namespace
{
constexpr std::uint32_t CONTROL_LOOPS_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint16_t ID_VL_KIMODE = 773;

// The record's routed cells are 8-byte cells whose bytes the model's reset
// blocks copy; a reset cell of the loops is one double.
std::int64_t* ResetCell(double& cell)
{
    return reinterpret_cast<std::int64_t*>(&cell);
}
} // namespace

const EnumDescription CControlLoops::INTEGRATOR_MODE_DESCRIPTION{
    "Integrator Mode Description", {{0, "All Integrators On"}, {1, "One Integrator At A Time"}}};
const EnumDescription CControlLoops::OBSERVER_TYPE_DESCRIPTION{
    "Observer Type Description",
    {{0, "Velocity Observer"}, {1, "Torque Disturbance Observer"}, {2, "Custom Observer"}}};
const EnumDescription CControlLoops::OBSERVER_MODE_DESCRIPTION{
    "Observer Mode Description", {{0, "Velocity observer"}, {1, "Torque disturbance observer"}}};

CControlLoops::CControlLoops(std::uint16_t axis_id, IModelHost& tessaform)
    : m_axis_id(axis_id), m_signals(&tessaform.GetAxisSignals(static_cast<std::size_t>(axis_id - 1U)))
{
    // The model's reset and observer-type blocks read these cells: the
    // resets through the record's routed cells, whose sources they become.
    m_signals->observerType = &m_observer_type;
    m_signals->sources[AxisModelSignals::POSITION_INTEGRATOR_RESET] = ResetCell(m_position_integrator_reset);
    m_signals->sources[AxisModelSignals::VELOCITY_INTEGRATOR_RESET] = ResetCell(m_velocity_integrator_reset);
    m_signals->sources[AxisModelSignals::POSITION_RESET_FIRST] = ResetCell(m_position_reset_first);
    m_signals->sources[AxisModelSignals::POSITION_RESET_SECOND] = ResetCell(m_position_reset_second);
    m_signals->sources[AxisModelSignals::ACCELERATION_RESET] = ResetCell(m_acceleration_reset);
    (void)m_flag_1;
    (void)m_flag_2;
    (void)m_spare;
}

void CControlLoops::RegisterCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    list.RegisterCommand(new CReadOnlyCommand<double>(
        CCommandList::AUTOMATIC_ID, "AXIS#.VL.INTEGRATORRESETSTATE", n, 0, 0, CONTROL_LOOPS_HIGH_NOLIST, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataReturnType<CControlLoops, double>>(
            this, [](CControlLoops* loops) { return loops->m_velocity_integrator_reset; })));
    list.RegisterCommand(new CReadOnlyCommand<double>(
        CCommandList::AUTOMATIC_ID, "AXIS#.PL.INTEGRATORRESETSTATE", n, 0, 0, CONTROL_LOOPS_HIGH_NOLIST, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataReturnType<CControlLoops, double>>(
            this, [](CControlLoops* loops) { return loops->m_position_integrator_reset; })));
    // Read and written directly, but without a fast-access address: a block
    // model cannot bind it as an input.
    auto* ki_mode = new CReadWriteCommand<std::uint8_t>(
        ID_VL_KIMODE, "AXIS#.VL.KIMODE", n, OneIntegratorAtATime, ATT_NV | ATT_ENUM | ATT_TUNING, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CControlLoops, std::uint8_t>>(
            this, [](CControlLoops* loops) { return loops->m_ki_mode; }),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_ki_mode),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    ki_mode->SetEnumDescriptions(&INTEGRATOR_MODE_DESCRIPTION);
    list.RegisterCommand(ki_mode);
}
