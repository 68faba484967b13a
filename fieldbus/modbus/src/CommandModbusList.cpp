#include "CommandModbusList.h"

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CMemoryMap.h"
#include "CService.h"

namespace Modbus {

CommandModbusList::CommandModbusList(CMemoryMap& map, CService& service)
    : CCommand(ID, NAME, 1, ATT_INFO, 0, FieldbusDataType::Info), m_map(map), m_service(service)
{
}

EStatus CommandModbusList::Execute(CCommandRequest& request)
{
    if (request.operation != CmdOperation::Read) {
        return CmdStatus::InvalidData;
    }
    if (request.output == nullptr) {
        return CmdStatus::UnknownFault;
    }
    CCharBuf::CNumberFormatGuard decimal(*request.output, CCharBuf::kModeDecimal);
    return PrintList(*request.output);
}

EStatus CommandModbusList::PrintList(CCharBuf& output) const
{
    for (const CService::SKeywordEntry& entry : m_service.GetKeywordTable()) {
        if (!m_map.IsMappable(entry.id, entry.instance)) {
            continue;
        }
        const CCommand& command = *m_map.FindCommand(entry.id, entry.instance);
        if (!command.IsArray()) {
            output << entry.name;
            PrintAttributes(output, command);
            continue;
        }
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        const EStatus status = command.GetIndexRange(first, last);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        for (std::uint32_t element = first; element <= last; ++element) {
            output << entry.name << "#" << element;
            PrintAttributes(output, command);
        }
    }
    return STATUS_SUCCESS;
}

void CommandModbusList::PrintAttributes(CCharBuf& output, const CCommand& command)
{
    const std::uint64_t flags = command.GetFlags();
    const bool action = (flags & ATT_ACTION) != 0;
    const bool ieee = (flags & (ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE)) != 0;
    if (action) {
        output << ",ActionCommand";
    } else if ((flags & ATT_FLOAT) != 0 || ieee) {
        output << ",Float";
    } else if ((flags & ATT_SIGNED) != 0) {
        output << ",Signed";
    } else {
        output << ",Unsigned";
    }
    if ((flags & (ATT_INT8 | ATT_INT16)) != 0 || action) {
        output << ",16-bit";
    } else if ((flags & (ATT_INT32 | ATT_INT64)) != 0 || ieee) {
        output << ",32-bit";
    } else {
        output << ",unknown";
    }
    output << ((flags & ATT_READONLY) != 0 ? ",ReadOnly\r\n" : ",ReadWrite\r\n");
}

}  // namespace Modbus
