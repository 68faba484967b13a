#include "CAxisStateMachine.h"

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandState.h"
#include "CReadWriteCommand.h"
#include "CmdHndlDataTypes.h"

namespace CanOpen {

const EnumDescription CAxisStateMachine::TARGET_POSITION_MODE_DESCRIPTION{
    "Target Position Mode", {{0, "Motion Task Finished"}, {1, "In Position Window"}}};
const EnumDescription CAxisStateMachine::CONTROL_BIT_MODE_DESCRIPTION{"Control Bit Mode",
                                                                     {{0, "None"}, {1, "MODPDIR Sign Only"}}};

CAxisStateMachine::CAxisStateMachine(CAxisScaling& scaling, const bool* tool_units,
                                     const std::uint32_t& ticks_per_cycle)
    : m_scaling(scaling), m_tool_units(tool_units), m_ticks_per_cycle(&ticks_per_cycle)
{
}

namespace {

CCommand* AxisStateMachine_ModeKeyword(std::uint16_t id, const char* name, std::uint16_t instance,
                                       std::uint8_t* value, const EnumDescription& texts)
{
    auto* command = new CReadWriteCommand<std::uint8_t>(
        id, name, instance, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(value), std::make_shared<CSetCmdDataDirect<std::uint8_t>>(value),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, static_cast<std::uint8_t>(texts.values.size() - 1U)));
    command->SetEnumDescriptions(&texts);
    return command;
}

}  // namespace

void CAxisStateMachine::RegisterCommands(CCommandList& list, std::uint16_t instance)
{
    list.RegisterCommand(AxisStateMachine_ModeKeyword(ID_TARGET_POSITION_MODE, "AXIS#.CANOPEN.TARPOSMODE", instance,
                                                      &m_target_position_mode, TARGET_POSITION_MODE_DESCRIPTION));
    list.RegisterCommand(AxisStateMachine_ModeKeyword(ID_CONTROL_BIT_MODE, "AXIS#.CANOPEN.CONTROLBIT", instance,
                                                      &m_control_bit_mode, CONTROL_BIT_MODE_DESCRIPTION));
}

std::uint16_t CAxisStateMachine::ModeToCommandState(std::uint8_t mode)
{
    switch (mode) {
    case ProfilePosition:
    case Homing:
    case InterpolatedPosition:
    case CyclicSynchronousPosition: return CCommandState::OP_POSITION | CCommandState::SOURCE_FIELDBUS;
    case ProfileVelocity:
    case CyclicSynchronousVelocity: return CCommandState::OP_VELOCITY | CCommandState::SOURCE_FIELDBUS;
    case ProfileTorque:
    case CyclicSynchronousTorque: return CCommandState::OP_TORQUE | CCommandState::SOURCE_FIELDBUS;
    default: return 0;
    }
}

void CAxisStateMachine::ApplyMode(std::uint8_t mode)
{
    m_mode_display = static_cast<std::int8_t>(mode);
    switch (mode) {
    case ProfileVelocity:
    case ProfileTorque:
    case CyclicSynchronousPosition:
    case CyclicSynchronousVelocity: m_mode_class = MODE_CLASS_CYCLIC; break;
    case 254:
    case 255: m_mode_class = MODE_CLASS_MANUFACTURER; break;
    default: m_mode_class = MODE_CLASS_POSITION; break;
    }
}

}  // namespace CanOpen
