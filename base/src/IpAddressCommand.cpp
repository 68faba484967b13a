#include "IpAddressCommand.h"

#include <memory>

IpAddressCommand::IpAddressCommand(std::uint16_t id, const char* name, std::uint32_t& field,
                                   std::uint32_t default_value)
    : CCommand(id, name, 1, FLAGS, 0, FieldbusDataType::Integer), m_field(field), m_default(default_value)
{
    // Direct reads and writes (parameter storage) go to the same field.
    SetGetter(std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&field));
    SetSetter(std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&field));
    SetScaledTypes(DataType::U32, DataType::U32);
}

EStatus IpAddressCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.value = m_field; return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal:
        m_field = static_cast<std::uint32_t>(request.value);
        if (m_changed) {
            m_changed();
        }
        return STATUS_SUCCESS;
    case CmdOperation::Maximum: request.value = 0xFFFFFFFFU; return STATUS_SUCCESS;
    case CmdOperation::Minimum: request.value = 0; return STATUS_SUCCESS;
    case CmdOperation::Default: request.value = m_default; return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}
