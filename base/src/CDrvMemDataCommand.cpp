#include "CDrvMemDataCommand.h"

#include <cerrno>
#include <cstdlib>

#include "CDebugVariable.h"
#include "CMemoryAccess.h"
#include "IInterpreterAccess.h"
#include "CmdStatus.h"
#include "Utilities.h"

namespace {


// Whole text, automatic base; false on leftovers, an empty text or overflow.
bool ParseAutoBase(const char* text, bool is_unsigned, std::uint64_t& value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (is_unsigned) {
        if (*text == '-') {
            return false;
        }
        value = std::strtoull(text, &end, 0);
    } else {
        value = static_cast<std::uint64_t>(std::strtoll(text, &end, 0));
    }
    return errno == 0 && end != nullptr && *end == '\0';
}

}  // namespace

CDrvMemDataCommand::CDrvMemDataCommand(IInterpreterAccess& service)
    : CCommand(ID, "DRV.MEMDATA", 1, ATT_STRING | ATT_NOLIST, 0, FieldbusDataType::Info), m_service(service)
{
}

EStatus CDrvMemDataCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        if (request.output == nullptr) {
            return CmdStatus::UnknownFault;
        }
        request.value = 0;
        return m_service.PrintMemoryValue(*request.output);
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const std::uint8_t level = m_service.GetRoleLevel();
        if (level == 0 || level == 2) {
            return CmdStatus::InsufficientPrivilege;
        }
        const IInterpreterAccess::SMemoryState& state = m_service.MemoryState();
        const char* text = request.GetText();
        std::uint64_t value = 0;
        if (state.type == CDebugVariable::TYPE_DBL) {
            double d = 0.0;
            if (ParseDoubleText(text, d) != 0) {
                return CmdStatus::DataTypeIncorrect;
            }
            value = CCommandValue::From(d);
        } else if (state.type == CDebugVariable::TYPE_FLT) {
            float f = 0.0F;
            if (ParseFloatText(text, f) != 0) {
                return CmdStatus::DataTypeIncorrect;
            }
            value = std::bit_cast<std::uint32_t>(f);
        } else if (!ParseAutoBase(text, state.type == CDebugVariable::TYPE_U64, value)) {
            return CmdStatus::DataTypeIncorrect;
        }
        const std::uint32_t size = CMemoryAccess::Size(state.type);
        if (size == 0) {
            return CmdStatus::DataTypeIncorrect;
        }
        if (!CMemoryAccess::IsAligned(state.address, state.type) ||
            !CDebugVariable::IsRegisteredRange(state.address, size)) {
            return CmdStatus::InvalidAddress;
        }
        return CMemoryAccess::Write(value, state.type, state.address) ? STATUS_SUCCESS : CmdStatus::DataTypeIncorrect;
    }
    default: return CmdStatus::InvalidData;
    }
}
