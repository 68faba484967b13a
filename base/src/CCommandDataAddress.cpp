#include "CCommandDataAddress.h"

#include "CCommandRequest.h"
#include "CMemoryAccess.h"
#include "CmdStatus.h"

EStatus CCommandDataAddress::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read && request.operation != CmdOperation::ReadInternal) {
        return CmdStatus::InvalidData;
    }
    if (m_address == 0 || CMemoryAccess::Size(GetDataType()) == 0) {
        return CmdStatus::InvalidAddress;
    }
    request.value = CMemoryAccess::Read(GetDataType(), m_address);
    return STATUS_SUCCESS;
}
