#include "CElectronicGearing.h"

#include <cmath>
#include <cstdlib>

#include "CAxisCommandData.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Setter;

using G = CElectronicGearing;
constexpr const char* ELECTRONIC_GEARING_DEBUG_CLASS = "CElectronicGearing";
// 10,000,000 internal units as the acceleration keyword shows them.
constexpr std::uint32_t KEYWORD_DEFAULT_RATE = 44739;

}  // namespace

const EnumDescription CElectronicGearing::STATUS_DESCRIPTION{
    "Gearing Status Description",
    {{0, "not activated"},
     {1, "not synchronized"},
     {2, "re-synchronizing"},
     {3, "synchronized"},
     {4, "stopping"},
     {5, "stopped"},
     {6, "aborted"}}};

CElectronicGearing::CElectronicGearing(std::uint16_t axis_id) : m_axis_id(axis_id)
{
    (void)m_rate_base;
    (void)m_input_spare;
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    CDebugVariable::RegisterIndexed(ELECTRONIC_GEARING_DEBUG_CLASS, n, "m_reset", &m_reset);
    CDebugVariable::RegisterIndexed(ELECTRONIC_GEARING_DEBUG_CLASS, n, "add_position", &m_add_position_flag);
    CDebugVariable::RegisterIndexed(ELECTRONIC_GEARING_DEBUG_CLASS, n, "m_signal", &m_signal);
}

EStatus CElectronicGearing::RequestAbort()
{
    if (m_status == STATUS_ABORTED || m_signal == SIGNAL_IDLE) {
        return CmdStatus::UnknownFault;
    }
    m_signal = SIGNAL_ABORT;
    return STATUS_SUCCESS;
}

CElectronicGearing::SStepResult CElectronicGearing::Step()
{
    SStepResult result;
    result.position = m_position;
    switch (m_signal) {
    case SIGNAL_ABORT:
        m_signal = SIGNAL_IDLE;
        m_status = STATUS_ABORTED;
        m_remainder = 0;
        m_velocity = 0;
        break;
    case SIGNAL_STOP: {
        const std::int64_t sign = m_velocity > 0 ? 1 : -1;
        const auto remaining =
            static_cast<std::int32_t>(static_cast<std::int32_t>(std::llabs(m_velocity)) - static_cast<std::int32_t>(m_deceleration));
        if (remaining > 0) {
            m_velocity = sign * remaining;
            m_status = STATUS_STOPPING;
            m_position += m_velocity;
        } else {
            m_velocity = 0;
            m_remainder = 0;
            m_signal = SIGNAL_IDLE;
            m_status = STATUS_STOPPED;
        }
        break;
    }
    case SIGNAL_RUN: {
        if (m_reset != 0) {
            m_input_increment = 0;
            m_status = STATUS_NOT_SYNCHRONIZED;
            m_reset = 0;
            m_velocity = 0;
            break;
        }
        const std::int64_t scaled = std::int64_t{m_out} * -std::int64_t{m_input_increment} + m_remainder;
        m_input_increment = 0;
        const std::int64_t q = scaled / m_in;
        m_remainder = static_cast<std::int16_t>(scaled - q * m_in);
        m_target += q;
        if (m_add_position_flag != 0) {
            m_target += m_add_position;
            m_position += m_add_position;
            m_add_position_flag = 0;
        }
        const std::int64_t difference = m_target - m_output_position - m_velocity;
        if (m_status == STATUS_SYNCHRONIZED) {
            m_velocity = m_target - m_output_position;
            m_position += m_velocity;
            m_output_position = m_position;
        } else {
            const std::int64_t sign = difference > 0 ? 1 : -1;
            const auto magnitude = static_cast<std::uint64_t>(difference < 0 ? -difference : difference);
            const std::uint64_t step = magnitude < m_acceleration ? magnitude : m_acceleration;
            m_velocity += sign * static_cast<std::int64_t>(step);
            m_remainder = 0;
            if (std::llabs(m_velocity) >= std::llabs(q)) {
                m_velocity = q;
                m_position += q;
                m_target = m_position;
                m_status = STATUS_SYNCHRONIZED;
            } else {
                m_position += m_velocity;
            }
            m_output_position = m_position;
        }
        result.position = m_position;
        break;
    }
    default: m_velocity = 0; break;
    }
    result.velocity = static_cast<std::int32_t>(m_velocity);
    result.status = static_cast<std::uint16_t>(m_status);
    return result;
}

void CElectronicGearing::RegisterCommands(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();
    CUnits& units = data.GetUnits();

    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        345, "AXIS#.GEAR.IN", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true, std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_in),
        std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&m_in),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(1, 0xFFFF)));
    list.RegisterCommand(new CReadWriteCommand<std::int16_t>(
        346, "AXIS#.GEAR.OUT", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true, std::make_shared<CGetCmdDataDirect<std::int16_t>>(&m_out),
        std::make_shared<CSetCmdDataDirect<std::int16_t>>(&m_out),
        std::make_shared<CCommandLimitsMinMax<std::int16_t>>(-32768, 32767)));
    for (const bool deceleration : {false, true}) {
        std::uint32_t* rate = deceleration ? &m_deceleration : &m_acceleration;
        auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 348 : 347, deceleration ? "AXIS#.GEAR.DEC" : "AXIS#.GEAR.ACC", n, KEYWORD_DEFAULT_RATE,
            ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(rate),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(rate), CConvert::GetAccelerationConverter(axis),
            limits.GetAccelerationLimits());
        command->SetUnits(units.GetLabel(CUnits::LABEL_ACCELERATION));
        list.RegisterCommand(command);
    }
    auto* state = new CReadOnlyCommand<GearingStatus>(
        350, "AXIS#.GEAR.STATE", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<GearingStatus>>(&m_status));
    state->SetEnumDescriptions(&STATUS_DESCRIPTION);
    list.RegisterCommand(state);
    auto* add = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        351, nullptr, n, 0, ATT_FLOAT, 0, FieldbusDataType::Position, Getter<std::int64_t>(this, [](G* g) { return g->m_add_position; }),
        Setter<std::int64_t>(this,
                             [](G* g, std::int64_t value) -> EStatus {
                                 g->SetAddPosition(value);
                                 return STATUS_SUCCESS;
                             }),
        CConvert::GetPositionConverter(axis), limits.GetPositionLimits());
    add->SetUnits(units.GetLabel(CUnits::LABEL_POSITION));
    list.RegisterCommand(add);
}
