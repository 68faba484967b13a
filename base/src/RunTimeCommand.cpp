#include "RunTimeCommand.h"

#include <string>

#include "CCharBuf.h"
#include "CRunTime.h"

RunTimeCommand::RunTimeCommand(std::uint16_t id, const char* name_pattern, const CRunTime* run_time,
                               std::uint64_t flags_low, std::uint32_t flags_high)
    : CCommand(id, name_pattern, 1, flags_low, flags_high), m_run_time(run_time)
{
    VRX_ASSERT_AT(run_time != nullptr, ASSERT_PATH, __LINE__);
}

EStatus RunTimeCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        if (request.output == nullptr) {
            return CmdStatus::UnknownFault;
        }
        // The text carries its own "%02d" numbers; the buffer's number format stays.
        *request.output << CRunTime::FormatDuration(GetSeconds());
        return STATUS_SUCCESS;
    }
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return CmdStatus::ReadOnly;
    default: return CmdStatus::InvalidData;
    }
}

std::uint32_t DrvBootTimeCommand::GetSeconds() const { return RunTime().GetBootTime(); }

std::uint32_t DrvRunTimeCommand::GetSeconds() const { return RunTime().GetRunTime(); }

std::uint32_t DrvOnTimeCommand::GetSeconds() const { return RunTime().GetOnTime(); }
