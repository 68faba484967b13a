// A signed 32-bit keyword that keeps its value in memory, used by the
// benchmarks to fill the keyword table without a drive behind it.
#pragma once

#include <cstdint>

#include "CCommand.h"

class CValueKeyword : public CCommand
{
public:
    CValueKeyword(std::uint16_t id, const char* name, std::uint16_t instance)
        : CCommand(id, name, instance, ATT_INT32 | ATT_SIGNED)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: request.value = m_value; return STATUS_SUCCESS;
        case CmdOperation::Write: m_value = request.value; return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }

private:
    std::uint64_t m_value = 1234;
};
