// A keyword that hands out the address of an internal structure of its owner
// (operations 1 and 3).
#pragma once

#include "CCommand.h"

class CInternalStructCommand : public CCommand
{
public:
    CInternalStructCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, void* structure,
                           std::uint64_t flags_low = 0, std::uint32_t flags_high = 0)
        : CCommand(id, name_pattern, instance, flags_low, flags_high), m_structure(structure)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::Read || request.operation == CmdOperation::ReadInternal) {
            request.value = CCommandValue::From(m_structure);
            request.data = m_structure;
            return STATUS_SUCCESS;
        }
        return CmdStatus::InvalidData;
    }

private:
    void* m_structure;
};
