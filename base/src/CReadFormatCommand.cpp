#include "CReadFormatCommand.h"

#include "CCharBuf.h"

CReadFormatCommand::CReadFormatCommand() : CCommand(ID, "DRV.READFORMAT", 1, ATT_VALUE_LIST | ATT_INT8, 0, FieldbusDataType::Integer)
{
}

EStatus CReadFormatCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: request.value = m_current; return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        if (request.value > 255U) {
            return CmdStatus::AboveMaximum;
        }
        std::uint8_t mode = 0;
        if (request.value == 10U) {
            mode = CCharBuf::kModeDecimal;
        } else if (request.value == 16U) {
            mode = CCharBuf::kModeHex;
        } else {
            return CmdStatus::InvalidData;
        }
        if (request.output != nullptr) {
            request.output->SetNumberFormat(mode);
        }
        m_current = request.value;
        return STATUS_SUCCESS;
    }
    case CmdOperation::Maximum: request.value = 16; return STATUS_SUCCESS;
    case CmdOperation::Minimum:
    case CmdOperation::Default: request.value = 10; return STATUS_SUCCESS;
    case CmdOperation::ValueList: request.SetList(2, m_values.data()); return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}
