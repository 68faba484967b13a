#include "CDrvMemAddrCommand.h"

#include <cstring>

#include "CMemoryAccess.h"
#include "IInterpreterAccess.h"
#include "CmdStatus.h"

namespace {
}  // namespace

CDrvMemAddrCommand::CDrvMemAddrCommand(IInterpreterAccess& service)
    : CCommand(ID, "DRV.MEMADDR", 1, ATT_STRING | ATT_NOLIST, 0, FieldbusDataType::Info), m_service(service)
{
}

EStatus CDrvMemAddrCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal:
        request.SetText(m_service.MemoryState().text.c_str());
        return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        const char* text = request.GetText();
        if (text == nullptr) {
            return CmdStatus::UnknownFault;
        }
        if (strnlen(text, MAX_TEXT) >= MAX_TEXT) {
            return CmdStatus::TooManyCharacters;
        }
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        bool read_permission = false;
        const EStatus status = m_service.ResolveMemoryTarget(text, address, type, read_permission);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        IInterpreterAccess::SMemoryState& state = m_service.MemoryState();
        if (!CMemoryAccess::IsAligned(address, type)) {
            // A text naming no type leaves nothing selected; any other
            // refusal keeps the previous selection.
            if (type == 0) {
                state.address = 0;
                state.type = 0;
            }
            return CmdStatus::InvalidAddress;
        }
        state.address = address;
        state.type = type;
        state.read_permit = read_permission ? 1 : 0;
        state.text = text;
        return STATUS_SUCCESS;
    }
    default: return CmdStatus::InvalidData;
    }
}
