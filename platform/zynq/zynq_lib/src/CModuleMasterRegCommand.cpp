#include "CModuleMasterRegCommand.h"

#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CMemoryAccess.h"
#include "CModuleMaster.h"
#include "CmdStatus.h"

namespace {
constexpr std::uint64_t REG_FLAGS = ATT_GROUPED | ATT_REGISTER | ATT_STRING | ATT_SIGNED;
constexpr std::uint32_t REG_FLAGS_HIGH = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
}  // namespace

CModuleMasterRegCommand::CModuleMasterRegCommand(const char* name_pattern, std::uint16_t instance,
                                                 CModuleMaster& master)
    : CCommand(CCommandList::AUTOMATIC_ID, name_pattern, instance, REG_FLAGS, REG_FLAGS_HIGH, FieldbusDataType::Integer),
      m_master(master)
{
}

EStatus CModuleMasterRegCommand::Execute(CCommandRequest& request)
{
    // The argument: address in `argument`, access type in the low byte of
    // `value2`, flag 1 when the interpreter resolved it.
    if (request.flag == 0) {
        return CmdStatus::InvalidData;
    }
    const auto address = static_cast<std::uint32_t>(request.argument);
    const auto type = static_cast<std::uint8_t>(request.value2 & 0xFFU);
    if (!CMemoryAccess::IsAligned(address, type)) {
        return CmdStatus::InvalidAddress;
    }
    switch (request.operation) {
    case CmdOperation::Write:
    case CmdOperation::WriteInternal:
        return m_master.Write(address, static_cast<std::uint32_t>(request.value));
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        m_buffer = 0;
        const EStatus status = m_master.Read(address, m_buffer);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        switch (type) {
        case 1: request.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(m_buffer))); break;
        case 2: request.value = m_buffer & 0xFFU; break;
        case 3: request.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(m_buffer))); break;
        case 4: request.value = m_buffer & 0xFFFFU; break;
        case 5: request.value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(m_buffer))); break;
        case 6: request.value = m_buffer; break;
        default: return CmdStatus::DataTypeIncorrect;
        }
        return STATUS_SUCCESS;
    }
    default: return CmdStatus::InvalidData;
    }
}
