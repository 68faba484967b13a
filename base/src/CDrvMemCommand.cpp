#include "CDrvMemCommand.h"

#include "CDebugVariable.h"
#include "CMemoryAccess.h"
#include "IInterpreterAccess.h"
#include "CmdStatus.h"

namespace {
}  // namespace

CDrvMemCommand::CDrvMemCommand(IInterpreterAccess& service)
    : CCommand(ID, "DRV.MEM", 1, ATT_REGISTER | ATT_STRING | ATT_SIGNED | ATT_NOLIST, 0,
               FieldbusDataType::Integer), m_service(service)
{
}

void CDrvMemCommand::SetTarget(CCommandRequest& request, std::uintptr_t address, std::uint8_t type,
                               bool read_permission)
{
    request.argument = address;
    request.value2 = static_cast<std::uint64_t>(type) | (read_permission ? 0x100U : 0U);
    request.flag = 1;
}

EStatus CDrvMemCommand::Execute(CCommandRequest& request)
{
    if (request.operation < CmdOperation::Read || request.operation > CmdOperation::WriteInternal) {
        return CmdStatus::InvalidData;
    }
    if (request.flag == 0) {
        return CmdStatus::InvalidData;
    }
    const std::uintptr_t address = request.argument;
    const auto type = static_cast<std::uint8_t>(request.value2 & 0xFFU);
    const bool read_permission = (request.value2 & 0x100U) != 0;
    if (!CMemoryAccess::IsAligned(address, type) ||
        !CDebugVariable::IsRegisteredRange(address, CMemoryAccess::Size(type))) {
        return CmdStatus::InvalidAddress;
    }
    const std::uint8_t level = m_service.GetRoleLevel();
    if (request.operation == CmdOperation::Write || request.operation == CmdOperation::WriteInternal) {
        if (level == 0 || level == 2) {
            return CmdStatus::InsufficientPrivilege;
        }
        return CMemoryAccess::Write(request.value, type, address) ? STATUS_SUCCESS : CmdStatus::InvalidData;
    }
    if (!read_permission && level == 0) {
        return CmdStatus::InsufficientPrivilege;
    }
    request.value = CMemoryAccess::Read(type, address);
    return STATUS_SUCCESS;
}
